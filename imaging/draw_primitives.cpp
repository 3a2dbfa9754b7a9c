/*
 * Wraps the platform's drawing calls for device bitmaps and PackedDib blocks. The DIB routines
 * lock the block and split it into header and pixel bits before handing both to the device. The
 * bitmap routines draw through a memory context that they create and delete within the call.
 * InvertSelectionFrame makes its label with SelectionLabel and draws through InvertFrameWithLabel,
 * whose XOR drawing lets a second identical call erase the first.
 */
#include "imaging/draw_primitives.h"

#include <string>

#include "imaging/display_layout.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

int DrawBitmap(DcHandle dc, int /*x*/, int /*y*/, BitmapHandle bitmap, std::uint32_t rop) {
  BitmapInfo info;
  if (!dc || !bitmap || !GetDeviceBitmapInfo(bitmap, &info)) return 0;
  DcHandle mem = CreateMemoryDc();
  if (!mem) return 0;
  SelectBitmap(mem, bitmap);
  int result = BitBltDc(dc, 0, 0, info.width, info.height, mem, 0, 0, rop);
  DeleteDc(mem);
  return result;
}

int DibBlt(DcHandle dc, int x, int y, int width, int height, MemHandle dib, int srcX, int srcY,
           std::uint32_t rop) {
  if (!dib) {
    PatBltDc(dc, x, y, width, height, rop);
    return 1;
  }
  DibView view;
  // A block that does not split draws nothing but still returns 1, whereas StretchDibBlt returns 0
  // for such a block.
  if (!SplitPackedDib(MemLock(dib), &view)) return 1;
  BitmapInfoHeader h = ReadInfoHeader(view.info);
  // The whole pixel block holds every scan line, so all rows from 0 are given.
  SetDibBitsToDevice(dc, x, y, width, height, srcX, srcY, 0, h.biHeight, view.info, view.bits);
  return 1;
}

int StretchDibBlt(DcHandle dc, int x, int y, int width, int height, MemHandle dib, int srcX,
                  int srcY, int srcWidth, int srcHeight, std::uint32_t rop) {
  if (!dib) return PatBltDc(dc, x, y, width, height, rop);
  DibView view;
  if (!SplitPackedDib(MemLock(dib), &view)) return 0;
  return StretchDibBits(dc, x, y, width, height, srcX, srcY, srcWidth, srcHeight, view.info,
                        view.bits, rop);
}

int InterlacedBlt(DcHandle dst, int x, int top, int width, int height, DcHandle src, int srcX,
                  int /*unused*/, std::uint32_t rop) {
  struct Pass {
    int start, step;
  };
  // For height 10 from top 0, the passes copy rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
  // and 9, so each row is copied once. y is a long long so that top + height cannot overflow int.
  for (Pass p : {Pass{0, 8}, Pass{4, 8}, Pass{2, 4}, Pass{1, 2}})
    for (long long y = static_cast<long long>(top) + p.start; y < static_cast<long long>(top) + height;
         y += p.step)
      BitBltDc(dst, x, static_cast<int>(y), width, 1, src, srcX, static_cast<int>(y), rop);
  return 1;
}

void InvertSelectionFrame(DcHandle dc, int /*unused*/, const Rect& r) {
  // The mode is set before the empty check, so an empty rectangle still changes it.
  SetBkMode(dc, BackgroundMode);
  if (r.empty()) return;
  InvertFrameWithLabel(dc, r, SelectionLabel(r));
}

void InvertFrameWithLabel(DcHandle dc, const Rect& r, const std::string& label) {
  if (r.empty()) return;
  // The outline lies on the rows top and bottom - 1 and the columns left and right - 1; the
  // four edges do not overlap, so each pixel of the outline is inverted exactly once.
  PatBltDc(dc, r.left, r.top, r.width(), 1, DSTINVERT);
  // Each further edge is drawn only if it misses rows and columns already inverted, because
  // inverting a pixel twice restores it. Height 1 draws only the top row, and width 1 draws no
  // right column.
  if (r.height() > 1) PatBltDc(dc, r.left, r.bottom - 1, r.width(), 1, DSTINVERT);
  if (r.height() > 2) {
    PatBltDc(dc, r.left, r.top + 1, 1, r.height() - 2, DSTINVERT);
    if (r.width() > 1) PatBltDc(dc, r.right - 1, r.top + 1, 1, r.height() - 2, DSTINVERT);
  }

  // The label, rendered white on black into a bitmap of its own and XORed on.
  TextExtent ext = GetTextExtentDc(dc, label.c_str(), static_cast<int>(label.size()));
  if (ext.cx <= 0 || ext.cy <= 0) return;
  BitmapHandle bitmap = CreateDeviceBitmap(ext.cx, ext.cy);
  DcHandle mem = CreateMemoryDc();
  if (bitmap && mem) {
    SelectBitmap(mem, bitmap);
    SelectFont(mem, DcFont(dc));
    PatBltDc(mem, 0, 0, ext.cx, ext.cy, BLACKNESS);
    SetBkMode(mem, OPAQUE_MODE);
    SetBkColor(mem, RgbColor(0, 0, 0));
    SetTextColor(mem, RgbColor(255, 255, 255));
    TextOutDc(mem, 0, 0, label.c_str(), static_cast<int>(label.size()));
    // The label is centred: left 10, right 50 and a 20-wide label give x = 20, so it covers 20 to
    // 40 around the middle at 30.
    long long x = (static_cast<long long>(r.right) + r.left - ext.cx) / 2;
    long long y = (static_cast<long long>(r.bottom) + r.top - ext.cy) / 2;
    BitBltDc(dc, static_cast<int>(x), static_cast<int>(y), ext.cx, ext.cy, mem, 0, 0, SRCINVERT);
  }
  DeleteDc(mem);
  DeleteDeviceBitmap(bitmap);
}
