// The two on-disk structures of a catalog and the text comparison its index is sorted by.
//
// Data file (".CAT"): no header; a sequence of record slots at the offsets the index gives.
// A record occupies the front of its slot. All numbers little-endian.
//
//   off  width  field
//     0   13    file name (no directory), NUL-terminated; a freed slot holds 12 spaces + NUL
//    13    1    reserved, zero
//    14    2    height in pixels
//    16    2    width in pixels
//    18    2    bits per pixel (1, 4, 8, 24)
//    20    5    legacy format name (zero in records we write; older records kept it here)
//    25   65    primary path: directory on the primary volume, NUL-terminated
//    90   12    primary volume label, NUL-terminated
//   102   65    backup path, NUL-terminated
//   167   12    backup volume label, NUL-terminated
//   179   60    title, NUL-terminated
//   239   88    keywords, NUL-terminated
//   327    8    format name ("GIF87a", "PCX"), NUL-terminated
//   335    8    file size as decimal text
//   343   11    file date "MM-DD-YYYY"
//   354    9    file time "HH:MM:SS"
//   363    4    reserved, zero
//   367    2    thumbnail length in bytes (0 = none)
//   369    2    description length in characters (at most 1199, NUL not counted)
//   371    2    reserved, zero
//   373  n+1    description and its NUL
//   374+n  t    thumbnail: the bytes of a packed DIB block (header, colours, rows)
//
// Index file (".CIX"): no header; EntryCount entries of 32 bytes in sorted order:
//
//   off  width  field
//     0   13    key: the file name upper-cased, NUL-terminated; 12 spaces + NUL = free entry
//    13    1    excluded by the current search (cleared at load, written as it stands)
//    14    4    slot offset in the data file; 0xFFFFFFFF = the entry owns no space
//    18    4    slot size (0 = not yet known)
//    22    4    used length: bytes of the record last written into the slot
//    26    6    reserved, carried along unchanged
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Record fields: offset and width in bytes.
struct RecordField {
  std::uint16_t offset;
  std::uint16_t width;
};
constexpr RecordField kRecName{0, 13};
constexpr RecordField kRecLegacyFormat{20, 5};
constexpr RecordField kRecPrimaryPath{25, 65};
constexpr RecordField kRecPrimaryVolume{90, 12};
constexpr RecordField kRecBackupPath{102, 65};
constexpr RecordField kRecBackupVolume{167, 12};
constexpr RecordField kRecTitle{179, 60};
constexpr RecordField kRecKeywords{239, 88};
constexpr RecordField kRecFormat{327, 8};
constexpr RecordField kRecFileSize{335, 8};
constexpr RecordField kRecFileDate{343, 11};
constexpr RecordField kRecFileTime{354, 9};
constexpr std::size_t kRecHeight = 14;
constexpr std::size_t kRecWidth = 16;
constexpr std::size_t kRecBitsPerPixel = 18;
constexpr std::size_t kRecThumbLength = 367;
constexpr std::size_t kRecDescLength = 369;
constexpr std::size_t kRecDescription = 373;

constexpr std::size_t kRecordFixedSize = 374;   // fixed part and the description's NUL
constexpr std::size_t kMaxDescription = 1199;   // characters
constexpr std::size_t kRecordBlockSize = 1574;  // 374 + 1200: the in-memory record
constexpr std::size_t kMaxNameLength = 12;      // 8.3 names
constexpr std::size_t kMaxPathLength = 64;
constexpr std::size_t kMaxLabelLength = 11;

constexpr std::size_t kIndexEntrySize = 32;
constexpr std::size_t kIndexHeaderSize = 12;
constexpr std::size_t kMaxIndexEntries = 2047;  // header and entries stay within 64 KB
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

// One index entry, unpacked.
struct IndexEntry {
  char key[13] = {};
  std::uint8_t excluded = 0;
  std::uint32_t offset = 0;
  std::uint32_t slotSize = 0;
  std::uint32_t usedLength = 0;
  std::uint8_t reserved[6] = {};
};
void UnpackIndexEntry(const std::uint8_t* bytes, IndexEntry& out);  // key NUL-terminated at 12
void PackIndexEntry(const IndexEntry& entry, std::uint8_t* bytes);
bool IsBlankKey(const char* key);  // the key of a free entry: begins with a space
void SetBlankKey(char* key13);     // twelve spaces and a NUL

// The case-insensitive order of keys and names: ASCII letters compare without regard to
// case; a space sorts before every other character but the end of the text, so free
// entries (blank keys) come before every file name. <0, 0, >0 like strcmp. Reads a and b up
// to their NUL or max bytes, whichever comes first.
int CompareNoCase(const char* a, const char* b, std::size_t max = 13);
// Upper-cases ASCII letters in place (up to the NUL or max bytes).
void UpperCase(char* text, std::size_t max);

// Text fields of a record buffer (at least kRecordFixedSize bytes). GetRecordText reads up
// to the field's NUL (the field's last byte counts as a NUL whatever it holds).
std::string GetRecordText(const std::uint8_t* record, RecordField field);
// Stores text with its NUL, zero-filling the rest of the field. False (field unchanged) when
// the text does not fit: fields are never cut.
bool SetRecordText(std::uint8_t* record, RecordField field, const std::string& text);

// The length of a record: 374 + description length + thumbnail length.
std::uint32_t RecordLength(const std::uint8_t* record);

// Older records kept the format name at offset 20: moves it to the format field and clears
// the old place. True when the record was converted.
bool ConvertLegacyFormat(std::uint8_t* record);

// Whether up to 374 bytes from the start of a data file could be a record slot: a name of
// printable characters ended by a NUL inside its 13 bytes, and (when those bytes are there)
// a description length of at most 1199. Used to refuse files of another kind as catalogs.
bool LooksLikeRecordStart(const std::uint8_t* bytes, std::size_t count);
