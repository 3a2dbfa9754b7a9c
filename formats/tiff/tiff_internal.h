// The TIFF reader's working record and its routines, shared by the files of formats/tiff/
// and by their tests. The file layout and its numbers are in tiff_format.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/tiff/tiff_format.h"
#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// What the reader's routines return: 0 success, a number of the warning texts (TiffWarning;
// the same number names the fault whether it is logged as a warning or returned), or one of
// the codes beyond them.
enum TiffCode : int {
  kTiffErrRead = -1,  // VRead: the file gave no bytes
  kTiffOk = 0,
  kTiffErrGeneric = 1,
  kTiffErrNoMemory = 2,
  kTiffErrNoLock = 3,
  kTiffErrNoWidth = 4,
  kTiffErrNoLength = 5,
  kTiffErrNoStripOffsets = 6,
  kTiffErrSamplesPerPixel = 7,
  kTiffErrCompression = 8,
  kTiffErrPhotometric = 9,
  kTiffErrPredictor = 10,
  kTiffErrPlanarConfiguration = 11,
  kTiffErrBitsPerSample = 12,
  kTiffErrStripOffsetCount = 13,
  kTiffErrUnknownFormat = 14,
  kTiffErrFillOrder = 15,
  kTiffErrBadWidth = 16,
  kTiffErrBadLength = 17,
  kTiffErrPredictorDepth = 18,
  kTiffErrCompressionNotRecommended = 19,
  kTiffErrBadType = 20,
  kTiffErrBitsPerSampleCount = 21,
  kTiffErrLargeStrip = 22,
  kTiffErrStripByteCountCount = 23,
  kTiffErrNoStripByteCounts = 24,
  kTiffErrNextIfd = 25,
  kTiffErrPackBitsDepth = 26,
  kTiffErrNoPhotometric = 27,
  kTiffErrOldDepth = 28,
  kTiffErrRowsPerStrip = 29,
  kTiffErrUncompressed = 30,
  kTiffErrPhotometricSamples = 31,
  kTiffErrNoNewSubfileType = 32,
  kTiffErrPackBitsOverflow = 33,
  kTiffErrBadCode = 34,
  kTiffErrRunOverflow = 35,
  kTiffErrNoColorMap = 36,
  kTiffErrTiled = 37,  // the header pass's error for a tiled image: tiles are not a strip layout
  kTiffErrAlloc = 1001,
  kTiffErrLock = 1002,
  kTiffErrLzwData = 2001,
  kTiffErrLzwNoClear = 2002,
};

// Bytes of the stream read ahead in one piece (the directory), so that its many small
// reads need no file access: data holds what the file gave from position start on.
struct TiffReadAhead {
  std::uint32_t start = 0;
  std::vector<std::uint8_t> data;
};

// Where every read goes through. dlWhere kTiffFromFile = a file, the only kind. A read that
// lies inside the read-ahead (when there is one) is served from it, with the same result as
// the file.
constexpr std::uint16_t kTiffFromFile = 1;
struct TiffSource {
  std::uint16_t dlWhere = kTiffFromFile;
  FileHandle file = kNoFile;
  const TiffReadAhead* ahead = nullptr;
};

// Bytes in front of the byte-order mark; every position read is shifted by it.
extern std::uint32_t TiffBaseOffset;

// One directory field held in memory. value mirrors the first 4 bytes of the values,
// little-endian whatever the file's order; all values live there when they fit in 4 bytes,
// else in the block Thandle (inBlock 1), also little-endian.
struct TField {
  std::uint16_t exists;
  std::uint16_t inBlock;
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  MemHandle Thandle;
  std::uint8_t value[4];
  std::uint32_t position;  // file position of the directory entry
};

// Slots of the record's field array. Which tag fills which slot, as what type, with what
// default, is the tag table (tiff_tags.cpp); kSlotSpare and kSlotFileLength have no tag.
enum TiffSlot : int {
  kSlotNewSubfileType = 0,
  kSlotImageWidth,
  kSlotImageLength,
  kSlotBitsPerSample,
  kSlotCompression,
  kSlotPhotometric,
  kSlotStripOffsets,
  kSlotSamplesPerPixel,
  kSlotRowsPerStrip,
  kSlotStripByteCounts,
  kSlotXResolution,
  kSlotYResolution,
  kSlotPlanarConfiguration,
  kSlotGrayResponseUnit,
  kSlotGrayResponseCurve,
  kSlotResolutionUnit,
  kSlotSpare,
  kSlotPredictor,
  kSlotTag330,
  kSlotFileLength,
  kSlotColorMap,
  kSlotOldSubfileType,
  kTiffSlots
};

// The image record (one block, handle in CurrentImag from the header pass until the image
// is cleared). Strip state sizes, with R the row bytes and U = RowsPerStrip x R:
//   hUnStrip  one decompressed strip, U + 8 bytes (a whole uncompressed strip is read
//             from hCmStrip instead)
//   hCmStrip  one compressed strip, the largest strip byte count + 128 bytes
//   hBuf1  the row with its differencing undone (Predictor 2 only)
//   hDePrivate  LZW state: handle of the string table
//   hWCodeLut / hBCodeLut  13-bit lookup tables of the white and black codes (CCITT only)
struct Imag {
  std::uint16_t byteOrder;
  std::uint16_t version;
  TField field[kTiffSlots];
  std::uint32_t rowBytes;
  MemHandle hUnStrip;
  MemHandle hCmStrip;
  std::int32_t currentStrip;  // -1 = none
  MemHandle hBuf1;
  std::uint32_t stripCount;
  MemHandle hDePrivate;
  const std::uint8_t* whiteCodeLength;
  const std::uint8_t* blackCodeLength;
  MemHandle hWCodeLut;
  MemHandle hBCodeLut;
  std::uint16_t stripInCm;  // 1: the current strip's rows are read from hCmStrip itself (uncompressed)
  std::uint16_t fillOrder;  // FillOrder (266): 2 = the least significant bit of a byte first
  std::uint16_t tiled;      // a TileWidth, TileLength, TileOffsets or TileByteCounts entry was seen
};

// One row per tag the record keeps: the slot it fills, the type its values are converted
// to, the value the slot holds when the file has no such entry, and the name the header
// pass logs it under.
enum class TiffTagLog : std::uint8_t { kQuiet, kLogged };
struct TiffTagRow {
  TiffTag tag;
  TiffSlot slot;
  std::uint16_t type;
  bool hasDefault;
  std::uint32_t byDefault;
  const char* name;
  TiffTagLog log;
  // Logged rows: the name of the value, logged after it (nullptr: the value alone).
  const char* (*meaning)(std::uint32_t value) = nullptr;
};
// The row of a tag, or nullptr when the record does not keep it.
const TiffTagRow* FindTiffTag(std::uint16_t tag);
// Puts every slot that has a default into its default type and value; the slot does not
// exist until an entry fills it.
void SetTiffDefaults(Imag* imag);
// The header pass's log line of a field just stored, when its row is logged.
void LogTiffField(const TiffTagRow& row, std::uint32_t first);

// True for the compressions the reader decodes.
constexpr bool CompressionRead(std::uint32_t c) {
  return c == kCompressionNone || c == kCompressionCcittMh || c == kCompressionLzw || c == kCompressionPackBits;
}

// Reverses the bit order of every byte (FillOrder 2 data read as FillOrder 1).
void ReverseBitOrder(std::span<std::uint8_t> bytes);

// The record inside its block, or nullptr when the handle is not one.
Imag* LockImag(MemHandle imag);

// Field helpers: the first value (by the field's type), value i (0 past the end), and the
// raw little-endian bytes of all values.
std::uint32_t FieldFirst(const TField& f);
std::uint32_t FieldValue(const TField& f, std::uint32_t index);
std::span<const std::uint8_t> FieldBytes(const TField& f);
float FieldFloat(const TField& f);

// Structure (tiff_fields.cpp, tiff_directory.cpp, tiff_check.cpp).
int GtTiffSizeof(std::uint16_t type, int* size);
int VRead(const TiffSource& src, std::uint32_t pos, std::uint32_t bytes, std::uint8_t* dest);
int GtData(const TiffSource& src, std::uint16_t order, std::uint32_t pos, std::uint32_t count,
           std::uint16_t type, std::uint8_t* dest);
int GtHugeData(const TiffSource& src, std::uint16_t order, std::uint32_t pos, std::uint32_t count,
               std::uint16_t type, std::uint8_t* dest);
struct TiffHeader {
  std::uint16_t byteOrder;
  std::uint16_t version;
  std::uint32_t firstIfd;
};
int GtTiffHdr(const TiffSource& src, TiffHeader* header);
struct TiffRawEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint8_t value[4];
};
int GtTiffEntry(const TiffSource& src, std::uint16_t order, std::uint32_t pos, TiffRawEntry* entry);
int FillTField(const TiffSource& src, std::uint16_t order, const TiffRawEntry& entry,
               std::uint32_t entryPos, TField* field);
int TypeConvert(TField* field, std::uint16_t wantedType);
int NicefyTField(TField* field, Imag* imag);
void FreeTField(TField* field);
int CheckTiff(Imag* imag);
std::uint32_t TiffRestrip(Imag* imag, std::uint64_t stripSize);
int GtMaxTLong(Imag* imag, int slot, std::uint32_t* out);
void TiffWarning(TiffCode n);
int GtIfdInfo(const TiffSource& src, std::uint32_t ifdPos, std::uint16_t order,
              std::uint16_t version, Imag* imag);
// Scans for "II"/"MM" at even positions from the file's current position and reads the
// header; logs and returns 0 on failure. logOrder: also log the byte order found (the
// header pass does; the pixel pass repeats the scan silently).
int FindTiffHeader(const TiffSource& src, TiffHeader* header, bool logOrder);

// Strips (tiff_strips.cpp, tiff_lzw.cpp, tiff_mh.cpp, tiff_packbits.cpp).
int OpenBC(const TiffSource& src, Imag* imag);
int RdBcRow(const TiffSource& src, Imag* imag, std::uint32_t row, std::uint32_t firstByte,
            std::uint32_t byteCount, std::uint8_t* dest);
// RdBcRow without the copy: points `bytes` at the row's rowBytes bytes (in the strip buffer or
// the differencing row), valid until the next call.
int RdBcRowBytes(const TiffSource& src, Imag* imag, std::uint32_t row, const std::uint8_t** bytes);
int UnDeStrip(MemHandle cmStrip, std::uint32_t byteCount, MemHandle unStrip);
int UnHorDiff(int bitsPerSample, int samplesPerPixel, std::uint32_t width,
              const std::uint8_t* source, std::uint8_t* outRow);
int LzwDeOpen(Imag* imag);
int ImLzwDeStrip(Imag* imag, std::uint32_t compressedBytes, std::uint32_t expectedBytes,
                 MemHandle unStrip);
int ImLzwDeClose(Imag* imag);
// One strip on plain buffers: compressed bytes in, exactly expected bytes out.
int LzwDeChunk(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out, MemHandle table);
int OpenTiff2(Imag* imag);
int Tiff2DeStrip(Imag* imag, std::uint32_t compressedBytes, std::uint32_t rows, std::uint32_t strip);
int PbDeStrip(MemHandle cmStrip, std::uint32_t compressedBytes, MemHandle unStrip,
              std::uint32_t rowBytes, std::uint32_t rows);
int UnpackBits(const std::uint8_t** src, const std::uint8_t* srcEnd, std::uint8_t* dest,
               std::uint32_t rowBytes, std::uint32_t* written);

// RGB colour sample of the pixel pass: 1024 entries of blue, green, red, spare, u32 count.
constexpr std::size_t kColorSampleEntries = 1024;
void TiffSampleColor(std::uint8_t* sample, const std::uint8_t* bgr);
// The 256 front entries of a sample as red, green, blue triples (empty entries black).
void TiffSamplePalette(const std::uint8_t* sample, std::uint8_t* rgb256);
