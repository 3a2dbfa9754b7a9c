// The current image converted to another depth or compression, and rendered as a new
// bitmap or DIB of the whole image or the selection.
#include "imaging/convert_dib.h"

#include "formats/bmp/bmp_format.h"
#include "imaging/dib_bitmap.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

namespace {

// A new bitmap of the whole picture: a copy of DeviceBitmap, else made from CurrentDib, else
// from the file read again (which also fills CurrentDib).
BitmapHandle WholeImageBitmap() {
  if (DeviceBitmap) return CopyBitmap(DeviceBitmap);
  if (!CurrentDib && !CurrentFileName.empty()) CurrentDib = BmpReadDib(CurrentFileName);
  if (CurrentDib) return BitmapFromDib(CurrentDib, CurrentPalette);
  return 0;
}

}  // namespace

BitmapHandle RenderImageBitmap() {
  if (!ImageLoaded) return 0;
  const bool selected = !Selection.empty();
  if (DeviceBitmap && selected) return CropBitmap(DeviceBitmap, Selection);
  BitmapHandle whole = WholeImageBitmap();
  if (!whole || !selected) return whole;
  BitmapHandle part = CropBitmap(whole, Selection);
  DeleteDeviceBitmap(whole);
  return part;
}

MemHandle RenderImageDib() {
  if (!ImageLoaded) return 0;
  if (Selection.empty()) {
    if (CurrentDib) return CopyGlobalBlock(CurrentDib);
    if (DeviceBitmap) return DibFromBitmap(DeviceBitmap, BI_RGB, 0, CurrentPalette);
    return CurrentFileName.empty() ? 0 : BmpReadDib(CurrentFileName);
  }
  BitmapHandle part = RenderImageBitmap();
  if (!part) return 0;
  MemHandle dib = DibFromBitmap(part, BI_RGB, 0, CurrentPalette);
  DeleteDeviceBitmap(part);
  return dib;
}

MemHandle ConvertCurrentDib(std::uint32_t compression, std::uint16_t highWord, int bitCount) {
  if (!ImageLoaded) return 0;
  // The format the pixels in memory have: CurrentDib's own header when there is one (an
  // earlier conversion may have changed it while CurrentHeader kept the loaded format).
  BitmapInfoHeader h;
  if (!DibInfo(CurrentDib ? CurrentDib : CurrentHeader, &h)) return 0;
  const std::uint32_t wanted = compression | (std::uint32_t(highWord) << 16);
  if ((wanted != h.biCompression || bitCount != h.biBitCount) && CurrentDib && !DeviceBitmap) {
    // Without a device bitmap the picture is CurrentDib itself: converted straight from its
    // rows, the result is the same as through a bitmap made from it, without holding a
    // 4-byte-per-pixel bitmap beside the two DIBs. (With a device bitmap, that bitmap is
    // what is shown, and an earlier conversion may have reduced CurrentDib's colours.)
    DibView view;
    MemHandle converted = 0;
    if (SplitPackedDib(MemLock(CurrentDib), &view))
      converted = ConvertDib(view.info, view.bits, CurrentPalette, wanted, bitCount);
    if (!converted) return 0;
    MemFree(CurrentDib);
    CurrentDib = converted;
  } else if (wanted != h.biCompression || bitCount != h.biBitCount) {
    // Convert from the device bitmap; without one, from a whole-image bitmap made for the
    // purpose (never from a selection, and without touching DeviceBitmap).
    BitmapHandle source = DeviceBitmap;
    BitmapHandle temporary = 0;
    if (!source) source = temporary = WholeImageBitmap();
    if (!source) return 0;
    MemHandle converted = DibFromBitmap(source, wanted, bitCount, CurrentPalette);
    DeleteDeviceBitmap(temporary);
    // A failed conversion leaves the image as it was.
    if (!converted) return 0;
    MemFree(CurrentDib);
    CurrentDib = converted;
  } else if (!CurrentDib) {
    // Same format but no pixels in memory: the whole picture at the header's format.
    if (DeviceBitmap)
      CurrentDib = DibFromBitmap(DeviceBitmap, wanted, bitCount, CurrentPalette);
    else if (!CurrentFileName.empty())
      CurrentDib = BmpReadDib(CurrentFileName);
  }
  return CurrentDib;
}
