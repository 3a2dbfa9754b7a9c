// LZW strips: variable-width codes (9 to 12 bits, most significant bit first) with the
// early-change rule, decoded in two stages: the codes of a whole strip are unpacked into a
// code buffer, then turned into bytes through the string table.
//
// Code 256 is Clear, 257 is EOI; new strings start at 258. The width grows after the code
// that makes string 510 (the unpacker's next entry, which runs one ahead of the decoder's,
// reaches 512), then after 1022 and 2046.
#include <algorithm>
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

// Codes a strip of this many compressed bytes can hold: every code has at least 9 bits;
// one more for the EOI appended when the data ends without one.
std::size_t CodeCapacity(std::uint64_t compressedBytes) {
  std::uint64_t bits = ((compressedBytes + 1) / 2) * 16;
  return static_cast<std::size_t>(bits / kMinWidth + 2);
}

struct DePrivate {
  MemHandle table;
  MemHandle codes;
};

}  // namespace

int LzwDeOpen(Imag* imag, std::uint32_t maxCompressed) {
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
  dd.codes = MemAlloc(CodeCapacity(maxCompressed) * 2);
  if (!dd.codes) {
    MemFree(dd.table);
    TechInfoPrintf("LzwDeOpen: hExpCodesBuf\r\n");
    return kTiffErrAlloc;
  }
  std::memcpy(priv.data(), &dd, sizeof dd);
  return 0;
}

namespace {

// The LZW state's two handles, kept in the record's hDePrivate block.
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
  MemFree(dd.codes);
  std::memset(MemLock(imag->hDePrivate).data(), 0, sizeof dd);
  return 0;
}

namespace {

// First stage: unpacks the codes of the strip. Returns the number of codes; the last one
// is always EOI (appended when the data ends without one).
std::size_t LzwExpandCodes(std::span<const std::uint8_t> data, std::uint16_t* codes, std::size_t capacity) {
  const std::uint64_t totalBits = std::uint64_t((data.size() + 1) / 2) * 16;
  auto byteAt = [&](std::uint64_t i) -> std::uint32_t { return i < data.size() ? data[i] : 0; };
  std::uint64_t bitPos = 0;
  int width = kMinWidth;
  std::uint32_t next = kFirstFree;
  std::uint32_t limit = 1u << kMinWidth;
  std::size_t n = 0;
  while (n + 1 < capacity) {
    if (bitPos + std::uint64_t(width) > totalBits) break;  // data ends without EOI
    const std::uint64_t byte = bitPos >> 3;
    std::uint32_t window;
    if (byte + 3 <= data.size()) {
      window = (std::uint32_t(data[byte]) << 16) | (std::uint32_t(data[byte + 1]) << 8) | data[byte + 2];
    } else {
      window = (byteAt(byte) << 16) | (byteAt(byte + 1) << 8) | byteAt(byte + 2);
    }
    const std::uint16_t code =
        static_cast<std::uint16_t>((window >> (24 - (bitPos & 7) - width)) & ((1u << width) - 1));
    bitPos += std::uint64_t(width);
    codes[n++] = code;
    if (code == kEoi) return n;
    if (code == kClear) {
      width = kMinWidth;
      next = kFirstFree;
      limit = 1u << kMinWidth;
      continue;
    }
    // At 12 bits the width stays: a stream that fills the table without a Clear goes on
    // with 12-bit codes (the decoder then makes no new strings), as writers in the wild do.
    if (++next >= limit && width < kMaxWidth) {
      ++width;
      limit <<= 1;
    }
  }
  codes[n++] = kEoi;
  return n;
}

// Copies a string from earlier output (src + len <= dst). Short strings are moved as one
// 8-byte word when the output has room; the bytes after the string are rewritten later.
inline void CopyString(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t len, std::uint64_t room) {
  if (len <= 8 && room >= 8) {
    std::uint64_t v;
    std::memcpy(&v, src, 8);
    std::memcpy(dst, &v, 8);
  } else {
    std::memcpy(dst, src, len);
  }
}

// Second stage: turns the codes into exactly out.size() bytes.
int LzwDecodeChunk(const std::uint16_t* codes, std::size_t count, LzwEntry* table, std::span<std::uint8_t> out) {
  if (count == 0 || codes[0] != kClear) {
    TechInfoPrintf("***1st code not clear code\r\n");
    return kTiffErrLzwNoClear;
  }
  const std::uint64_t expected = out.size();
  std::uint8_t* dst = out.data();
  std::uint64_t written = 0;
  std::uint32_t empty = kFirstFree;
  std::uint16_t oldCode = 0;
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
  std::size_t i = 0;
  while (i < count) {
    std::uint16_t code = codes[i++];
    if (code == kEoi) break;
    if (code == kClear) {
      empty = kFirstFree;
      while (i < count && codes[i] == kClear) ++i;
      if (i >= count || codes[i] == kEoi) {
        TechInfoPrintf("***Eoi following Clear -- unusual\r\n");
        break;
      }
      code = codes[i++];
      // After a Clear only one-byte strings exist; any other code has nothing to stand for.
      if (code > 255) {
        TechInfoPrintf("***LzwDecodeChunk: Code=%u Empty=%u\r\n", unsigned(code), unsigned(empty));
        return kTiffErrLzwData;
      }
      if (written + 1 > expected) return overflow(written + 1, nullptr);
      dst[written] = static_cast<std::uint8_t>(code);
      oldCode = code;
      oldOffset = written++;
      continue;
    }
    const std::uint32_t oldLength = table[oldCode].length;
    std::uint32_t length;
    if (code < empty) {
      const LzwEntry& e = table[code];
      length = e.length;
      if (written + length > expected) return overflow(written + length, code < 256 ? &e.byte : dst + e.offset);
      if (code < 256) {
        dst[written] = e.byte;
      } else {
        CopyString(dst + written, dst + e.offset, length, expected - written);
      }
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
    oldCode = code;
    oldOffset = written;
    written += length;
  }
  if (written != expected) {
    TechInfoPrintf("***Decode: expected %lu, got %lu output bytes\r\n", static_cast<unsigned long>(expected),
                   static_cast<unsigned long>(written));
    return kTiffErrLzwData;
  }
  return 0;
}

}  // namespace

int LzwDeChunk(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out, MemHandle hTable,
               MemHandle hCodes) {
  LzwEntry* table = TableOf(hTable);
  auto codeBlock = MemLock(hCodes);
  if (!table || codeBlock.size() < 4) {
    TechInfoPrintf("***LzwExpandCodes: hExpCodes\r\n");
    TechInfoPrintf("***LzwDeChunk: LzwExpandCodes\r\n");
    return kTiffErrLock;
  }
  // The code buffer was sized for the largest strip; never unpack more than it holds.
  std::uint16_t* codes = std::launder(reinterpret_cast<std::uint16_t*>(codeBlock.data()));
  const std::size_t capacity = std::min(codeBlock.size() / 2, CodeCapacity(compressed.size()));
  const std::size_t count = LzwExpandCodes(compressed, codes, capacity);
  int err = LzwDecodeChunk(codes, count, table, out);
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
  int err = LzwDeChunk(cm.subspan(0, compressedBytes), un.subspan(0, expectedBytes), dd.table, dd.codes);
  if (err) TechInfoPrintf(" LzwDeChunk\r\n");
  return err;
}
