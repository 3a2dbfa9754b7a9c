// Feeds arbitrary bytes to the GIF reader (header pass and pixel pass), checks that the
// picture describes itself, and plays the frame list it leaves to its end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "formats/gif/gif_reader.h"
#include "fuzz/fuzz_memory_limit.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  std::span<const std::uint8_t> bytes(data, size);
  StatusContinue = 1;

  MemFree(GifReadInfoBytes(bytes, 1, nullptr));
  MemHandle dib = GifReadDibBytes(0, bytes, "fuzz.gif");
  if (dib) {
    BitmapInfoHeader h;
    auto block = MemLock(dib);
    std::uint32_t colors = DibNumColors(block);
    if (!DibInfo(dib, &h) || DibBitsOffset(block) == 0 ||
        std::uint64_t(DibBitsOffset(block)) + h.biSizeImage != block.size() ||
        colors > (1u << h.biBitCount))
      __builtin_trap();
    // Every pixel indexes the colour table (checked on pictures of reasonable size).
    if (std::uint64_t(h.biWidth) * std::uint64_t(h.biHeight) > (4u << 20)) h.biHeight = 0;
    const std::uint8_t* px = block.data() + DibBitsOffset(block);
    std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
    for (std::int32_t y = 0; y < h.biHeight; ++y)
      for (std::int32_t x = 0; x < h.biWidth; ++x) {
        const std::uint8_t* row = px + stride * std::uint64_t(y);
        const unsigned v = PackedIndex(row, h.biBitCount, std::size_t(x));
        if (v >= colors) __builtin_trap();
      }
    CurrentDib = dib;
    BrushHandle bg = CreateSolidBrush(PaletteIndex(std::uint16_t(GifBackgroundIndex)));
    GifPlayWindow w;
    w.background = bg;
    for (int steps = 0; steps < 40000 && GifPlayStepOn(w, true); ++steps) {
    }
    DeleteBrush(bg);
  }
  DeleteDeviceBitmap(DeviceBitmap);
  DeleteLogPalette(CurrentPalette);
  DeviceBitmap = 0;
  CurrentPalette = 0;
  ClearImage();
  return 0;
}
