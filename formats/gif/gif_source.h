// The bytes of a GIF file as the reader walks them.
//
// The readers take the whole file into memory once and walk it with this cursor. Reading
// past the end yields 0 and marks the source exhausted, the way a file that has run out
// reads as zero bytes: a zero is a block terminator or an "invalid trailer" to the GIF
// block structure, so every loop over sub-blocks or blocks ends at the end of the data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

struct GifSource {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool exhausted = false;

  std::uint8_t ReadByte() {
    if (pos < bytes.size()) return bytes[pos++];
    exhausted = true;
    return 0;
  }
  // Copies up to n bytes into out (zero-filling what the file lacks); true when all were there.
  bool Read(std::uint8_t* out, std::size_t n) {
    std::size_t have = pos < bytes.size() ? bytes.size() - pos : 0;
    std::size_t take = n < have ? n : have;
    for (std::size_t i = 0; i < take; ++i) out[i] = bytes[pos + i];
    for (std::size_t i = take; i < n; ++i) out[i] = 0;
    pos += take;
    if (take < n) exhausted = true;
    return take == n;
  }
  void Skip(std::size_t n) {
    std::size_t have = pos < bytes.size() ? bytes.size() - pos : 0;
    if (n > have) { pos = bytes.size(); exhausted = true; } else { pos += n; }
  }
  // Skips data sub-blocks (a length byte and that many bytes) up to and including the zero
  // length that ends them.
  void SkipSubBlocks() {
    for (;;) {
      std::uint8_t len = ReadByte();
      if (len == 0) return;
      Skip(len);
    }
  }
};
