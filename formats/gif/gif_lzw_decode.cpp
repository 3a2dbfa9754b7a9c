#include "formats/gif/gif_lzw_decode.h"

#include <algorithm>
#include <cstring>

#include "shell/messages.h"

bool GifLzwCodeSizeValid(int minCodeSize) { return minCodeSize >= 1 && minCodeSize <= 11; }

namespace {

void ResetTable(GifLzwDecoder& d) {
  d.codeWidth = d.minCodeSize + 1;
  d.clearCode = 1 << d.minCodeSize;
  d.endCode = d.clearCode + 1;
  d.firstFree = d.nextFree = d.clearCode + 2;
  d.codeLimit = 1 << (d.minCodeSize + 1);
  d.prevCode = -1;
  d.chainsOnly = false;
}

}  // namespace

void GifLzwStart(GifLzwDecoder& d, GifSource* source, int minCodeSize) {
  d.source = source;
  d.minCodeSize = minCodeSize;
  ResetTable(d);
  d.top = kGifStackSize;
  d.bitBuffer = 0;
  d.bitsHeld = 0;
  d.subBlockLeft = 0;
  d.firstChar = 0;
  d.ended = false;
  d.terminatorRead = false;
}

namespace {

inline int ReadCode(GifLzwDecoder& d) {
  // Fast path: fill the buffer with whole bytes of the current sub-block while they are there.
  if (d.bitsHeld < d.codeWidth) {
    GifSource& src = *d.source;
    std::size_t pos = src.pos;
    const std::size_t size = src.bytes.size();
    const std::uint8_t* p = src.bytes.data();
    int left = d.subBlockLeft;
    std::uint64_t buffer = d.bitBuffer;
    int held = d.bitsHeld;
    while (held <= 56 && left > 0 && pos < size) {
      buffer |= std::uint64_t(p[pos++]) << held;
      held += 8;
      --left;
    }
    src.pos = pos;
    d.subBlockLeft = left;
    d.bitBuffer = buffer;
    d.bitsHeld = held;
  }
  while (d.bitsHeld < d.codeWidth) {
    if (d.subBlockLeft == 0) {
      std::uint8_t len = d.source->ReadByte();
      if (len == 0) {
        d.terminatorRead = true;
        return d.endCode;
      }
      d.subBlockLeft = len;
    }
    std::uint8_t byte = d.source->ReadByte();
    if (d.source->exhausted) {
      // The file ended inside the data: there are no more codes.
      d.terminatorRead = true;
      return d.endCode;
    }
    d.bitBuffer |= std::uint64_t(byte) << d.bitsHeld;
    d.bitsHeld += 8;
    --d.subBlockLeft;
  }
  int code = int(d.bitBuffer & ((1u << d.codeWidth) - 1u));
  d.bitBuffer >>= d.codeWidth;
  d.bitsHeld -= d.codeWidth;
  return code;
}

}  // namespace

int GifReadCode(GifLzwDecoder& d) { return ReadCode(d); }

namespace {

// Puts the string of `code` (just read) on the stack and adds the table entry it defines.
bool StringOfCode(GifLzwDecoder& d, int code) {
  // A clear code (or several) restarts the table; the first code after it is a single
  // pixel that adds no string. A stream that does not begin with a clear code is read as
  // if it did.
  if (code == d.clearCode || d.prevCode < 0) {
    while (code == d.clearCode) {
      ResetTable(d);
      code = ReadCode(d);
    }
    if (code == d.endCode) {
      d.ended = true;
      return false;
    }
    if (code > d.clearCode) return false;  // no string exists yet for this code
    d.prevCode = d.firstChar = code;
    d.stack[--d.top] = std::uint8_t(code);
    return true;
  }
  if (code == d.endCode) {
    d.ended = true;
    return false;
  }

  const int inCode = code;
  int top = kGifStackSize;
  if (code >= d.nextFree) {
    // The code being defined now: the previous string plus its own first character. A code
    // beyond it names no string yet; it is expanded through the table as it stands, which
    // the stack bound keeps finite.
    if (code == d.nextFree) {
      d.stack[--top] = std::uint8_t(d.firstChar);
      code = d.prevCode;
    }
  }
  while (code >= d.firstFree) {
    if (top == 0) {
      TechInfoPrintf("Invalid stack\r\n");
      return false;
    }
    d.stack[--top] = d.suffix[code];
    code = d.prefix[code];
  }
  if (top == 0) {
    TechInfoPrintf("Invalid stack\r\n");
    return false;
  }
  d.firstChar = code;
  d.stack[--top] = std::uint8_t(code);
  d.top = top;

  if (d.nextFree < kGifMaxCodes) {
    d.prefix[d.nextFree] = std::uint16_t(d.prevCode);
    d.suffix[d.nextFree] = std::uint8_t(d.firstChar);
    ++d.nextFree;
    if (d.nextFree >= d.codeLimit && d.codeWidth < kGifMaxCodeWidth) {
      ++d.codeWidth;
      d.codeLimit <<= 1;
    }
  }
  d.prevCode = inCode;
  return true;
}

}  // namespace

bool GifNextString(GifLzwDecoder& d) {
  if (d.top != kGifStackSize) {
    TechInfoPrintf("Invalid stack pointer\r\n");
    return false;
  }
  if (d.ended) return false;
  return StringOfCode(d, ReadCode(d));
}

namespace {

// Copies the rest of the stack's string to out[at ..], at most up to `end`.
std::size_t TakeFromStack(GifLzwDecoder& d, std::uint8_t* out, std::size_t at, std::size_t end) {
  const std::size_t n = std::min<std::size_t>(std::size_t(GifStringLeft(d)), end - at);
  std::memcpy(out + at, d.stack + d.top, n);
  d.top += int(n);
  return at + n;
}

// Adds the entry that the string just written at `at` defines: the previous string and the
// first pixel of this one, which lie side by side in the output.
inline void AddEntry(GifLzwDecoder& d, std::uint8_t firstPixel) {
  if (d.nextFree >= kGifMaxCodes) return;
  d.prefix[d.nextFree] = std::uint16_t(d.prevCode);
  d.suffix[d.nextFree] = firstPixel;
  d.writtenAt[d.nextFree] = std::uint32_t(d.previousAt);
  d.length[d.nextFree] = std::uint16_t(d.length[d.prevCode] + 1);
  ++d.nextFree;
  if (d.nextFree >= d.codeLimit && d.codeWidth < 12) {
    ++d.codeWidth;
    d.codeLimit <<= 1;
  }
}

}  // namespace

std::size_t GifDecodePixels(GifLzwDecoder& d, std::uint8_t* out, std::size_t at, std::size_t end) {
  if (GifStringLeft(d) > 0) at = TakeFromStack(d, out, at, end);
  while (at < end) {
    if (d.ended) return at;
    int code = ReadCode(d);
    if (code == d.clearCode || d.prevCode < 0 || code == d.endCode) {
      // The end, or a restart of the table (whose first string is one pixel on the stack).
      if (!StringOfCode(d, code)) return at;
      d.length[d.prevCode] = 1;
      d.previousAt = at;
      at = TakeFromStack(d, out, at, end);
      continue;
    }
    if (d.chainsOnly || code > d.nextFree) {
      // Through the chains, as GifNextString reads it; the output no longer holds every
      // string of the table where the entries say.
      d.chainsOnly = true;
      if (!StringOfCode(d, code)) return at;
      at = TakeFromStack(d, out, at, end);
      continue;
    }
    std::uint8_t* to = out + at;
    std::size_t fit = 1;
    if (code < d.firstFree) {
      // A root: one pixel.
      *to = std::uint8_t(code);
      d.length[code] = 1;
    } else {
      // The string is in the output already: an entry is copied from where it was written;
      // the entry being defined (the previous string and its own first pixel) is copied from
      // the previous string one pixel at a time, so that its last pixel is the first one
      // copied.
      const bool defining = code == d.nextFree;
      const std::uint8_t* from = out + (defining ? d.previousAt : d.writtenAt[code]);
      const std::size_t n = defining ? std::size_t(d.length[d.prevCode]) + 1 : d.length[code];
      const std::size_t gap = std::size_t(to - from);
      fit = std::min(n, end - at);
      if (fit <= kGifDecodeSlack && gap >= kGifDecodeSlack) {
        // Most strings are short: one fixed-size copy, whose bytes past the string land in
        // output not written yet (or in the slack after the pixels).
        std::memcpy(to, from, kGifDecodeSlack);
      } else if (gap >= fit) {
        std::memcpy(to, from, fit);
      } else {
        for (std::size_t i = 0; i < fit; ++i) to[i] = from[i];
      }
      if (fit < n) {
        // The rest waits on the stack for the next call (the last pixel of the entry being
        // defined is its first one).
        d.top = kGifStackSize - int(n - fit);
        for (std::size_t i = fit; i < n; ++i)
          d.stack[d.top + int(i - fit)] = defining && i + 1 == n ? from[0] : from[i];
      }
    }
    d.firstChar = *to;
    AddEntry(d, *to);
    d.prevCode = code;
    d.previousAt = at;
    at += fit;
  }
  return at;
}
