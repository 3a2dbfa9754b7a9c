// Edits of the current image through its device bitmap, and the undo step they share.
#include "imaging/image_edits.h"

#include <algorithm>

#include "imaging/dib_bitmap.h"
#include "imaging/draw_primitives.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

namespace {
// A memory context drawing into `bitmap` with CurrentPalette selected; deleted with the scope.
class BitmapContext {
 public:
  explicit BitmapContext(BitmapHandle bitmap) : dc_(CreateMemoryDc()) {
    SelectBitmap(dc_, bitmap);
    if (CurrentPalette) SelectPaletteDc(dc_, CurrentPalette, true);
    SetStretchMode(dc_, COLORONCOLOR);
  }
  ~BitmapContext() { DeleteDc(dc_); }
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;
  DcHandle get() const { return dc_; }

 private:
  DcHandle dc_;
};

int DibHeight(MemHandle dib) {
  BitmapInfoHeader h;
  return DibInfo(dib, &h) ? h.biHeight : 0;
}

// Replaces the handle's block, freeing the old one.
void ReplaceBlock(MemHandle* holder, MemHandle block) {
  if (*holder != block) MemFree(*holder);
  *holder = block;
}

void ReplaceHeaderFrom(MemHandle dib) {
  MemHandle header = CopyDibHeader(dib);
  if (!header) return;  // the old header still describes the size well enough to paint
  if (CurrentHeader != CurrentDib && CurrentHeader != UndoDib) MemFree(CurrentHeader);
  CurrentHeader = header;
}
}  // namespace

BitmapHandle EditableImageBitmap() {
  if (DeviceBitmap) return CopyBitmap(DeviceBitmap);
  return CurrentDib ? BitmapFromDib(CurrentDib, CurrentPalette) : 0;
}

int FillRectInBitmap(BitmapHandle bitmap, const Rect& r, BrushHandle brush) {
  BitmapContext dc(bitmap);
  if (brush) SelectBrush(dc.get(), brush);
  return PatBltDc(dc.get(), r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, PATCOPY);
}

int PasteDibIntoBitmap(BitmapHandle bitmap, MemHandle dib, Point topLeft) {
  BitmapInfoHeader h;
  if (!DibInfo(dib, &h)) return 0;
  BitmapContext dc(bitmap);
  return StretchDibBlt(dc.get(), topLeft.x, topLeft.y, h.biWidth, h.biHeight, dib, 0, 0,
                       h.biWidth, h.biHeight, SRCCOPY) != 0;
}

int StretchDibIntoBitmap(BitmapHandle bitmap, MemHandle dib, const Rect& from, const Rect& to) {
  const int height = DibHeight(dib);
  if (!height) return 0;
  BitmapContext dc(bitmap);
  // DIB rows count from the bottom: the selection's bottom row is DIB row height - 1 - bottom,
  // and the rectangle runs up from there to its top row.
  const int fromHeight = from.bottom - from.top + 1;
  return StretchDibBlt(dc.get(), to.left, to.top, to.right - to.left + 1, to.bottom - to.top + 1,
                       dib, from.left, height - 1 - from.bottom, from.right - from.left + 1,
                       fromHeight, SRCCOPY) != 0;
}

BitmapHandle ResizeBitmap(BitmapHandle source, int width, int height, bool mirrorX, bool mirrorY,
                          BrushHandle brush) {
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(source, &info)) return 0;
  BitmapHandle target = CreateDeviceBitmap(width, height);
  if (!target) return 0;
  BitmapContext src(source), dst(target);
  if (brush) {
    SelectBrush(dst.get(), brush);
    PatBltDc(dst.get(), 0, 0, width, height, PATCOPY);
  }
  int sx = 0, sy = 0, sw = info.width, sh = info.height;
  if (mirrorX) {
    sx = info.width - 1;
    sw = -info.width;
  }
  if (mirrorY) {
    sy = info.height - 1;
    sh = -info.height;
  }
  StretchBltDc(dst.get(), 0, 0, width, height, src.get(), sx, sy, sw, sh, SRCCOPY);
  return target;
}

int CommitBitmapEdit(BitmapHandle edited, const Rect& clientRect, bool remakeHeader) {
  MemHandle dib = DibFromBitmap(edited, BI_RGB, 0, CurrentPalette);
  if (!dib) {
    DeleteDeviceBitmap(edited);
    return 0;
  }
  if (DeviceBitmap != edited) DeleteDeviceBitmap(DeviceBitmap);
  DeviceBitmap = edited;
  ReplaceBlock(&UndoDib, CurrentDib);
  CurrentDib = dib;
  ImageModified = 1;
  UndoWindowRect = clientRect;
  if (remakeHeader) ReplaceHeaderFrom(CurrentDib);
  return 1;
}

int CommitDibEdit(MemHandle dib, const Rect& clientRect, bool deviceBitmap) {
  ReplaceBlock(&UndoDib, CurrentDib);
  CurrentDib = dib;
  ImageModified = 1;
  UndoWindowRect = clientRect;
  ReplaceHeaderFrom(CurrentDib);
  // The old device bitmap shows the old picture: it must not outlive the edit, or later
  // copies and crops would be taken from it.
  DeleteDeviceBitmap(DeviceBitmap);
  DeviceBitmap = 0;
  if (!deviceBitmap) return 1;
  DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  return DeviceBitmap ? 1 : 2;
}

std::uint32_t ResizedLength(std::uint32_t length, std::uint32_t percent) {
  return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(length) * percent / 100, UINT32_MAX));
}

std::uint32_t PercentForLength(std::uint32_t pixels, std::uint32_t length) {
  if (length == 0) return 0;
  return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(pixels) * 100 / length, UINT32_MAX));
}

int UndoLastEdit() {
  if (!UndoDib) return 0;
  MemFree(CurrentDib);
  CurrentDib = UndoDib;
  UndoDib = 0;
  if (DeviceBitmap) {
    DeleteDeviceBitmap(DeviceBitmap);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  }
  ReplaceHeaderFrom(CurrentDib);
  return 1;
}
