// The pixel rows of an uncompressed DIB handed out in bands, from memory or straight from
// its file, so a picture is printed without a second copy of the whole of it.
//
// Bands run from the lowest stored row upwards (the order of the rows in memory and in the
// file). A band holds `rows` DIB rows starting at DIB row `dibFirst` (counted from the
// bottom), bottom-up as a DIB stores them, each row `stride` bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct DibBand {
  int dibFirst = 0;
  int rows = 0;
  std::span<const std::uint8_t> bits;
};
// Draws one band; false stops the walk.
using BandSink = std::function<bool(const DibBand& band)>;

// The DIB rows dibFirst .. dibFirst + count - 1 of `pixels` (the rows of the whole picture,
// row 0 first) in bands of at most bandRows rows. The bands point into `pixels`. Returns 1
// when every band was drawn, 0 when `pixels` is too short or the sink stopped.
int ForEachMemoryBand(std::span<const std::uint8_t> pixels, std::uint64_t stride, int dibFirst,
                      int count, int bandRows, const BandSink& sink);

// The same rows read from the file `path`, whose DIB row 0 starts at byte pixelOffset, into
// one buffer of bandRows rows used for every band. Rows the file does not hold (it is
// short) come as zero bytes. Returns 1 when every band was drawn, 0 when the file could not
// be opened or read, the buffer could not be had, or the sink stopped.
int ForEachFileBand(const std::string& path, std::uint64_t pixelOffset, std::uint64_t stride,
                    int dibFirst, int count, int bandRows, const BandSink& sink);
