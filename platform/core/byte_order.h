// Bounds-checked reading and writing of little- and big-endian numbers in byte buffers.
//
// ByteReader walks one span of file bytes. A read past the end returns 0 (or an empty span)
// and sets overrun(); the position never leaves the span, so a decoder can read a whole
// structure and check overrun() once instead of before every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline std::uint16_t GetU16LE(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint16_t GetU16BE(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
inline std::uint32_t GetU32LE(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::uint32_t GetU32BE(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}
inline void PutU16LE(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void PutU16BE(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v >> 8); p[1] = std::uint8_t(v); }
inline void PutU32LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); p[2] = std::uint8_t(v >> 16); p[3] = std::uint8_t(v >> 24);
}
inline void PutU32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24); p[1] = std::uint8_t(v >> 16); p[2] = std::uint8_t(v >> 8); p[3] = std::uint8_t(v);
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool overrun() const { return overrun_; }
  bool atEnd() const { return pos_ >= data_.size(); }

  // Moves to an absolute offset; an offset past the end clamps to the end and sets overrun().
  void seek(std::size_t offset) {
    if (offset > data_.size()) { overrun_ = true; pos_ = data_.size(); } else { pos_ = offset; }
  }
  void skip(std::size_t n) { take(n); }

  std::uint8_t u8() { auto s = take(1); return s.empty() ? 0 : s[0]; }
  std::uint16_t u16le() { auto s = take(2); return s.empty() ? 0 : GetU16LE(s.data()); }
  std::uint16_t u16be() { auto s = take(2); return s.empty() ? 0 : GetU16BE(s.data()); }
  std::uint32_t u32le() { auto s = take(4); return s.empty() ? 0 : GetU32LE(s.data()); }
  std::uint32_t u32be() { auto s = take(4); return s.empty() ? 0 : GetU32BE(s.data()); }

  // The next n bytes, or an empty span (and overrun()) when fewer than n remain.
  std::span<const std::uint8_t> bytes(std::size_t n) { return take(n); }

 private:
  std::span<const std::uint8_t> take(std::size_t n) {
    if (n > remaining()) { overrun_ = true; pos_ = data_.size(); return {}; }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};

// Appends numbers to a growing byte vector.
class ByteWriter {
 public:
  std::vector<std::uint8_t>& data() { return data_; }
  void u8(std::uint8_t v) { data_.push_back(v); }
  void u16le(std::uint16_t v) { std::uint8_t b[2]; PutU16LE(b, v); data_.insert(data_.end(), b, b + 2); }
  void u16be(std::uint16_t v) { std::uint8_t b[2]; PutU16BE(b, v); data_.insert(data_.end(), b, b + 2); }
  void u32le(std::uint32_t v) { std::uint8_t b[4]; PutU32LE(b, v); data_.insert(data_.end(), b, b + 4); }
  void u32be(std::uint32_t v) { std::uint8_t b[4]; PutU32BE(b, v); data_.insert(data_.end(), b, b + 4); }
  void bytes(std::span<const std::uint8_t> s) { data_.insert(data_.end(), s.begin(), s.end()); }
 private:
  std::vector<std::uint8_t> data_;
};
