// Conversions between device-independent bitmaps and the drawing model.
//
// A DIB is passed as two spans: `info`, the 40-byte header (imaging/packed_dib.h) followed
// by its colour table, and `bits`, the pixel data: rows bottom-up with the 4-byte row
// padding, or a BI_RLE8 / BI_RLE4 stream (decoded on the fly; see rle.h). Supported depths
// are 1, 4, 8 and 24 bits; colours come from the colour table (red, green, blue values),
// never from a palette. Pixel indices beyond the colour table give black. Pixels an RLE
// stream does not set (skipped by a delta or an early end) come out as colour-table entry 0.
// A header that is not a 40-byte header with positive width and height, a depth other than
// those four, or an RLE compression with the wrong depth is refused (the calls return 0).
//
// DIB coordinates count rows from the bottom: DIB row 0 is the last row of the picture.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/drawing.h"

struct DibView {
  std::span<const std::uint8_t> info;  // header + colour table
  std::span<const std::uint8_t> bits;  // pixel data (to the end of the block)
};
// Splits a locked PackedDib into its header + colour table and its pixel data, the data
// starting at biSize + PaletteSize. False when the block is too short for its own header
// and colour table.
bool SplitPackedDib(std::span<const std::uint8_t> dib, DibView* out);

// Draws part of a DIB whose `bits` hold only the scan lines startScan .. startScan +
// numScans - 1 (DIB rows). The source rectangle is (srcX, srcY, width, height) with srcY
// counted from the bottom; its top row lands at logical (x, y). Only rows present in `bits`
// are drawn (a short `bits` draws the complete rows it holds). Returns the number of scan
// lines given (numScans) when anything could be drawn, 0 on a refused header or a context
// without a bitmap.
int SetDibBitsToDevice(DcHandle dc, int x, int y, int width, int height, int srcX, int srcY,
                       int startScan, int numScans, std::span<const std::uint8_t> info,
                       std::span<const std::uint8_t> bits);

// Draws the DIB source rectangle scaled into the logical target rectangle with the raster
// operation, nearest pixel as StretchBltDc. The source rectangle covers DIB columns srcX ..
// srcX + srcWidth - 1 and DIB rows srcY .. srcY + srcHeight - 1 (srcY counted from the
// bottom, so the top of the target shows DIB row srcY + srcHeight - 1). Negative extents
// mirror: srcX = width - 1 with srcWidth = -width reverses the columns, srcY = height - 1
// with srcHeight = -height turns the picture upside down. Returns the absolute source
// height, 0 on failure.
int StretchDibBits(DcHandle dc, int x, int y, int width, int height, int srcX, int srcY,
                   int srcWidth, int srcHeight, std::span<const std::uint8_t> info,
                   std::span<const std::uint8_t> bits, std::uint32_t rop);

// Sets DIB rows startScan .. startScan + numScans - 1 of a device bitmap from `bits`, which
// holds those rows. The DIB's top-left pixel goes to the bitmap's top-left: DIB row r is
// bitmap row biHeight - 1 - r. Sizes may differ; what falls outside the bitmap is dropped.
// Returns numScans, or 0.
int SetDibBits(BitmapHandle bitmap, int startScan, int numScans,
               std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

// A new device bitmap of the DIB's size holding its picture; 0 on a refused header or when
// memory is short.
BitmapHandle CreateBitmapFromDib(std::span<const std::uint8_t> info,
                                 std::span<const std::uint8_t> bits);

// Reads a device bitmap as a DIB of the depth and compression that `info`'s header asks for
// (biBitCount 1, 4, 8 or 24; biCompression BI_RGB, BI_RLE8 with 8 bits, BI_RLE4 with 4).
// The header's width, height and planes are set from the bitmap.
//
// Colour table and colour reduction: each pixel becomes the index of the nearest entry
// (smallest squared RGB distance, lowest index on ties) of the table written:
//   8 bits: the first (up to 256) entries of `palette`;
//   4 bits: `palette` when it has at most 16 entries, else the 16 standard colours
//           (StandardColors16);
//   1 bit:  `palette` when it has exactly 2 entries, else black and white;
// palette 0 means DefaultPalette(). The table is written into `info` after the header, as
// many entries as fit (entries past the chosen table's end are black); a picture whose
// colours are all in the table keeps them exactly.
//
// With `bits` empty only the header and colour table are completed, biSizeImage included
// (for RLE the exact size of the encoded stream), and the bitmap height is returned.
// Otherwise, uncompressed: DIB rows startScan .. startScan + numScans - 1 are written to
// `bits` (which must hold numScans rows); compressed: the whole picture is encoded (startScan
// must be 0 and numScans the height) and biSizeImage is set to the stream's size, which must
// fit in `bits`. Returns the number of scan lines written, 0 on failure.
int GetDibBits(BitmapHandle bitmap, PaletteHandle palette, int startScan, int numScans,
               std::span<std::uint8_t> info, std::span<std::uint8_t> bits);

// A new packed DIB (imaging/packed_dib.h layout) of the DIB's picture at another depth and
// compression, made row by row without a device bitmap: the same bytes DibFromBitmap gives
// for a bitmap made from the DIB (colour table and reduction as GetDibBits describes,
// header fields other than size, depth, compression and biSizeImage 0). The source (any
// supported depth, RLE decoded on the way) and the result are the only large blocks held.
// 0 for a refused header or depth, or when memory is short.
MemHandle ConvertDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                     PaletteHandle palette, std::uint32_t compression, int bitCount);

// The 16 standard colours used for 4-bit reductions when the palette has more than 16
// entries: black, (128,0,0), (0,128,0), (128,128,0), (0,0,128), (128,0,128), (0,128,128),
// (128,128,128), (192,192,192), red, green, yellow, blue, magenta, cyan, white.
std::span<const PaletteEntry> StandardColors16();
