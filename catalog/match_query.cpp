/*
 * Matches catalog records against search queries and marks the loaded index with the result.
 * MatchQuery finds the word starts of the text, then tries each query word at each start: plain
 * words through WordMatches, words beginning with '@' through Condition on the fixed record part.
 * SearchCatalog opens the catalog files and reads each non-blank entry's fixed record from the
 * data file. It runs the keyword, format and special queries and BackupMatches, writes each
 * entry's excluded flag back, stores the selected count and closes the files.
 */
#include "catalog/match_query.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "platform/core/byte_order.h"

namespace {

unsigned char Upper(unsigned char c) { return static_cast<unsigned char>(std::toupper(c)); }

// Does the query word q match the text from position at (a word start)?
bool WordMatches(const std::string& q, const std::string& text, std::size_t at) {
  std::size_t j = at;
  for (std::size_t i = 0; i < q.size(); ++i, ++j) {
    unsigned char qc = static_cast<unsigned char>(q[i]);
    // '*' is tested before the end-of-text check, so "AB*" also matches a text word that is
    // exactly "AB".
    if (qc == '*') return true;
    if (j >= text.size()) return false;
    unsigned char tc = static_cast<unsigned char>(text[j]);
    // '?' still needs some character to be there, because the end-of-text check comes first.
    if (qc == '?') continue;
    if (qc == '_') {
      if (tc != ' ') return false;
      continue;
    }
    if (Upper(qc) != Upper(tc)) return false;
  }
  // The text word must end where the query word ends, so "NEW" does not match "NEWS".
  return j >= text.size() || !IsWordChar(static_cast<unsigned char>(text[j]));
}

long long LeadingNumber(const std::string& s) {
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Capping at 0xFFFFFFFF keeps long digit runs from overflowing; Clamp32 later folds
    // differences into 32-bit range.
    if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
  }
  return n;
}

std::int32_t Clamp32(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// "MM-DD-YYYY" as "YYYYMMDD" (whatever characters stand there).
std::string YearFirst(const std::string& date) {
  std::string d = date;
  // NUL padding lets the substrings work on a short date, and the c_str copy stops at the first
  // NUL; "12-31-1999" becomes "19991231".
  d.resize(10, '\0');
  std::string out = d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2);
  return std::string(out.c_str());  // up to a NUL of a short date
}

// Evaluates the condition word starting at query[at] ('@').
bool Condition(const std::string& query, std::size_t at, const std::uint8_t* record) {
  char letter = static_cast<char>(Upper(static_cast<unsigned char>(at + 1 < query.size() ? query[at + 1] : 0)));
  char op = at + 2 < query.size() ? query[at + 2] : '\0';
  // rest runs to the end of the whole query, later words included, which is why @B and @P must
  // come last.
  std::string rest = at + 3 <= query.size() ? query.substr(at + 3) : std::string();
  // The argument of the number conditions is the rest of the query word.
  std::string word = rest;
  // The number and date conditions use only the first word of rest: "@S>5000 X" gives the argument
  // "5000".
  for (std::size_t i = 0; i < word.size(); ++i)
    if (!IsWordChar(static_cast<unsigned char>(word[i]))) {
      word.resize(i);
      break;
    }
  long long value;
  switch (letter) {
    case 'S': value = LeadingNumber(GetRecordText(record, kRecFileSize)) - LeadingNumber(word); break;
    case 'W': value = static_cast<long long>(GetU16LE(record + kRecWidth)) - LeadingNumber(word); break;
    case 'H': value = static_cast<long long>(GetU16LE(record + kRecHeight)) - LeadingNumber(word); break;
    case 'C': {
      unsigned bits = GetU16LE(record + kRecBitsPerPixel);
      // Capping bits at 40 keeps the shift inside long long; 8 bits gives 256 colours.
      long long colours = bits >= 40 ? (1ll << 40) : (1ll << bits);
      value = colours - LeadingNumber(word);
      break;
    }
    case 'D': {
      std::string r = YearFirst(GetRecordText(record, kRecFileDate)), a = YearFirst(word);
      // In YYYYMMDD form the character order matches date order, so the comparison's sign says
      // earlier or later.
      value = CompareNoCase(r.c_str(), a.c_str(), 16);
      break;
    }
    // The argument is compared first, so '<' means the argument sorts before the record's field.
    case 'B': value = CompareNoCase(rest.c_str(), GetRecordText(record, kRecBackupVolume).c_str(), rest.size() + 13); break;
    case 'P': value = CompareNoCase(rest.c_str(), GetRecordText(record, kRecPrimaryPath).c_str(), rest.size() + 65); break;
    default: return false;
  }
  // The operator only tests the sign of the clamped difference; an unknown operator never matches.
  std::int32_t v = Clamp32(value);
  switch (op) {
    case '=': return v == 0;
    case '#': return v != 0;
    case '<': return v < 0;
    case '>': return v > 0;
    default: return false;
  }
}

}  // namespace

bool IsWordChar(unsigned char c) {
  if (c == ',' || c == '/' || c == ';') return false;
  // Only ASCII characters count, so bytes of 0x80 and above always separate words.
  return c < 0x80 && (std::isalnum(c) || std::ispunct(c));
}

int MatchQuery(const std::string& query, const std::string& text, const std::uint8_t* record) {
  if (query.empty()) return 1;
  // Word starts of the text.
  std::vector<std::size_t> textWords;
  for (std::size_t j = 0; j < text.size(); ++j)
    if (IsWordChar(static_cast<unsigned char>(text[j])) && (j == 0 || !IsWordChar(static_cast<unsigned char>(text[j - 1]))))
      textWords.push_back(j);
  std::size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && !IsWordChar(static_cast<unsigned char>(query[i]))) ++i;
    if (i >= query.size()) break;
    std::size_t end = i;
    while (end < query.size() && IsWordChar(static_cast<unsigned char>(query[end]))) ++end;
    const std::string word = query.substr(i, end - i);
    for (std::size_t at : textWords) {
      // A condition ignores at and gives the same answer at every word start, so it is tested only
      // when the text has at least one word; SearchCatalog passes "?" for that.
      if (word[0] == '@' ? Condition(query, i, record) : WordMatches(word, text, at)) return 1;
    }
    i = end;
  }
  return 0;
}

bool BackupMatches(const std::uint8_t* record, int backupState) {
  if (backupState == 2) return true;
  std::string path = GetRecordText(record, kRecBackupPath);
  bool has = !path.empty() && path[0] != ' ';
  return backupState == 1 ? has : !has;
}

int SearchCatalog(const std::string& keywords, const std::string& format, const std::string& special,
                  int backupState) {
  if (!OpenCatalogFiles()) return -1;
  SetIndexWord(kIndexSelectedCount, 0);
  SetIndexWord(kIndexSearchActive, 1);
  // With nothing to filter, records are not read, so even an unreadable entry is selected.
  const bool all = keywords.empty() && format.empty() && special.empty() && backupState == 2;
  std::uint8_t record[kRecordFixedSize];
  int selected = 0;
  const int count = IndexWord(kIndexEntryCount);
  for (int i = 0; i < count; ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (IsBlankKey(e.key)) continue;
    // Zeroing the buffer keeps bytes of the previous record out of a short read.
    std::fill(record, record + sizeof record, 0);
    bool read = FileSeek(CatalogDataFile(), e.offset, 0) >= 0 &&
                FileRead(CatalogDataFile(), record, sizeof record) == static_cast<long long>(sizeof record);
    bool match = all || (read && MatchQuery(keywords, GetRecordText(record, kRecKeywords), record) &&
                         MatchQuery(format, GetRecordText(record, kRecFormat), record) &&
                         MatchQuery(special, "?", record) && BackupMatches(record, backupState));
    // Excluded 0 marks the entry selected; every non-blank entry is rewritten on each search.
    e.excluded = match ? 0 : 1;
    if (match) ++selected;
    SetIndexEntry(i, e);
  }
  SetIndexWord(kIndexSelectedCount, static_cast<std::uint16_t>(selected));
  CloseCatalogFiles(0, 0);
  return selected;
}
