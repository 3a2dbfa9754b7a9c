// LZW strips: variable-width codes (9 to 12 bits, most significant bit first) with the
// early-change rule, decoded in one pass: each code is unpacked as the decoder needs it and
// its string copied from the strip's earlier output.
//
// Code 256 is Clear, 257 is EOI; new strings start at 258. The width grows after the code
// that makes string 510 (the unpacker's next entry, which runs one ahead of the decoder's,
// reaches 512), then after 1022 and 2046.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

constexpr std::uint16_t kClear = 256;
constexpr std::uint16_t kEoi = 257;
constexpr std::uint16_t kFirstFree = 258;
constexpr std::uint32_t kTableEntries = 4096;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;

// One string. Every string made after a Clear is a stretch of the strip's own output: the
// string of the code before it followed by one more byte, which is exactly what was written
// from that code's position on. So an entry keeps where that stretch starts in the output
// and its length (16 bits, so strings of any length the table can make are represented);
// writing a string is a copy from earlier output. Entries 0-255 are their own byte.
struct LzwEntry {
  std::uint32_t offset;
  std::uint16_t length;
  std::uint8_t byte;
  std::uint8_t spare;
};

LzwEntry* TableOf(MemHandle table) {
  auto block = MemLock(table);
  if (block.size() < kTableEntries * sizeof(LzwEntry)) return nullptr;
  return std::launder(reinterpret_cast<LzwEntry*>(block.data()));
}

struct DePrivate {
  MemHandle table;
};

}  // namespace

int LzwDeOpen(Imag* imag) {
  imag->hDePrivate = MemAlloc(sizeof(DePrivate));
  if (!imag->hDePrivate) {
    TechInfoPrintf(" hDePrivate\r\n");
    return kTiffErrAlloc;
  }
  auto priv = MemLock(imag->hDePrivate);
  if (priv.size() < sizeof(DePrivate)) {
    TechInfoPrintf(" lpDD\r\n");
    return kTiffErrLock;
  }
  DePrivate dd{};
  dd.table = MemAlloc(kTableEntries * sizeof(LzwEntry));
  if (!dd.table) {
    TechInfoPrintf("LzwDeOpen: hTable\r\n");
    return kTiffErrAlloc;
  }
  LzwEntry* table = TableOf(dd.table);
  if (!table) {
    MemFree(dd.table);
    TechInfoPrintf("LzwDeOpen: can't lock hTable\r\n");
    return kTiffErrLock;
  }
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = LzwEntry{0, 1, static_cast<std::uint8_t>(i), 0};
  std::memcpy(priv.data(), &dd, sizeof dd);
  return 0;
}

namespace {

// The LZW state's handle, kept in the record's hDePrivate block.
bool ReadDePrivate(const Imag* imag, DePrivate* dd) {
  auto priv = MemLock(imag->hDePrivate);
  if (priv.size() < sizeof(DePrivate)) {
    TechInfoPrintf(" hDePrivate\r\n");
    return false;
  }
  std::memcpy(dd, priv.data(), sizeof *dd);
  return true;
}

}  // namespace

int ImLzwDeClose(Imag* imag) {
  DePrivate dd;
  if (!ReadDePrivate(imag, &dd)) return kTiffErrLock;
  MemFree(dd.table);
  std::memset(MemLock(imag->hDePrivate).data(), 0, sizeof dd);
  return 0;
}

namespace {

// The codes of a strip, unpacked one at a time. The data is read as if padded with zeros to
// an even length; when it ends without EOI, an EOI follows its last whole code, and every
// code after an EOI is EOI.
class LzwCodes {
 public:
  explicit LzwCodes(std::span<const std::uint8_t> data)
      : data_(data.data()),
        size_(data.size()),
        totalBits_(std::uint64_t((data.size() + 1) / 2) * 16),
        wholeBefore_(data.size() >= 4 ? (data.size() - 4) * 8 + 1 : 0) {}

  std::uint32_t next() {
    // Four bytes from the code's first one hold it whole (at most 7 + 12 bits).
    std::uint32_t window;
    if (bitPos_ < wholeBefore_) {
      // The four bytes are all in the data, and so is the code.
      window = GetU32BE(data_ + (bitPos_ >> 3));
    } else {
      if (ended_) return kEoi;
      if (bitPos_ + std::uint64_t(width_) > totalBits_) {  // data ends without EOI
        ended_ = true;
        return kEoi;
      }
      const std::uint64_t byte = bitPos_ >> 3;
      window = (byteAt(byte) << 24) | (byteAt(byte + 1) << 16) | (byteAt(byte + 2) << 8);
    }
    const std::uint32_t code = (window << (bitPos_ & 7)) >> (32 - width_);
    bitPos_ += std::uint64_t(width_);
    if (code == kEoi) {
      ended_ = true;
      wholeBefore_ = 0;
    } else if (code == kClear) {
      width_ = kMinWidth;
      next_ = kFirstFree;
      limit_ = 1u << kMinWidth;
    } else if (++next_ >= limit_ && width_ < kMaxWidth) {
      // At 12 bits the width stays: a stream that fills the table without a Clear goes on
      // with 12-bit codes (the decoder then makes no new strings), as writers in the wild do.
      ++width_;
      limit_ <<= 1;
    }
    return code;
  }

 private:
  std::uint32_t byteAt(std::uint64_t i) const { return i < size_ ? data_[i] : 0; }

  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t totalBits_;
  std::uint64_t wholeBefore_;  // bit positions below it have their four bytes in the data
  std::uint64_t bitPos_ = 0;
  int width_ = kMinWidth;
  std::uint32_t next_ = kFirstFree;  // runs one ahead of the decoder's next entry
  std::uint32_t limit_ = 1u << kMinWidth;
  bool ended_ = false;
};

// Every byte value, and room for an 8-byte read from any of them.
constexpr std::array<std::uint8_t, 256 + 8> kRootBytes = [] {
  std::array<std::uint8_t, 256 + 8> bytes{};
  for (std::size_t i = 0; i < 256; ++i) bytes[i] = std::uint8_t(i);
  return bytes;
}();

// Copies a string from earlier output (src + len <= dst), or a root byte. Short strings are
// moved as one 8-byte word when the output has room; the bytes after the string are
// rewritten later.
inline void CopyString(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t len, std::uint64_t room) {
  if (len <= 8 && room >= 8) {
    std::uint64_t v;
    std::memcpy(&v, src, 8);
    std::memcpy(dst, &v, 8);
  } else {
    std::memcpy(dst, src, len);
  }
}

// Turns the codes of `data` into exactly out.size() bytes. The state lives in locals (the
// byte stores of the output could otherwise stand for any of it).
int LzwDecodeChunk(std::span<const std::uint8_t> data, LzwEntry* table, std::span<std::uint8_t> out) {
  LzwCodes codes(data);
  if (codes.next() != kClear) {
    TechInfoPrintf("***1st code not clear code\r\n");
    return kTiffErrLzwNoClear;
  }
  const std::uint64_t expected = out.size();
  std::uint8_t* const dst = out.data();
  std::uint64_t written = 0;
  std::uint32_t empty = kFirstFree;
  std::uint32_t oldLength = 0;
  std::uint64_t oldOffset = 0;  // where the old code's string starts in the output
  // More output than the strip needs (common: one byte past the last row): the strip's rows
  // are complete, so the excess is dropped and noted, and decoding ends there.
  auto overflow = [&](std::uint64_t got, const std::uint8_t* string) {
    if (string) std::memmove(dst + written, string, expected - written);
    TechInfoPrintf("***Decode: overflow\r\n");
    TechInfoPrintf(" expected %lu, got %lu output bytes\r\n", static_cast<unsigned long>(expected),
                   static_cast<unsigned long>(got));
    return 0;
  };
  std::uint32_t code = kClear;  // the first one, read above
  for (;;) {
    if (code == kEoi) break;
    if (code == kClear) {
      empty = kFirstFree;
      do code = codes.next(); while (code == kClear);
      if (code == kEoi) {
        TechInfoPrintf("***Eoi following Clear -- unusual\r\n");
        break;
      }
      // After a Clear only one-byte strings exist; any other code has nothing to stand for.
      if (code > 255) {
        TechInfoPrintf("***LzwDecodeChunk: Code=%u Empty=%u\r\n", unsigned(code), unsigned(empty));
        return kTiffErrLzwData;
      }
      if (written + 1 > expected) return overflow(written + 1, nullptr);
      dst[written] = static_cast<std::uint8_t>(code);
      oldLength = 1;
      oldOffset = written++;
      code = codes.next();
      continue;
    }
    std::uint32_t length;
    if (code < empty) {
      // A byte of its own (copied from kRootBytes), or a string of earlier output; chosen
      // without a branch, as the two come in no order a processor could guess.
      const LzwEntry e = table[code];
      length = e.length;
      const std::uint8_t* from = code < 256 ? kRootBytes.data() + code : dst + e.offset;
      if (written + length > expected) return overflow(written + length, from);
      CopyString(dst + written, from, length, expected - written);
    } else if (code == empty) {
      // The old string followed by its own first byte.
      length = oldLength + 1;
      // Only the old string's bytes can fit: the one it ends with lies past the end.
      if (written + length > expected) return overflow(written + length, dst + oldOffset);
      CopyString(dst + written, dst + oldOffset, oldLength, expected - written);
      dst[written + oldLength] = dst[oldOffset];
    } else {
      TechInfoPrintf("***LzwDecodeChunk: Code=%u Empty=%u\r\n", unsigned(code), unsigned(empty));
      return kTiffErrLzwData;
    }
    // A full table makes no new strings until the next Clear.
    if (empty < kTableEntries) {
      table[empty] = LzwEntry{static_cast<std::uint32_t>(oldOffset), static_cast<std::uint16_t>(oldLength + 1), 0, 0};
      ++empty;
    }
    oldLength = length;
    oldOffset = written;
    written += length;
    code = codes.next();
  }
  if (written != expected) {
    TechInfoPrintf("***Decode: expected %lu, got %lu output bytes\r\n", static_cast<unsigned long>(expected),
                   static_cast<unsigned long>(written));
    return kTiffErrLzwData;
  }
  return 0;
}

}  // namespace

int LzwDeChunk(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out, MemHandle hTable) {
  LzwEntry* table = TableOf(hTable);
  if (!table) {
    TechInfoPrintf("***LzwDeChunk: hTable\r\n");
    return kTiffErrLock;
  }
  int err = LzwDecodeChunk(compressed, table, out);
  if (err) TechInfoPrintf("***LzwDeChunk: Decode\r\n");
  return err;
}

int ImLzwDeStrip(Imag* imag, std::uint32_t compressedBytes, std::uint32_t expectedBytes, MemHandle unStrip) {
  DePrivate dd;
  if (!ReadDePrivate(imag, &dd)) return kTiffErrLock;
  auto un = MemLock(unStrip);
  auto cm = MemLock(imag->hCmStrip);
  if (un.size() < expectedBytes) {
    TechInfoPrintf("***LzwDeChunk: hUnChunk\r\n");
    return kTiffErrLock;
  }
  compressedBytes = std::min<std::uint32_t>(compressedBytes, static_cast<std::uint32_t>(cm.size()));
  int err = LzwDeChunk(cm.subspan(0, compressedBytes), un.subspan(0, expectedBytes), dd.table);
  if (err) TechInfoPrintf(" LzwDeChunk\r\n");
  return err;
}
