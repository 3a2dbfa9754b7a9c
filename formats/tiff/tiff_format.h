// The numbers a TIFF file is written in, named once for the reader and the writer.
//
// Header (positions relative to the byte-order mark, numbers in the file's order):
//   0  2 bytes  "II" (least significant byte first) or "MM" (most significant first)
//   2  u16      version: 42 (43 is BigTIFF, with 8-byte offsets)
//   4  u32      position of the first directory
// Directory: u16 entry count N, N entries of 12 bytes, u32 position of the next directory
// (0: none). Entry: u16 tag, u16 type, u32 count, 4 bytes holding the values themselves when
// count x type size is 4 or less (left-justified), else the position of the values.
#pragma once
#include <cstdint>

constexpr std::uint16_t INTELTIFF = 0x4949;    // "II"
constexpr std::uint16_t MOTOROLATIFF = 0x4D4D; // "MM"
constexpr std::uint16_t kTiffVersion = 42;
constexpr std::uint16_t kBigTiffVersion = 43;

constexpr std::uint32_t kTiffByteOrderMarkSize = 2;
constexpr std::uint32_t kTiffVersionPos = 2;
constexpr std::uint32_t kTiffFirstIfdPos = 4;
constexpr std::uint32_t kTiffHeaderSize = 8;
constexpr std::uint32_t kTiffDirectoryCountSize = 2;
constexpr std::uint32_t kTiffEntrySize = 12;
// Inside an entry.
constexpr std::uint32_t kTiffEntryTypePos = 2;
constexpr std::uint32_t kTiffEntryCountPos = 4;
constexpr std::uint32_t kTiffEntryValuePos = 8;  // the values, or their position
constexpr std::uint32_t kTiffInlineValueBytes = 4;
constexpr std::uint32_t kTiffNextIfdSize = 4;

// Field types (the reader's sizes are in GtTiffSizeof).
constexpr std::uint16_t TIFFBYTE = 1;
constexpr std::uint16_t TIFFASCII = 2;
constexpr std::uint16_t TIFFSHORT = 3;
constexpr std::uint16_t TIFFLONG = 4;
constexpr std::uint16_t TIFFRATIONAL = 5;
constexpr std::uint16_t TIFFTYPE6 = 6;         // read as 2-byte values
constexpr std::uint16_t TIFFFLOAT = 32768;     // the reader's own 4-byte float

enum TiffTag : std::uint16_t {
  kTagNewSubfileType = 254,
  kTagOldSubfileType = 255,
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagFillOrder = 266,
  kTagStripOffsets = 273,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfiguration = 284,
  kTagGrayResponseUnit = 290,
  kTagGrayResponseCurve = 291,
  kTagResolutionUnit = 296,
  kTagPredictor = 317,
  kTagColorMap = 320,
  kTagTileWidth = 322,
  kTagTileLength = 323,
  kTagTileOffsets = 324,
  kTagTileByteCounts = 325,
  kTagSubIfds = 330,
};

enum TiffCompression : std::uint16_t {
  kCompressionNone = 1,
  kCompressionCcittMh = 2,  // CCITT modified Huffman, one-dimensional
  kCompressionLzw = 5,
  kCompressionPackBits = 32773,
};

enum TiffPhotometric : std::uint16_t {
  kPhotometricWhiteIsZero = 0,
  kPhotometricBlackIsZero = 1,
  kPhotometricRgb = 2,
  kPhotometricPalette = 3,
  kPhotometricTransparencyMask = 4,
};

enum TiffPredictor : std::uint16_t {
  kPredictorNone = 1,
  kPredictorHorizontal = 2,  // horizontal differencing
};

constexpr std::uint16_t kPlanarChunky = 1;       // PlanarConfiguration: samples of a pixel together
constexpr std::uint16_t kFillOrderReversed = 2;  // FillOrder: the least significant bit of a byte first
constexpr std::uint16_t kRgbSamples = 3;         // samples of an RGB pixel
constexpr std::uint32_t kTiffShortMax = 65535;   // the largest SHORT value
