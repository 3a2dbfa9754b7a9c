// Builds small GIF files for tests, each made for the case it shows.
//
// Image data can be given as pixels (encoded with a plain LZW coder that sends a clear code
// before the table would grow, so every code is minCodeSize + 1 bits wide) or as an explicit
// list of codes with their widths, for streams that break a rule on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GifCode {
  int code;
  int width;
};

class GifFixture {
 public:
  // Signature and logical screen; `globalColors` are r,g,b triples (empty: no global table;
  // its size must be a power of two from 2 to 256).
  GifFixture(const char* signature, int width, int height, std::vector<std::uint8_t> globalColors = {},
             int background = 0);

  GifFixture& GraphicControl(int flags, int delay, int transparentIndex);
  GifFixture& Comment(const std::vector<std::string>& subBlocks);
  GifFixture& PlainText(int left, int top, int width, int height, int cellWidth, int cellHeight,
                        int fg, int bg, const std::vector<std::string>& subBlocks);
  GifFixture& Extension(int label, const std::vector<std::vector<std::uint8_t>>& subBlocks);
  // An image of pixel indices (row-major, width x height), stored interlaced when asked.
  GifFixture& Image(int left, int top, int width, int height, const std::vector<std::uint8_t>& pixels,
                    int minCodeSize = 8, std::vector<std::uint8_t> localColors = {},
                    bool interlaced = false);
  // An image whose data is the given codes, packed and split into sub-blocks.
  GifFixture& ImageCodes(int left, int top, int width, int height, int minCodeSize,
                         const std::vector<GifCode>& codes, std::vector<std::uint8_t> localColors = {},
                         bool interlaced = false);
  GifFixture& Raw(const std::vector<std::uint8_t>& bytes);
  GifFixture& Trailer();

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Writes the bytes to dir/name and returns the path.
  std::string Write(const std::string& dir, const std::string& name) const;

  // Codes that store the pixels with no string ever used (clear, pixel... , end).
  static std::vector<GifCode> PlainCodes(const std::vector<std::uint8_t>& pixels, int minCodeSize);
  static std::vector<std::uint8_t> PackSubBlocks(const std::vector<GifCode>& codes);

 private:
  void Descriptor(int left, int top, int width, int height, const std::vector<std::uint8_t>& local,
                  bool interlaced);
  std::vector<std::uint8_t> bytes_;
};

// Pixels of an image in the order an interlaced file stores its rows.
std::vector<std::uint8_t> InterlaceRows(const std::vector<std::uint8_t>& pixels, int width, int height);
