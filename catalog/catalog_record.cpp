/*
 * Converts index entries between their 32-byte on-disk form and IndexEntry, and reads and writes
 * the fixed-width text fields of a record buffer. Keys are ordered by Rank, which maps the end of
 * the text to 0, a space to 1 and every other byte to 2 plus its upper-cased value, so blank keys
 * sort first and letters compare without regard to case. LooksLikeRecordStart checks the first
 * bytes of a data file so that a file of another kind is not opened as a catalog.
 */
#include "catalog/catalog_record.h"

#include <cstring>

#include "platform/core/byte_order.h"

namespace {
// 'a' and 'A' both rank 2 + 65 = 67, and '!' ranks 35, so a space (1) sorts before every printable
// character.
unsigned Rank(unsigned char c) {
  if (c == 0) return 0;
  if (c == ' ') return 1;
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return 2u + c;
}
}  // namespace

void UnpackIndexEntry(const std::uint8_t* bytes, IndexEntry& out) {
  std::memcpy(out.key, bytes, 13);
  // Forcing byte 12 to NUL keeps the key terminated even when the file holds 13 non-NUL bytes.
  out.key[12] = '\0';
  out.excluded = bytes[13];
  out.offset = GetU32LE(bytes + 14);
  out.slotSize = GetU32LE(bytes + 18);
  out.usedLength = GetU32LE(bytes + 22);
  // Reserved bytes are carried through, so writing the entry back keeps them.
  std::memcpy(out.reserved, bytes + 26, 6);
}

void PackIndexEntry(const IndexEntry& entry, std::uint8_t* bytes) {
  std::memcpy(bytes, entry.key, 13);
  bytes[12] = 0;
  bytes[13] = entry.excluded;
  PutU32LE(bytes + 14, entry.offset);
  PutU32LE(bytes + 18, entry.slotSize);
  PutU32LE(bytes + 22, entry.usedLength);
  std::memcpy(bytes + 26, entry.reserved, 6);
}

// Only the first byte is tested: any key that starts with a space counts as free.
bool IsBlankKey(const char* key) { return key[0] == ' '; }

void SetBlankKey(char* key13) {
  std::memset(key13, ' ', 12);
  key13[12] = '\0';
}

int CompareNoCase(const char* a, const char* b, std::size_t max) {
  for (std::size_t i = 0; i < max; ++i) {
    unsigned ra = Rank(static_cast<unsigned char>(a[i]));
    unsigned rb = Rank(static_cast<unsigned char>(b[i]));
    if (ra != rb) return ra < rb ? -1 : 1;
    // Both texts ended at the same byte; a text that ends earlier ranks 0 against a character and
    // sorts first.
    if (ra == 0) return 0;
  }
  return 0;
}

void UpperCase(char* text, std::size_t max) {
  for (std::size_t i = 0; i < max && text[i]; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

std::string GetRecordText(const std::uint8_t* record, RecordField field) {
  const char* p = reinterpret_cast<const char*>(record + field.offset);
  std::size_t n = 0;
  while (n + 1 < field.width && p[n]) ++n;
  return std::string(p, n);
}

bool SetRecordText(std::uint8_t* record, RecordField field, const std::string& text) {
  // The NUL needs a byte too, so a 13-byte field takes at most 12 characters; embedded NULs are
  // refused because they would cut the text on reading.
  if (text.size() + 1 > field.width || text.find('\0') != std::string::npos) return false;
  std::memset(record + field.offset, 0, field.width);
  std::memcpy(record + field.offset, text.data(), text.size());
  return true;
}

std::uint32_t RecordLength(const std::uint8_t* record) {
  // A 10-character description and a 500-byte thumbnail give 374 + 10 + 500 = 884 bytes; the fixed
  // size already counts the description's NUL.
  return static_cast<std::uint32_t>(kRecordFixedSize) + GetU16LE(record + kRecDescLength) +
         GetU16LE(record + kRecThumbLength);
}

bool ConvertLegacyFormat(std::uint8_t* record) {
  // A zero first byte means the legacy field is empty, so the record stays as it is.
  if (record[kRecLegacyFormat.offset] == 0) return false;
  std::string legacy = GetRecordText(record, kRecLegacyFormat);
  // The 5-byte legacy field always fits the 8-byte format field.
  SetRecordText(record, kRecFormat, legacy);
  // The old field is zeroed, so a second call reports no conversion.
  std::memset(record + kRecLegacyFormat.offset, 0, kRecLegacyFormat.width);
  return true;
}

bool LooksLikeRecordStart(const std::uint8_t* bytes, std::size_t count) {
  std::size_t n = count < 13 ? count : 13;
  bool ended = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] == 0) {
      ended = true;
      break;
    }
    // A control character or DEL before the NUL means these bytes are no file name.
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
  }
  // Thirteen bytes with no NUL are refused; a file shorter than 13 bytes with no NUL yet is
  // accepted.
  if (!ended && count >= 13) return false;
  // The description length is checked only when the whole fixed part is there.
  if (count >= kRecordFixedSize && GetU16LE(bytes + kRecDescLength) > kMaxDescription) return false;
  return true;
}
