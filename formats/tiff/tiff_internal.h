// The TIFF reader's working record and its routines, shared by the files of formats/tiff/
// and by their tests.
//
// On disk (all positions relative to the byte-order mark, numbers in the file's order):
//   0  2 bytes  "II" (least significant byte first) or "MM" (most significant first)
//   2  u16      version (kept, not checked)
//   4  u32      position of the first directory
// Directory: u16 entry count N, N entries of 12 bytes, u32 position of the next directory.
// Entry: u16 tag, u16 type, u32 count, 4 bytes holding the values themselves when
// count x type size is 4 or less (left-justified), else the position of the values.
//
// Error codes: 0 success; 1 generic; 2 / 3 a block could not be allocated / locked; 4..36
// the warning numbers (TiffWarning); 8 unsupported compression; 24 missing field; 1001
// allocation failed; 1002 lock failed; 2001 / 2002 LZW data errors; -1 / 1 from VRead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Field types and their sizes in bytes (GtTiffSizeof).
constexpr std::uint16_t TIFFBYTE = 1;
constexpr std::uint16_t TIFFASCII = 2;
constexpr std::uint16_t TIFFSHORT = 3;
constexpr std::uint16_t TIFFLONG = 4;
constexpr std::uint16_t TIFFRATIONAL = 5;
constexpr std::uint16_t TIFFTYPE6 = 6;         // read as 2-byte values
constexpr std::uint16_t TIFFFLOAT = 32768;     // the reader's own 4-byte float
constexpr std::uint16_t INTELTIFF = 0x4949;    // "II"
constexpr std::uint16_t MOTOROLATIFF = 0x4D4D; // "MM"

// Codes beyond the warning numbers.
constexpr int kTiffErrAlloc = 1001;
constexpr int kTiffErrLock = 1002;
constexpr int kTiffErrLzwData = 2001;
constexpr int kTiffErrLzwNoClear = 2002;

// Bytes of the stream read ahead in one piece (the directory), so that its many small
// reads need no file access: data holds what the file gave from position start on.
struct TiffReadAhead {
  std::uint32_t start = 0;
  std::vector<std::uint8_t> data;
};

// Where every read goes through. dlWhere 1 = a file, the only kind. A read that lies inside
// the read-ahead (when there is one) is served from it, with the same result as the file.
struct TiffSource {
  std::uint16_t dlWhere = 1;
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

// Slots of the record, in order, and the type each slot's values are stored as.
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
//   hUnStrip  one decompressed strip, U + 8 bytes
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
  std::uint16_t spare;
  std::uint16_t fillOrder;  // FillOrder (266): 2 = the least significant bit of a byte first
  std::uint16_t tiled;      // a TileWidth, TileLength, TileOffsets or TileByteCounts entry was seen
};

// Tags read outside the slot table.
constexpr std::uint16_t kTagFillOrder = 266;
constexpr std::uint16_t kTagTileWidth = 322;
constexpr std::uint16_t kTagTileLength = 323;
constexpr std::uint16_t kTagTileOffsets = 324;
constexpr std::uint16_t kTagTileByteCounts = 325;
constexpr std::uint16_t kFillOrderReversed = 2;
constexpr std::uint16_t kBigTiffVersion = 43;
// The header pass's error for a tiled image: tiles are not a strip layout.
constexpr int kTiffErrTiled = 37;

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
void TiffWarning(unsigned n);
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
