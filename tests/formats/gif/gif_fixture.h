// Builds small GIF files for tests, each made for the case it shows (header only, so both
// the core and the window tests use it).
//
// Image data can be given as pixels (encoded with a plain LZW coder that sends a clear code
// before the table would grow, so every code is minCodeSize + 1 bits wide) or as an explicit
// list of codes with their widths, for streams that break a rule on purpose.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file_io.h"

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


namespace gif_fixture_detail {

inline int SizeCode(std::size_t entries) {
  int code = 0;
  while ((2u << code) < entries) ++code;
  return code;
}

inline void U16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

inline void SubBlocks(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(std::uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
}

}  // namespace gif_fixture_detail

inline GifFixture::GifFixture(const char* signature, int width, int height,
                       std::vector<std::uint8_t> globalColors, int background) {
  bytes_.assign(signature, signature + 6);
  gif_fixture_detail::U16(bytes_, width);
  gif_fixture_detail::U16(bytes_, height);
  std::size_t entries = globalColors.size() / 3;
  bytes_.push_back(entries ? std::uint8_t(0x80 | 0x70 | gif_fixture_detail::SizeCode(entries)) : 0);
  bytes_.push_back(std::uint8_t(background));
  bytes_.push_back(0);
  bytes_.insert(bytes_.end(), globalColors.begin(), globalColors.end());
}

inline GifFixture& GifFixture::GraphicControl(int flags, int delay, int transparentIndex) {
  Raw({0x21, 0xF9, 4, std::uint8_t(flags), std::uint8_t(delay), std::uint8_t(delay >> 8),
       std::uint8_t(transparentIndex), 0});
  return *this;
}

inline GifFixture& GifFixture::Comment(const std::vector<std::string>& subBlocks) {
  bytes_.push_back(0x21);
  bytes_.push_back(0xFE);
  for (const auto& s : subBlocks) {
    bytes_.push_back(std::uint8_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  bytes_.push_back(0);
  return *this;
}

inline GifFixture& GifFixture::PlainText(int left, int top, int width, int height, int cellWidth,
                                  int cellHeight, int fg, int bg,
                                  const std::vector<std::string>& subBlocks) {
  bytes_.push_back(0x21);
  bytes_.push_back(0x01);
  bytes_.push_back(12);
  gif_fixture_detail::U16(bytes_, left);
  gif_fixture_detail::U16(bytes_, top);
  gif_fixture_detail::U16(bytes_, width);
  gif_fixture_detail::U16(bytes_, height);
  bytes_.push_back(std::uint8_t(cellWidth));
  bytes_.push_back(std::uint8_t(cellHeight));
  bytes_.push_back(std::uint8_t(fg));
  bytes_.push_back(std::uint8_t(bg));
  for (const auto& s : subBlocks) {
    bytes_.push_back(std::uint8_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  bytes_.push_back(0);
  return *this;
}

inline GifFixture& GifFixture::Extension(int label, const std::vector<std::vector<std::uint8_t>>& subBlocks) {
  bytes_.push_back(0x21);
  bytes_.push_back(std::uint8_t(label));
  for (const auto& s : subBlocks) {
    bytes_.push_back(std::uint8_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  bytes_.push_back(0);
  return *this;
}

inline void GifFixture::Descriptor(int left, int top, int width, int height,
                            const std::vector<std::uint8_t>& local, bool interlaced) {
  bytes_.push_back(0x2C);
  gif_fixture_detail::U16(bytes_, left);
  gif_fixture_detail::U16(bytes_, top);
  gif_fixture_detail::U16(bytes_, width);
  gif_fixture_detail::U16(bytes_, height);
  std::size_t entries = local.size() / 3;
  bytes_.push_back(std::uint8_t((entries ? 0x80 | gif_fixture_detail::SizeCode(entries) : 0) | (interlaced ? 0x40 : 0)));
  bytes_.insert(bytes_.end(), local.begin(), local.end());
}

inline GifFixture& GifFixture::Image(int left, int top, int width, int height,
                              const std::vector<std::uint8_t>& pixels, int minCodeSize,
                              std::vector<std::uint8_t> localColors, bool interlaced) {
  std::vector<std::uint8_t> stored = interlaced ? InterlaceRows(pixels, width, height) : pixels;
  return ImageCodes(left, top, width, height, minCodeSize, PlainCodes(stored, minCodeSize),
                    std::move(localColors), interlaced);
}

inline GifFixture& GifFixture::ImageCodes(int left, int top, int width, int height, int minCodeSize,
                                   const std::vector<GifCode>& codes,
                                   std::vector<std::uint8_t> localColors, bool interlaced) {
  Descriptor(left, top, width, height, localColors, interlaced);
  bytes_.push_back(std::uint8_t(minCodeSize));
  gif_fixture_detail::SubBlocks(bytes_, PackSubBlocks(codes));
  return *this;
}

inline GifFixture& GifFixture::Raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

inline GifFixture& GifFixture::Trailer() {
  bytes_.push_back(0x3B);
  return *this;
}

inline std::string GifFixture::Write(const std::string& dir, const std::string& name) const {
  std::string path = dir + "/" + name;
  WriteWholeFile(path, bytes_);
  return path;
}

inline std::vector<GifCode> GifFixture::PlainCodes(const std::vector<std::uint8_t>& pixels, int minCodeSize) {
  // After a clear code the decoder adds one string per code from the second on; sending a
  // clear before the next free code would reach 2^(b+1) keeps the width at b + 1.
  const int width = minCodeSize + 1;
  const int clear = 1 << minCodeSize;
  const int maxRun = (1 << width) - (clear + 2);
  std::vector<GifCode> codes;
  int sinceClear = maxRun;
  for (std::uint8_t p : pixels) {
    if (sinceClear >= maxRun) {
      codes.push_back({clear, width});
      sinceClear = 0;
    }
    codes.push_back({p, width});
    ++sinceClear;
  }
  codes.push_back({clear + 1, width});
  return codes;
}

inline std::vector<std::uint8_t> GifFixture::PackSubBlocks(const std::vector<GifCode>& codes) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int held = 0;
  for (const auto& c : codes) {
    acc |= std::uint32_t(c.code) << held;
    held += c.width;
    while (held >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      held -= 8;
    }
  }
  if (held > 0) out.push_back(std::uint8_t(acc));
  return out;
}

inline std::vector<std::uint8_t> InterlaceRows(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int r = start[p]; r < height; r += step[p])
      out.insert(out.end(), pixels.begin() + long(r) * width, pixels.begin() + long(r + 1) * width);
  return out;
}
