#include "formats/gif/gif_play.h"

#include <cstring>

#include "formats/gif/gif_format.h"
#include "formats/gif/gif_frames.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

std::uint16_t DefaultFrameDelay = 100;

namespace {

void Show(const GifPlayWindow& w, const Rect& r) {
  if (w.showRect && !r.empty()) w.showRect(w.context, r);
}

// Shows a frame's rectangle: row by row in the 8/8/4/2 pass order when the first picture was
// interlaced, else at once.
void ShowFrameRect(const GifPlayWindow& w, const Rect& r, bool interlaced) {
  if (!interlaced) {
    Show(w, r);
    return;
  }
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = r.top + kStart[p]; y < r.bottom; y += kStep[p]) Show(w, Rect{r.left, y, r.right, y + 1});
}

Rect FrameRect(const GifFrame& f) { return Rect{f.left, f.top, f.left + f.width, f.top + f.height}; }

// Copies rectangle `r` of DeviceBitmap into a new bitmap that becomes the saved area.
void SaveArea(GifFrameListHeader& info, const Rect& r) {
  DeleteDeviceBitmap(info.savedArea);
  info.savedArea = r.empty() ? 0 : CropBitmap(DeviceBitmap, Rect{r.left, r.top, r.right - 1, r.bottom - 1});
}

// Copies a bitmap into DeviceBitmap with its top-left at (x, y).
void BlitInto(BitmapHandle source, int x, int y, int width, int height) {
  DcHandle dst = CreateMemoryDc(), src = CreateMemoryDc();
  SelectBitmap(dst, DeviceBitmap);
  SelectBitmap(src, source);
  BitBltDc(dst, x, y, width, height, src, 0, 0, SRCCOPY);
  DeleteDc(src);
  DeleteDc(dst);
}

void ReplaceCurrentPalette(PaletteHandle from) {
  PaletteHandle copy = CopyPalette(from);
  if (!copy) return;
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = copy;
}

void Dispose(const GifPlayWindow& w, GifFrameListHeader& info, const GifFrame& f, bool interlaced) {
  Rect r = FrameRect(f);
  if (f.disposal == kGifDisposalBackground) {
    DcHandle dc = CreateMemoryDc();
    SelectBitmap(dc, DeviceBitmap);
    SelectPaletteDc(dc, CurrentPalette, false);
    SelectBrush(dc, w.background);
    PatBltDc(dc, r.left, r.top, r.width(), r.height(), PATCOPY);
    DeleteDc(dc);
    ShowFrameRect(w, r, interlaced);
  } else if (f.disposal == kGifDisposalPrevious && info.savedArea) {
    BlitInto(info.savedArea, r.left, r.top, r.width(), r.height());
    Show(w, r);
    DeleteDeviceBitmap(info.savedArea);
    info.savedArea = 0;
  }
}

void DrawImageFrame(const GifPlayWindow& w, GifFrameListHeader& info, const GifFrame& f, bool interlaced) {
  Rect r = FrameRect(f);
  if (f.disposal == kGifDisposalPrevious) SaveArea(info, r);
  if (f.palette) ReplaceCurrentPalette(f.palette);
  if (f.content) BlitInto(f.content, f.left, f.top, f.width, f.height);
  ShowFrameRect(w, r, interlaced);
}

// Draws a text overlay with a fixed-pitch font of the character cell's size, wrapping at
// words inside the text grid. The frame's size becomes that of the text as laid out.
void DrawTextFrame(const GifPlayWindow& w, GifFrameListHeader& info, GifFrame& f, int index) {
  auto block = MemLock(f.content);
  if (block.empty()) return;
  const char* text = reinterpret_cast<const char*>(block.data());
  int length = int(strnlen(text, block.size()));

  LogicalFont lf;
  lf.height = f.cellHeight;
  lf.width = f.cellWidth;
  lf.charSet = 0xFF;
  lf.pitchAndFamily = 0x31;
  FontHandle font = CreateFontObject(lf);
  DcHandle dc = CreateMemoryDc();
  SelectPaletteDc(dc, CurrentPalette, false);
  RealizePaletteDc(dc);
  SelectFont(dc, font);
  SetBkColor(dc, PaletteIndex(f.textBackground));
  SetTextColor(dc, PaletteIndex(f.textColor));
  SetBkMode(dc, f.transparent ? TRANSPARENT_MODE : OPAQUE_MODE);

  Rect r = FrameRect(f);
  DrawTextDc(dc, text, length, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  f.width = std::uint16_t(r.width() > 0 ? r.width() : 0);
  f.height = std::uint16_t(r.height() > 0 ? r.height() : 0);
  GifSetFrame(GifFrameList, index, f);
  if (f.disposal == kGifDisposalPrevious) SaveArea(info, r);

  SelectBitmap(dc, DeviceBitmap);
  DrawTextDc(dc, text, length, &r, DT_WORDBREAK | DT_NOPREFIX);
  DeleteDc(dc);
  DeleteFontObject(font);
  Show(w, r);
}

int CanvasBitCount() {
  BitmapInfoHeader h;
  if (DibInfo(CurrentDib, &h) || DibInfo(CurrentHeader, &h)) return h.biBitCount;
  return 8;
}

}  // namespace

int GifPlayStepOn(const GifPlayWindow& w, bool erase) {
  if (!GifFrameList) return 0;
  GifFrameListHeader info = GifFrameListInfo(GifFrameList);
  if (info.count <= 0 || info.current >= info.count) return 0;
  const bool interlaced = GifFrameAt(GifFrameList, 0).interlaced != 0;

  if (info.current < 0) {
    info.current = 0;
    GifFrame f0 = GifFrameAt(GifFrameList, 0);
    if (f0.kind == kGifFrameImage) {
      BitmapHandle copy = CopyBitmap(f0.content);
      if (copy) {
        DeleteDeviceBitmap(DeviceBitmap);
        DeviceBitmap = copy;
      }
      if (f0.palette) ReplaceCurrentPalette(f0.palette);
    }
    // Without a picture to draw into (frame 0 could not be kept), start from the image.
    if (!DeviceBitmap) DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    if (w.repaint) w.repaint(w.context, erase);
  }

  GifFrame cur = GifFrameAt(GifFrameList, info.current);
  if (cur.delay != 0 && w.killTimer) w.killTimer(w.context);
  Dispose(w, info, cur, interlaced);

  if (info.current == info.count - 1) {
    // The picture on screen becomes the current image, at the depth of the canvas.
    // When that fails the image read from the file stays the current image.
    MemHandle dib = DibFromBitmap(DeviceBitmap, 0, CanvasBitCount(), CurrentPalette);
    if (dib) {
      if (CurrentDib != CurrentHeader) MemFree(CurrentDib);
      CurrentDib = dib;
    }
    info.current = info.count;
    GifSetFrameListInfo(GifFrameList, info);
    return dib ? 1 : 0;
  }

  for (;;) {
    ++info.current;
    if (info.current >= info.count) {
      info.current = std::int16_t(info.count - 1);
      GifSetFrameListInfo(GifFrameList, info);
      if (w.postTick) w.postTick(w.context);
      return 1;
    }
    GifFrame f = GifFrameAt(GifFrameList, info.current);
    if (f.kind == kGifFrameText) DrawTextFrame(w, info, f, info.current);
    else DrawImageFrame(w, info, f, interlaced);
    GifSetFrameListInfo(GifFrameList, info);
    if (SingleStepPlay) return 1;
    // A frame that waits for the user and has no delay stops here until a click or key.
    if (f.delay == 0 && f.userInput) return 1;
    if (f.delay == 0) continue;
    unsigned ms = f.delay < 0 ? DefaultFrameDelay : unsigned(f.delay);
    if (w.setTimer) w.setTimer(w.context, ms);
    return 1;
  }
}

bool GifPlayWantsInput() {
  if (!GifFrameList) return false;
  GifFrameListHeader info = GifFrameListInfo(GifFrameList);
  if (SingleStepPlay) return true;
  return info.current >= 0 && info.current < info.count &&
         GifFrameAt(GifFrameList, info.current).userInput != 0;
}

void GifPlayRestart() {
  if (!GifFrameList) return;
  GifFrameListHeader info = GifFrameListInfo(GifFrameList);
  info.current = -1;
  GifSetFrameListInfo(GifFrameList, info);
}

bool GifPlayActive() {
  if (!GifFrameList) return false;
  GifFrameListHeader info = GifFrameListInfo(GifFrameList);
  return info.current < info.count;
}
