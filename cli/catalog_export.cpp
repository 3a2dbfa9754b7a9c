/*
 * Turns each record of the current catalog into an ordered list of named fields and writes them to
 * standard output as CSV lines or as a JSON array. ExportCatalog opens the catalog, collects the
 * non-blank index keys, then reads each record and its thumbnail by name. RecordFields decodes a
 * record; the CSV header is built from a zero-filled record block, so header and rows share one
 * field order. Latin1ToUtf8, JsonString, CsvField and Base64 are the encoders that the two writers
 * use.
 */
#include "cli/catalog_export.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"

namespace {

// One exported record: field names in output order with their values; numbers are not
// quoted in JSON.
struct ExportField {
  // Serves as the CSV header word and as the JSON key.
  const char* name;
  std::string value;  // UTF-8
  bool number;
};

std::vector<ExportField> RecordFields(const std::uint8_t* p, std::uint16_t thumbLength) {
  auto text = [&](RecordField f) { return Latin1ToUtf8(GetRecordText(p, f)); };
  auto number = [&](std::size_t offset) { return std::to_string(GetU16LE(p + offset)); };
  std::uint16_t desc = GetU16LE(p + kRecDescLength);
  // The stored length is clamped to kMaxDescription before the bytes are copied.
  if (desc > kMaxDescription) desc = kMaxDescription;
  std::string description(reinterpret_cast<const char*>(p + kRecDescription), desc);
  description.resize(std::strlen(description.c_str()));  // the text ends at a NUL, if any
  return {
      {"name", text(kRecName), false},
      {"title", text(kRecTitle), false},
      {"keywords", text(kRecKeywords), false},
      {"format", text(kRecFormat), false},
      {"width", number(kRecWidth), true},
      {"height", number(kRecHeight), true},
      {"bits_per_pixel", number(kRecBitsPerPixel), true},
      {"file_size", text(kRecFileSize), false},
      {"file_date", text(kRecFileDate), false},
      {"file_time", text(kRecFileTime), false},
      {"primary_path", text(kRecPrimaryPath), false},
      {"primary_volume", text(kRecPrimaryVolume), false},
      {"backup_path", text(kRecBackupPath), false},
      {"backup_volume", text(kRecBackupVolume), false},
      {"description", Latin1ToUtf8(description), false},
      {"thumbnail_bytes", std::to_string(thumbLength), true},
  };
}

void WriteCsvLine(const std::vector<ExportField>& fields, bool header) {
  std::string line;
  // Header names and values alike pass through CsvField; lines end with CRLF, as RFC 4180
  // specifies.
  for (const ExportField& f : fields) line += (line.empty() ? "" : ",") + CsvField(header ? f.name : f.value);
  std::printf("%s\r\n", line.c_str());
}

// Records after the first begin with a comma. Every field is followed by ", " because the
// thumbnail key always comes last.
void WriteJsonRecord(const std::vector<ExportField>& fields, const std::string& thumbBase64, bool first) {
  std::string out = first ? "\n  {" : ",\n  {";
  for (const ExportField& f : fields)
    out += std::string("\"") + f.name + "\": " + (f.number ? f.value : JsonString(f.value)) + ", ";
  out += "\"thumbnail\": " + JsonString(thumbBase64) + "}";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

// A byte from 0x80 up is a code point from U+0080 to U+00FF, which UTF-8 writes as two bytes. For
// example, 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

std::string CsvField(const std::string& text) {
  // Leading or trailing blanks force quoting as well as the RFC 4180 specials; inside quotes each
  // quote is doubled, so a"b becomes "a""b".
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text) quote = quote || c == ',' || c == '"' || c == '\n' || c == '\r';
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string Base64(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes gives four digits. A short last group pads with '=': one leftover
  // byte gives two digits and "==", two bytes give three digits and "=". For example, 'M','a'
  // (0x4D6100) gives TWE=. Empty input gives "".
  for (std::size_t i = 0; i < count; i += 3) {
    std::uint32_t v = std::uint32_t(bytes[i]) << 16;
    if (i + 1 < count) v |= std::uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < count) v |= bytes[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < count ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < count ? kDigits[v & 63] : '=';
  }
  return out;
}

int ExportCatalog(ExportFormat format) {
  if (!OpenCatalogFiles()) {
    std::fprintf(stderr, "kavelund-cli catalog: cannot open the catalog %s\n", CatalogPath.c_str());
    return 1;
  }
  // The names first: reading a record may reload the index.
  std::vector<std::string> names;
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (!IsBlankKey(e.key)) names.push_back(e.key);
  }
  int status = 0;
  bool first = true;
  if (format == ExportFormat::Json) {
    std::fputs("[", stdout);
  } else {
    // Only the field names of this block are written; its zero values never appear.
    const std::vector<std::uint8_t> blank(kRecordBlockSize);
    WriteCsvLine(RecordFields(blank.data(), 0), true);
  }
  for (std::string name : names) {
    const std::string key = name;
    ScopedMem rec(ReadCatalogRecord(name));
    // An unreadable record, or one with used length 0, is reported and skipped; the export still
    // finishes with status 1.
    if (!rec.get() || CurrentEntry.usedLength == 0) {
      std::fprintf(stderr, "kavelund-cli catalog: cannot read the record of %s\n", key.c_str());
      status = 1;
      continue;
    }
    std::uint8_t* p = MemLock(rec.get()).data();
    ConvertLegacyFormat(p);
    const std::uint16_t thumbLength = GetU16LE(p + kRecThumbLength);
    ScopedMem thumb(ReadThumbnail(rec.get(), CatalogDataFile()));
    auto t = MemLock(thumb.get());
    // A thumbnail whose read size differs from the recorded length is reported, but the record is
    // still written: the CSV keeps the recorded length, and the JSON encodes whatever bytes were
    // read.
    if (thumbLength && t.size() != thumbLength) {
      std::fprintf(stderr, "kavelund-cli catalog: cannot read the thumbnail of %s\n", key.c_str());
      status = 1;
    }
    const std::vector<ExportField> fields = RecordFields(p, thumbLength);
    if (format == ExportFormat::Csv) {
      WriteCsvLine(fields, false);
    } else {
      WriteJsonRecord(fields, Base64(t.data(), t.size()), first);
    }
    // Set only after a record is written, so skipped records never disturb the comma before the
    // next one.
    first = false;
  }
  // An empty export prints "[]"; otherwise the closing bracket goes on its own line.
  if (format == ExportFormat::Json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  CloseCatalogFiles(0, 0);
  return status;
}
