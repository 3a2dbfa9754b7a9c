// The numbers a GIF file is written in, named once for the readers, the writer and playback,
// and the graphic control extension decoded into one record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/byte_order.h"

constexpr std::size_t kGifSignatureSize = 6;       // "GIF87a" or "GIF89a"
constexpr std::size_t kGifSignatureCheckSize = 4;  // only "GIF8" is tested
constexpr char kGif87a[] = "GIF87a";
constexpr std::size_t kGifVersionLetter = 4;       // '7' or '9' in the signature
constexpr std::size_t kGifScreenDescriptorSize = 7;
constexpr std::size_t kGifImageDescriptorSize = 9;  // after the ","

// The byte that introduces each block after the header.
constexpr std::uint8_t kGifExtensionIntroducer = '!';
constexpr std::uint8_t kGifImageSeparator = ',';
constexpr std::uint8_t kGifTrailer = ';';
constexpr std::uint8_t kGifBlockTerminator = 0;  // the zero length that ends sub-blocks

// Extension labels.
constexpr std::uint8_t kGifLabelPlainText = 0x01;
constexpr std::uint8_t kGifLabelGraphicControl = 0xF9;
constexpr std::uint8_t kGifLabelComment = 0xFE;

// Flags of the logical screen and image descriptors.
constexpr int kGifColourTableFlag = 0x80;  // a colour table follows
constexpr int kGifInterlacedFlag = 0x40;   // image descriptor only
constexpr int kGifTableSizeMask = 0x07;    // size code s: 2 << s entries
constexpr int kGifColourResolutionShift = 4;  // logical screen: bits per primary - 1
constexpr int kGifRgbBytes = 3;            // red, green, blue of a colour table entry

// LZW codes are at most 12 bits wide, so the string table has 4096 entries.
constexpr int kGifMaxCodeWidth = 12;
constexpr int kGifMaxCodes = 1 << kGifMaxCodeWidth;

// Entries of the colour table whose size code is in the flags.
constexpr int GifTableEntries(int flags) { return 2 << (flags & kGifTableSizeMask); }

// What is done with a frame's area before the next frame is drawn.
enum GifDisposal : std::uint8_t {
  kGifDisposalNone = 0,
  kGifDisposalKeep = 1,
  kGifDisposalBackground = 2,  // restore to the background colour
  kGifDisposalPrevious = 3,    // restore what was there before the frame
};

// The graphic control extension: one sub-block of
//   u8 flags (bits 2-4 disposal, bit 1 user input, bit 0 transparent colour given)
//   u16 delay in hundredths of a second, u8 transparent colour index
constexpr std::size_t kGifGraphicControlSize = 4;
constexpr int kGifDisposalShift = 2;
constexpr int kGifDisposalMask = 0x07;
constexpr int kGifUserInputFlag = 0x02;
constexpr int kGifTransparentFlag = 0x01;
constexpr std::int32_t kGifDelayUnitMs = 10;  // the delay counts hundredths of a second
struct GifGraphicControl {
  std::uint8_t disposal = kGifDisposalNone;
  bool userInput = false;    // the frame waits for a click or key
  bool transparent = false;  // transparentIndex names a transparent colour
  std::uint16_t delay = 0;   // hundredths of a second
  std::uint8_t transparentIndex = 0;
};
inline GifGraphicControl ParseGifGraphicControl(const std::uint8_t (&bytes)[kGifGraphicControlSize]) {
  const std::uint8_t flags = bytes[0];
  GifGraphicControl c;
  c.disposal = std::uint8_t((flags >> kGifDisposalShift) & kGifDisposalMask);
  c.userInput = (flags & kGifUserInputFlag) != 0;
  c.transparent = (flags & kGifTransparentFlag) != 0;
  c.delay = GetU16LE(bytes + 1);
  c.transparentIndex = bytes[3];
  return c;
}

// The plain text extension's first sub-block: u16 grid left, top, width, height, u8 cell
// width, cell height, foreground index, background index.
constexpr std::size_t kGifPlainTextHeaderSize = 12;
