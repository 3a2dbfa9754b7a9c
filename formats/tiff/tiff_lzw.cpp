// LZW strips: variable-width codes (9 to 12 bits, most significant bit first) with the
// early-change rule, decoded in one pass: each code is unpacked as the decoder needs it and
// its string copied from the strip's earlier output.
//
// Code 256 is Clear, 257 is EOI; new strings start at 258. The width grows after the code
// that makes string 510 (the next code then needs 10 bits under the early-change rule), then
// after 1022 and 2046.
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
// (low 32 bits) and its length (high 32 bits); writing a string is a copy from earlier
// output. Entries 0-255 are their own byte (length 1, offset 0); Clear and EOI have length
// 0, so that the one load of an entry also tells them apart. One slot past the table's end
// takes the store of a code that arrives when the table is full, so that storing needs no
// test.
using LzwEntry = std::uint64_t;
constexpr std::uint32_t kTableSlots = kTableEntries + 1;

constexpr LzwEntry MakeEntry(std::uint64_t offset, std::uint64_t length) { return offset | length << 32; }

LzwEntry* TableOf(MemHandle table) {
  auto block = MemLock(table);
  if (block.size() < kTableSlots * sizeof(LzwEntry)) return nullptr;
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
  dd.table = MemAlloc(kTableSlots * sizeof(LzwEntry));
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
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = MakeEntry(0, 1);
  table[kClear] = table[kEoi] = MakeEntry(0, 0);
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

// Every byte value, and room for an 8-byte read from any of them.
constexpr std::array<std::uint8_t, 256 + 8> kRootBytes = [] {
  std::array<std::uint8_t, 256 + 8> bytes{};
  for (std::size_t i = 0; i < 256; ++i) bytes[i] = std::uint8_t(i);
  return bytes;
}();

// The count of strings at which codes grow wider than `width` bits (under the early-change
// rule, one before the first string the width cannot name). At 12 bits the width stays: the
// count is kTableSlots, reached only by a code stored in the spare slot of a full table, and
// taken back at once. So a stream that fills the table without a Clear goes on with 12-bit
// codes that make no new strings, as writers in the wild do.
constexpr std::uint32_t WidthStep(int width) { return width < kMaxWidth ? (1u << width) - 1 : kTableSlots; }

// Turns the codes of `data` into exactly out.size() bytes, in one pass: each code is
// unpacked as it is needed, and its string copied from earlier output. The data is read as
// if padded with zeros to an even length; when it ends without EOI, an EOI follows its last
// whole code. All state lives in locals: the byte stores of the output could otherwise stand
// for any of it, and the loop keeps it in registers.
int LzwDecodeChunk(std::span<const std::uint8_t> data, LzwEntry* table, std::span<std::uint8_t> out) {
  const std::uint8_t* const in = data.data();
  const std::size_t inSize = data.size();
  const std::uint64_t totalBits = std::uint64_t((inSize + 1) / 2) * 16;
  // Bit positions below it have four bytes in the data from the code's first one, which
  // hold the code whole (at most 7 + 12 bits).
  const std::uint64_t wholeBefore = inSize >= 4 ? (inSize - 4) * 8 + 1 : 0;
  std::uint64_t bitPos = 0;
  int width = kMinWidth;
  // The next code, unpacked at the current width; EOI once the data runs out.
  auto nextCode = [&]() -> std::uint32_t {
    std::uint32_t window;
    if (bitPos < wholeBefore) [[likely]] {
      window = GetU32BE(in + (bitPos >> 3));
    } else {
      if (bitPos + std::uint64_t(width) > totalBits) return kEoi;
      const std::uint64_t byte = bitPos >> 3;
      auto at = [&](std::uint64_t i) -> std::uint32_t { return i < inSize ? in[i] : 0; };
      window = (at(byte) << 24) | (at(byte + 1) << 16) | (at(byte + 2) << 8);
    }
    const std::uint32_t code = (window << (bitPos & 7)) >> (32 - width);
    bitPos += std::uint64_t(width);
    return code;
  };
  if (nextCode() != kClear) {
    TechInfoPrintf("***1st code not clear code\r\n");
    return kTiffErrLzwNoClear;
  }
  const std::uint64_t expected = out.size();
  std::uint8_t* const dst = out.data();
  // Below it an 8-byte store stays inside the output.
  const std::uint64_t wordStop = expected >= 8 ? expected - 7 : 0;
  std::uint64_t written = 0;
  std::uint32_t empty = kFirstFree;
  std::uint32_t step = WidthStep(kMinWidth);
  std::uint64_t oldOffset = 0;  // where the old code's string starts; it ends at `written`
  // More output than the strip needs (common: one byte past the last row): the strip's rows
  // are complete, so the excess is dropped and noted, and decoding ends there.
  auto overflow = [&](std::uint64_t got, const std::uint8_t* string) {
    if (string) std::memmove(dst + written, string, expected - written);
    TechInfoPrintf("***Decode: overflow\r\n");
    TechInfoPrintf(" expected %lu, got %lu output bytes\r\n", static_cast<unsigned long>(expected),
                   static_cast<unsigned long>(got));
    return 0;
  };
  auto badCode = [&](std::uint32_t code) {
    TechInfoPrintf("***LzwDecodeChunk: Code=%u Empty=%u\r\n", unsigned(code), unsigned(empty));
    return kTiffErrLzwData;
  };
  // After a Clear: the table empties, and the first code is one byte of its own.
  enum class Restart { kGoOn, kEnd, kReturn };
  int returned = 0;
  auto restart = [&]() {
    empty = kFirstFree;
    width = kMinWidth;
    step = WidthStep(kMinWidth);
    std::uint32_t code;
    do code = nextCode(); while (code == kClear);
    if (code == kEoi) {
      TechInfoPrintf("***Eoi following Clear -- unusual\r\n");
      return Restart::kEnd;
    }
    // After a Clear only one-byte strings exist; any other code has nothing to stand for.
    if (code > 255) {
      returned = badCode(code);
      return Restart::kReturn;
    }
    if (written + 1 > expected) {
      returned = overflow(written + 1, nullptr);
      return Restart::kReturn;
    }
    dst[written] = static_cast<std::uint8_t>(code);
    oldOffset = written++;
    return Restart::kGoOn;
  };
  Restart state = restart();  // after the Clear read above
  while (state == Restart::kGoOn) {
    const std::uint32_t code = nextCode();
    const std::uint64_t oldLength = written - oldOffset;
    std::uint64_t length;
    if (code < empty) [[likely]] {
      const LzwEntry e = table[code];
      length = e >> 32;
      if (length == 0) [[unlikely]] {  // Clear or EOI
        state = code == kEoi ? Restart::kEnd : restart();
        continue;
      }
      if (length <= 8 && written < wordStop) [[likely]] {
        // Moved as one 8-byte word; the bytes after the string are rewritten later. A root
        // (offset 0) is its own code, taken instead of the word without a branch, as roots
        // and strings come in no order a processor could guess.
        std::uint64_t v;
        std::memcpy(&v, dst + std::uint32_t(e), 8);
        v = code < 256 ? code : v;
        std::memcpy(dst + written, &v, 8);
      } else {
        const std::uint8_t* from = code < 256 ? kRootBytes.data() + code : dst + std::uint32_t(e);
        if (written + length > expected) return overflow(written + length, from);
        std::memcpy(dst + written, from, length);
      }
    } else if (code == empty) {
      // The old string followed by its own first byte. Only the old string's bytes can fit
      // when it overflows: the one it ends with lies past the end.
      length = oldLength + 1;
      if (written + length > expected) return overflow(written + length, dst + oldOffset);
      if (oldLength < 8 && written < wordStop) {
        std::uint64_t v;
        std::memcpy(&v, dst + oldOffset, 8);
        std::memcpy(dst + written, &v, 8);
      } else {
        std::memcpy(dst + written, dst + oldOffset, oldLength);
      }
      dst[written + oldLength] = dst[oldOffset];
    } else {
      return badCode(code);
    }
    table[empty] = MakeEntry(oldOffset, oldLength + 1);
    if (++empty >= step) [[unlikely]] {
      if (empty > kTableEntries) {
        empty = kTableEntries;  // full: no new strings until the next Clear
      } else {
        ++width;
        step = WidthStep(width);
      }
    }
    oldOffset = written;
    written += length;
  }
  if (state == Restart::kReturn) return returned;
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
