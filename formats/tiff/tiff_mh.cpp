// CCITT modified Huffman strips (one-dimensional coding, compression 2): every row starts
// at a byte boundary with a white run; runs alternate white and black, each a chain of
// make-up codes (multiples of 64) ended by one terminating code (0 to 63). A decoded bit is
// 1 for black. End-of-line codes and two-dimensional coding are not part of this scheme.
//
// Codes are looked up 13 bits at a time: one 8192-entry table per colour maps every 13-bit
// window whose leading bits are a code to that code's index (255 = no code).
#include <algorithm>
#include <cstring>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

// The 104 codes of each colour: index 0-63 terminating codes for runs 0-63, 64-90 make-up
// codes for 64-1728 in steps of 64, 91-103 the extended make-up codes for 1792-2560 shared
// by both colours. Each code is its bit pattern as a right-aligned number (codes longer
// than 8 bits start with enough zeros to fit) and its length in bits.
constexpr int kCodes = 104;            // codes of each colour
constexpr int kTerminatingCodes = 64;  // runs 0-63; the make-up codes follow
constexpr std::uint32_t kMakeUpStep = 64;
constexpr int kLutBits = 13;           // the longest code

constexpr std::uint8_t kWhiteCode[kCodes] = {
    0x35, 0x07, 0x07, 0x08, 0x0B, 0x0C, 0x0E, 0x0F, 0x13, 0x14, 0x07, 0x08, 0x08, 0x03, 0x34, 0x35,
    0x2A, 0x2B, 0x27, 0x0C, 0x08, 0x17, 0x03, 0x04, 0x28, 0x2B, 0x13, 0x24, 0x18, 0x02, 0x03, 0x1A,
    0x1B, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x04, 0x05, 0x0A,
    0x0B, 0x52, 0x53, 0x54, 0x55, 0x24, 0x25, 0x58, 0x59, 0x5A, 0x5B, 0x4A, 0x4B, 0x32, 0x33, 0x34,
    0x1B, 0x12, 0x17, 0x37, 0x36, 0x37, 0x64, 0x65, 0x68, 0x67, 0xCC, 0xCD, 0xD2, 0xD3, 0xD4, 0xD5,
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0x98, 0x99, 0x9A, 0x18, 0x9B, 0x08, 0x0C, 0x0D, 0x12, 0x13,
    0x14, 0x15, 0x16, 0x17, 0x1C, 0x1D, 0x1E, 0x1F};
constexpr std::uint8_t kWhiteCodeLength[kCodes] = {
    8, 6, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 5, 5, 6, 7, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9,
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 6, 9, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
constexpr std::uint8_t kBlackCode[kCodes] = {
    0x37, 0x02, 0x03, 0x02, 0x03, 0x03, 0x02, 0x03, 0x05, 0x04, 0x04, 0x05, 0x07, 0x04, 0x07, 0x18,
    0x17, 0x18, 0x08, 0x67, 0x68, 0x6C, 0x37, 0x28, 0x17, 0x18, 0xCA, 0xCB, 0xCC, 0xCD, 0x68, 0x69,
    0x6A, 0x6B, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0x6C, 0x6D, 0xDA, 0xDB, 0x54, 0x55, 0x56, 0x57,
    0x64, 0x65, 0x52, 0x53, 0x24, 0x37, 0x38, 0x27, 0x28, 0x58, 0x59, 0x2B, 0x2C, 0x5A, 0x66, 0x67,
    0x0F, 0xC8, 0xC9, 0x5B, 0x33, 0x34, 0x35, 0x6C, 0x6D, 0x4A, 0x4B, 0x4C, 0x4D, 0x72, 0x73, 0x74,
    0x75, 0x76, 0x77, 0x52, 0x53, 0x54, 0x55, 0x5A, 0x5B, 0x64, 0x65, 0x08, 0x0C, 0x0D, 0x12, 0x13,
    0x14, 0x15, 0x16, 0x17, 0x1C, 0x1D, 0x1E, 0x1F};
constexpr std::uint8_t kBlackCodeLength[kCodes] = {
    10, 3, 2, 2, 3, 4, 4, 5, 6, 6, 7, 7, 7, 8, 8, 9, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 10, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

constexpr std::uint32_t kLutSize = 1u << kLutBits;
constexpr std::uint8_t kNoCode = 255;

bool FillLut(MemHandle lut, const std::uint8_t* code, const std::uint8_t* length) {
  auto t = MemLock(lut);
  if (t.size() < kLutSize) return false;
  std::memset(t.data(), kNoCode, kLutSize);
  for (int i = 0; i < kCodes; ++i) {
    const int L = length[i];
    if (L < 1 || L > kLutBits) return false;
    const std::uint32_t span = 1u << (kLutBits - L);
    std::memset(t.data() + std::uint32_t(code[i]) * span, i, span);
  }
  return true;
}

// Sets bits [from, from + count) of a row to 1, most significant bit first.
void SetBlackRun(std::uint8_t* row, std::uint32_t from, std::uint32_t count) {
  if (count == 0) return;
  std::uint32_t end = from + count;
  std::uint32_t firstByte = from >> 3, lastByte = (end - 1) >> 3;
  std::uint8_t headMask = static_cast<std::uint8_t>(0xFF >> (from & 7));
  std::uint8_t tailMask = static_cast<std::uint8_t>(0xFF << (7 - ((end - 1) & 7)));
  if (firstByte == lastByte) {
    row[firstByte] |= headMask & tailMask;
    return;
  }
  row[firstByte] |= headMask;
  if (lastByte > firstByte + 1) std::memset(row + firstByte + 1, 0xFF, lastByte - firstByte - 1);
  row[lastByte] |= tailMask;
}

struct MhInput {
  const std::uint8_t* data;
  std::uint32_t size;
  // The next kLutBits bits from a bit position; bits past the end of the data read as 0.
  std::uint32_t PeekCode(std::uint64_t bitPos) const {
    const std::uint64_t byte = bitPos >> 3;
    std::uint32_t w;
    if (byte + 3 <= size) {
      w = (std::uint32_t(data[byte]) << 16) | (std::uint32_t(data[byte + 1]) << 8) | data[byte + 2];
    } else {
      w = 0;
      for (int k = 0; k < 3; ++k) w = (w << 8) | (byte + k < size ? data[byte + k] : 0u);
    }
    return (w >> (24 - kLutBits - (bitPos & 7))) & (kLutSize - 1);
  }
};

// Decodes one row from *bytePos (advanced to the byte after the row's last code).
int MhDecomp(const MhInput& in, std::uint64_t* bytePos, const std::uint8_t* whiteLut,
             const std::uint8_t* blackLut, std::uint32_t width, std::uint8_t* row, std::uint32_t strip,
             std::uint32_t stripRow) {
  std::uint64_t bitPos = *bytePos * 8;
  std::uint32_t total = 0;
  std::uint32_t run = 0;
  bool black = false;
  auto stripLine = [&] {
    TechInfoPrintf(" Strip=%d StripRow=%d RowOffset=%ld\r\n", int(strip), int(stripRow),
                   static_cast<long>(*bytePos));
  };
  while (total < width) {
    const std::uint32_t window = in.PeekCode(bitPos);
    const std::uint8_t index = (black ? blackLut : whiteLut)[window];
    if (index == kNoCode) {
      TechInfoPrintf("MhDecomp: decoding error\r\n");
      stripLine();
      TechInfoPrintf(" lutindex=%x\r\n", unsigned(window));
      TechInfoPrintf(" strindex=%u\r\n", unsigned(index));
      return kTiffErrBadCode;
    }
    bitPos += (black ? kBlackCodeLength : kWhiteCodeLength)[index];
    if (index >= kTerminatingCodes) {
      // Make-up code; a long chain of them only needs to exceed the row to fail below.
      run = std::min<std::uint32_t>(run + (index - kTerminatingCodes + 1u) * kMakeUpStep, 0x10000000u);
      continue;
    }
    run += index;
    if (std::uint64_t(total) + run > width) {
      TechInfoPrintf("MhDecomp: bad # of bits\r\n");
      stripLine();
      TechInfoPrintf(" runcount=%d\r\n", int(run));
      return kTiffErrRunOverflow;
    }
    if (black) SetBlackRun(row, total, run);
    total += run;
    run = 0;
    black = !black;
  }
  *bytePos = (bitPos + 7) / 8;
  return 0;
}

}  // namespace

int OpenTiff2(Imag* imag) {
  imag->whiteCodeLength = kWhiteCodeLength;
  imag->blackCodeLength = kBlackCodeLength;
  imag->hWCodeLut = MemAlloc(kLutSize);
  if (!imag->hWCodeLut) {
    TechInfoPrintf("OpenTiff2: A\r\n");
    return kTiffErrAlloc;
  }
  if (!FillLut(imag->hWCodeLut, kWhiteCode, kWhiteCodeLength)) {
    TechInfoPrintf("OpenTiff2: can't build white lut\r\n");
    return kTiffErrGeneric;
  }
  imag->hBCodeLut = MemAlloc(kLutSize);
  if (!imag->hBCodeLut) {
    TechInfoPrintf("OpenTiff2: C\r\n");
    return kTiffErrAlloc;
  }
  if (!FillLut(imag->hBCodeLut, kBlackCode, kBlackCodeLength)) {
    TechInfoPrintf("OpenTiff2: can't build black lut\r\n");
    return kTiffErrGeneric;
  }
  return 0;
}

int Tiff2DeStrip(Imag* imag, std::uint32_t compressedBytes, std::uint32_t rows, std::uint32_t strip) {
  auto cm = MemLock(imag->hCmStrip);
  if (cm.empty()) {
    TechInfoPrintf("Tiff2DeStrip: hCmStrip\r\n");
    return kTiffErrLock;
  }
  auto un = MemLock(imag->hUnStrip);
  const std::uint32_t R = imag->rowBytes;
  if (un.size() < std::uint64_t(rows) * R) {
    TechInfoPrintf("Tiff2DeStrip: hUnStrip\r\n");
    return kTiffErrLock;
  }
  auto white = MemLock(imag->hWCodeLut);
  if (white.size() < kLutSize) {
    TechInfoPrintf("Tiff2DeStrip: hWCodeLut\r\n");
    return kTiffErrLock;
  }
  auto blackLut = MemLock(imag->hBCodeLut);
  if (blackLut.size() < kLutSize) {
    TechInfoPrintf("Tiff2DeStrip: hBCodeLut\r\n");
    return kTiffErrLock;
  }
  const MhInput in{cm.data(), std::min<std::uint32_t>(compressedBytes, static_cast<std::uint32_t>(cm.size()))};
  const std::uint32_t width = FieldFirst(imag->field[kSlotImageWidth]);
  std::uint64_t bytePos = 0;
  std::uint8_t* row = un.data();
  for (std::uint32_t r = 0; r < rows; ++r, row += R) {
    std::memset(row, 0, R);
    int err = MhDecomp(in, &bytePos, white.data(), blackLut.data(), width, row, strip, r);
    if (err) {
      TechInfoPrintf("Tiff2DeStrip: MhDecomp error\r\n");
      return err;
    }
  }
  return 0;
}
