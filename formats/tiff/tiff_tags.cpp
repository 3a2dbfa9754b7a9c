// The tag table: every tag the image record keeps, described once. It decides which slot an
// entry fills and as what type, the values of the slots a file leaves out, and the header
// pass's log line of each field.
#include "formats/tiff/tiff_internal.h"
#include "platform/core/byte_order.h"
#include "shell/messages.h"

namespace {

// Gives the text LogTiffField prints after a Compression value. Any value not listed here prints
// as "Unknown".
const char* CompressionName(std::uint32_t c) {
  switch (c) {
    case kCompressionNone: return "No Compression";
    case kCompressionCcittMh: return "CCITT Group 3";
    case kCompressionLzw: return "LZW Compression";
    case kCompressionPackBits: return "PackBits";
    default: return "Unknown";
  }
}

// Gives the text LogTiffField prints after a PhotometricInterpretation value. For example, 2 (RGB,
// as the writer stores it) prints as "RGB", and any unlisted value prints as "Unknown".
const char* PhotometricName(std::uint32_t p) {
  switch (p) {
    case kPhotometricWhiteIsZero: return "White Zero";
    case kPhotometricBlackIsZero: return "Black Zero";
    case kPhotometricRgb: return "RGB";
    case kPhotometricPalette: return "Palette Color";
    case kPhotometricTransparencyMask: return "Transparency Mask";
    default: return "Unknown";
  }
}

// Named flags and log modes, so each table row reads as words rather than bare true/false.
constexpr bool kDefault = true;
constexpr bool kNoDefault = false;
constexpr TiffTagLog kQuiet = TiffTagLog::kQuiet;
constexpr TiffTagLog kLogged = TiffTagLog::kLogged;
constexpr std::uint32_t kOneSample = 1;
constexpr std::uint32_t kOneBit = 1;
// 65535 is the largest value ImageLength can hold as a SHORT here, so a file without RowsPerStrip
// gets a single strip covering every row.
constexpr std::uint32_t kAllRowsInOneStrip = 65535;

// FindTiffTag scans these rows in this order. Tags missing from the table are not found. Only rows
// marked kDefault are written by SetTiffDefaults.
constexpr TiffTagRow kTagTable[] = {
    // tag, slot, type, default, name, log
    {kTagNewSubfileType, kSlotNewSubfileType, TIFFLONG, kNoDefault, 0, "NewSubFileType", kLogged},
    {kTagOldSubfileType, kSlotOldSubfileType, TIFFLONG, kNoDefault, 0, "OldSubFileType", kLogged},
    {kTagImageWidth, kSlotImageWidth, TIFFSHORT, kNoDefault, 0, "ImageWidth", kLogged},
    {kTagImageLength, kSlotImageLength, TIFFSHORT, kNoDefault, 0, "ImageLength", kLogged},
    {kTagBitsPerSample, kSlotBitsPerSample, TIFFSHORT, kDefault, kOneBit, "BitsPerSample", kLogged},
    {kTagCompression, kSlotCompression, TIFFSHORT, kDefault, kCompressionNone, "Compression", kLogged,
     CompressionName},
    {kTagPhotometric, kSlotPhotometric, TIFFSHORT, kDefault, kPhotometricWhiteIsZero,
     "PhotometricInterpretation", kLogged, PhotometricName},
    {kTagStripOffsets, kSlotStripOffsets, TIFFLONG, kNoDefault, 0, "StripOffsets", kQuiet},
    {kTagSamplesPerPixel, kSlotSamplesPerPixel, TIFFSHORT, kDefault, kOneSample, "SamplesPerPixel", kLogged},
    {kTagRowsPerStrip, kSlotRowsPerStrip, TIFFSHORT, kDefault, kAllRowsInOneStrip, "RowsPerStrip", kQuiet},
    {kTagStripByteCounts, kSlotStripByteCounts, TIFFLONG, kNoDefault, 0, "StripByteCounts", kQuiet},
    {kTagXResolution, kSlotXResolution, TIFFFLOAT, kNoDefault, 0, "XResolution", kQuiet},
    {kTagYResolution, kSlotYResolution, TIFFFLOAT, kNoDefault, 0, "YResolution", kQuiet},
    {kTagPlanarConfiguration, kSlotPlanarConfiguration, TIFFSHORT, kNoDefault, 0, "PlanarConfiguration", kQuiet},
    {kTagGrayResponseUnit, kSlotGrayResponseUnit, TIFFSHORT, kNoDefault, 0, "GrayResponseUnit", kQuiet},
    {kTagGrayResponseCurve, kSlotGrayResponseCurve, TIFFSHORT, kNoDefault, 0, "GrayResponseCurve", kQuiet},
    {kTagResolutionUnit, kSlotResolutionUnit, TIFFSHORT, kNoDefault, 0, "ResolutionUnit", kQuiet},
    {kTagPredictor, kSlotPredictor, TIFFSHORT, kDefault, kPredictorNone, "Predictor", kQuiet},
    {kTagColorMap, kSlotColorMap, TIFFSHORT, kNoDefault, 0, "ColorMap", kQuiet},
    {kTagSubIfds, kSlotTag330, TIFFLONG, kNoDefault, 0, "SubIFDs", kQuiet},
};

// One row per tag and per slot, and every default in a type SetTiffDefaults writes.
consteval bool TableIsConsistent() {
  // A row with a default must be SHORT or LONG, because SetTiffDefaults writes only those two
  // widths. No two rows may share a tag, or FindTiffTag would only ever return the first. No two
  // rows may share a slot, or two tags would overwrite one field.
  for (std::size_t i = 0; i < std::size(kTagTable); ++i) {
    const TiffTagRow& row = kTagTable[i];
    if (row.hasDefault && row.type != TIFFSHORT && row.type != TIFFLONG) return false;
    for (std::size_t j = i + 1; j < std::size(kTagTable); ++j) {
      // This pairwise check runs entirely at compile time through the static_assert, so it costs
      // nothing at run time.
      if (kTagTable[j].tag == row.tag || kTagTable[j].slot == row.slot) return false;
    }
  }
  return true;
}
static_assert(TableIsConsistent());

}  // namespace

// Linear search over the table. It returns nullptr for an unknown tag, and callers must check for
// that before using the row.
const TiffTagRow* FindTiffTag(std::uint16_t tag) {
  for (const TiffTagRow& row : kTagTable) {
    if (row.tag == tag) return &row;
  }
  return nullptr;
}

// Touches only the slots of rows that have defaults; every other slot keeps what imag already
// holds. For values read from a file to win, this has to run before the directory's entries are
// stored.
void SetTiffDefaults(Imag* imag) {
  for (const TiffTagRow& row : kTagTable) {
    if (!row.hasDefault) continue;
    TField& f = imag->field[row.slot];
    f.type = row.type;
    // A LONG default fills four little-endian bytes. A SHORT default fills two, and the cast keeps
    // the low 16 bits, so 65535 stays 65535.
    if (row.type == TIFFLONG) PutU32LE(f.value, row.byDefault);
    else PutU16LE(f.value, static_cast<std::uint16_t>(row.byDefault));
  }
}

// Quiet rows print nothing. `first` is the entry's first value. For example, Compression with the
// value of kCompressionLzw prints the number followed by "LZW Compression".
void LogTiffField(const TiffTagRow& row, std::uint32_t first) {
  if (row.log == kQuiet) return;
  // Widened to unsigned long so the argument matches %lu whether long is 32 or 64 bits.
  const unsigned long value = first;
  if (row.meaning) TechInfoPrintf("%s = %lu %s\r\n", row.name, value, row.meaning(first));
  else TechInfoPrintf("%s = %lu\r\n", row.name, value);
}
