// Header pass of the GIF reader.
//
// The file begins with
//   offset 0   6 bytes  signature "GIF87a" / "GIF89a" (only "GIF8" is tested)
//          6   u16      logical screen width          (little-endian)
//          8   u16      logical screen height
//         10   u8       flags: bit 7 global colour table follows, bits 0-2 its size code s
//                       (2 << s entries)
//         11   u8       background colour index
//         12   u8       pixel aspect ratio (ignored)
//         13   3 x n    global colour table: red, green, blue per entry
// followed by blocks: "!" extensions (label, sub-blocks ended by a zero length), ","
// image descriptors and the ";" trailer. An image descriptor is
//   ","  u16 left, u16 top, u16 width, u16 height, u8 flags (bit 7 local colour table of
//        2 << (flags & 7) entries follows, bit 6 interlaced)
#include <cstring>
#include <vector>

#include "formats/gif/gif_format.h"
#include "formats/gif/gif_reader.h"
#include "formats/gif/gif_read_internal.h"
#include "formats/gif/gif_source.h"
#include "platform/core/byte_order.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

int GifBackgroundIndex = 0;
void (*GifBackgroundChanged)(int index) = nullptr;

namespace {

// Bits per pixel of a canvas with n colours.
int CanvasBitCount(int n) { return n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 24; }

}  // namespace

MemHandle GifParseHeader(std::span<const std::uint8_t> bytes, int log, GifScreen* screen) {
  GifSource src{bytes};
  std::uint8_t sig[kGifSignatureSize];
  if (!src.Read(sig, kGifSignatureSize) || std::memcmp(sig, kGif87a, kGifSignatureCheckSize) != 0) return 0;
  std::uint8_t lsd[kGifScreenDescriptorSize];
  if (!src.Read(lsd, kGifScreenDescriptorSize)) return 0;
  GifScreen s;
  std::memcpy(s.signature, sig, kGifSignatureSize);
  s.signature[kGifSignatureSize] = '\0';
  s.width = GetU16LE(lsd);
  s.height = GetU16LE(lsd + 2);
  s.flags = lsd[4];
  s.background = lsd[5];

  int n = 2;
  bool haveTable = false;
  const std::uint8_t* table = nullptr;
  if (s.flags & kGifColourTableFlag) {
    n = GifTableEntries(s.flags);
    haveTable = true;
    table = bytes.data() + src.pos;
    if (src.bytes.size() - src.pos < std::size_t(n) * kGifRgbBytes) return 0;
    src.Skip(std::size_t(n) * kGifRgbBytes);
  }
  if (log) TechInfoPrintf("Number of colors = %d\r\n", n);
  s.dataOffset = src.pos;

  // Skip extensions up to the first image descriptor. Every read advances through the file,
  // and one that runs out of data ends the search.
  GifSource scan{bytes, src.pos};
  for (;;) {
    std::uint8_t intro = scan.ReadByte();
    if (scan.exhausted) break;
    if (intro != kGifExtensionIntroducer) {
      if (intro == kGifImageSeparator) scan.pos -= 1;
      break;
    }
    scan.ReadByte();  // label
    scan.SkipSubBlocks();
    if (scan.exhausted) break;
  }
  // The separator and the descriptor.
  std::uint8_t desc[1 + kGifImageDescriptorSize];
  if (scan.exhausted || !scan.Read(desc, sizeof desc) || desc[0] != kGifImageSeparator) {
    if (log) TechInfoPrintf("Image descriptor not found\r\n ");
    return 0;
  }
  const int imageFlags = desc[kGifImageDescriptorSize];
  if ((imageFlags & kGifColourTableFlag) && !haveTable) {
    n = GifTableEntries(imageFlags);
    haveTable = true;
    if (scan.bytes.size() - scan.pos < std::size_t(n) * kGifRgbBytes) return 0;
    table = bytes.data() + scan.pos;
  }

  const NewDibHeaderResult made = NewDibHeader(std::uint32_t(s.width), std::uint32_t(s.height), CanvasBitCount(n),
                                               std::uint32_t(n), std::uint32_t(n));
  if (made.fault == DibHeaderFault::kNoMemory && DisplayWarnings) ReportError("Create bit map failed");
  if (!made.header) return 0;
  const auto colors = DibColourTable(MemLock(made.header));
  if (n == 2 && !haveTable) SetBlackAndWhiteEntries(colors);
  if (haveTable) {
    for (int i = 0; i < n; ++i) {
      const std::uint8_t* rgb = table + std::size_t(i) * kGifRgbBytes;
      SetColourEntry(colors, std::size_t(i), rgb[0], rgb[1], rgb[2]);
    }
  }
  s.colorCount = n;
  GifBackgroundIndex = s.background < n ? s.background : 0;
  if (GifBackgroundChanged) GifBackgroundChanged(s.background);
  SetFormatName(s.signature);
  if (screen) *screen = s;
  return made.header;
}

MemHandle GifReadInfoBytes(std::span<const std::uint8_t> bytes, int log, std::size_t* endOffset) {
  GifScreen s;
  MemHandle header = GifParseHeader(bytes, log, &s);
  if (header && endOffset) *endOffset = s.dataOffset;
  return header;
}

bool GifReadFileBytes(FileHandle file, std::vector<std::uint8_t>& out) {
  long long length = FileLength(file);
  if (length < 0 || FileSeek(file, 0, 0) != 0) return false;
  out.resize(std::size_t(length));
  return length == 0 || FileRead(file, out.data(), out.size()) == length;
}

MemHandle GifReadInfo(FileHandle file, int log) {
  std::vector<std::uint8_t> bytes;
  if (!GifReadFileBytes(file, bytes)) return 0;
  std::size_t end = 0;
  MemHandle header = GifReadInfoBytes(bytes, log, &end);
  if (header) FileSeek(file, static_cast<long long>(end), 0);
  return header;
}
