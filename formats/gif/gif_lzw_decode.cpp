#include "formats/gif/gif_lzw_decode.h"

#include <algorithm>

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

bool GifNextString(GifLzwDecoder& d) {
  if (d.top != kGifStackSize) {
    TechInfoPrintf("Invalid stack pointer\r\n");
    return false;
  }
  if (d.ended) return false;
  int code = ReadCode(d);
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
