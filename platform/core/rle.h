// Run-length encoding of 8-bit and 4-bit DIB pixel rows (BI_RLE8 and BI_RLE4 streams).
//
// A stream is a sequence of two-byte codes, read from the bottom row of the picture upwards,
// left to right:
//   n, v (n > 0)   encoded run: n pixels. RLE8: all of value v. RLE4: alternately the high
//                  and the low nibble of v (v's high nibble first).
//   0, 0           end of line: continue at the start of the next row up.
//   0, 1           end of bitmap.
//   0, 2, dx, dy   delta: move dx pixels right and dy rows up.
//   0, n (n >= 3)  absolute run: n literal pixels follow. RLE8: n bytes; RLE4: (n + 1) / 2
//                  bytes, high nibble first. The literal bytes are padded with zero to an
//                  even count, so every code starts at an even offset.
//
// Decoding writes into an uncompressed pixel buffer: rows bottom-up, each
// DibRowStride(width, bits) bytes. Decoding never writes outside the picture: runs that run
// past the end of a row are cut at the row's end, pixels aimed above the last row stop the
// decoding. A stream that ends (or is damaged) before its end-of-bitmap code leaves the
// pixels decoded so far in place and reports `complete` false.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct RleDecodeResult {
  bool complete = false;      // the end-of-bitmap code was reached
  std::size_t consumed = 0;   // stream bytes read
};

// `pixels` must hold DibRowStride(width, 8 or 4) * height bytes; pixels the stream does not
// set keep their previous values (callers zero the buffer first). A too-small buffer,
// width or height below 1 decodes nothing (result incomplete, consumed 0).
RleDecodeResult DecodeRle8(std::span<const std::uint8_t> stream, int width, int height,
                           std::span<std::uint8_t> pixels);
RleDecodeResult DecodeRle4(std::span<const std::uint8_t> stream, int width, int height,
                           std::span<std::uint8_t> pixels);

// The same decoding one row at a time, holding only one row: onRow(row, pixels) is called
// for every row from the bottom (row 0) up to height - 1, in order, each exactly once, with
// DibRowStride(width, bits) bytes; pixels the stream does not set are 0. bits is 8 or 4.
RleDecodeResult DecodeRleRows(std::span<const std::uint8_t> stream, int width, int height,
                              int bits, const std::function<void(int, const std::uint8_t*)>& onRow);

// Encodes uncompressed rows (bottom-up, DibRowStride bytes each, `pixels` holding at least
// stride * height bytes) as a complete stream appended to `out`: repeats become encoded runs,
// literal stretches of 3 pixels or more absolute runs, each row but the last ends with an
// end-of-line code, and the stream ends with end-of-bitmap. Row padding is not encoded.
// Returns false (out unchanged) when the buffer is too small or a size is below 1.
bool EncodeRle8(std::span<const std::uint8_t> pixels, int width, int height,
                std::vector<std::uint8_t>& out);
bool EncodeRle4(std::span<const std::uint8_t> pixels, int width, int height,
                std::vector<std::uint8_t>& out);
// One row of such a stream (bits 8 or 4), followed by end-of-line, or by end-of-bitmap when
// it is the last: the rows of a picture encoded in turn make exactly the stream EncodeRle8 /
// EncodeRle4 make of the whole picture.
bool EncodeRleRow(std::span<const std::uint8_t> row, int width, int bits, bool last,
                  std::vector<std::uint8_t>& out);
