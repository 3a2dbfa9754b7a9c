#include "imaging/ui/image_display.h"

#include <algorithm>
#include <vector>

#include "imaging/display_layout.h"
#include "imaging/draw_primitives.h"
#include "imaging/packed_dib.h"
#include "imaging/zoom.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/view_options.h"
#include "shell/messages.h"
#include "shell/scroll_step.h"
#include "shell/ui/window_state.h"

Extent ImageExtent;
Zoom DisplayZoom;

namespace {
// The rectangle TrackRubberBand is dragging, and whether its frame is drawn right now.
const Rect* gTrackedRect = nullptr;
bool gTrackedFrameOn = false;

Point ScrollOrigin(WindowHandle window) {
  return Point{GetScrollPos(window, BAR_HORZ), GetScrollPos(window, BAR_VERT)};
}

bool ShowsZoomableImage(WindowHandle window) {
  return window && window == MainWindow && ImageLoaded && !ViewWindow;
}

// The size ImageExtent is drawn at in the window.
Extent DrawnExtent(WindowHandle window) {
  Zoom z = WindowZoom(window);
  return Extent{ViewFromImage(z, ImageExtent.cx), ViewFromImage(z, ImageExtent.cy)};
}

// The title of the current image, without the zoom.
std::string CurrentImageTitle() {
  // The image as it is now: a Save may have converted CurrentDib to another depth while
  // CurrentHeader keeps the format it was loaded in.
  BitmapInfoHeader h;
  if (!DibInfo(CurrentDib ? CurrentDib : CurrentHeader, &h)) return "Kavelund";
  return ImageWindowTitle(CurrentFileName, h, FormatName, CoverShown != 0);
}

// Told when a paint cannot get the memory it needs, as DrawDibFromFile tells it.
void NoPaintMemory(WindowHandle window) {
  if (IsWindowOrDescendant(window, GetFocusWindow())) {
    ReportError("No memory available!");
    ValidateWindowRect(window, nullptr);
  } else {
    Beep();
  }
}

// Draws the view rectangle `view` (view pixels; the context's origin is the scroll
// position) of the image zoomed by z, sampling `source`, whose top-left pixel is image pixel
// sourceOrigin. False when the memory for it cannot be had.
bool DrawZoomed(DcHandle dc, Zoom z, const Rect& view, BitmapHandle source, Point sourceOrigin) {
  if (view.empty()) return true;
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(source, &info)) return true;
  BitmapHandle scaled = CreateDeviceBitmap(view.width(), view.height());
  DcHandle mem = scaled ? CreateMemoryDc() : 0;
  const bool ok = scaled && mem;
  if (ok) {
    ScaleNearest(z, DeviceBitmapPixels(source), info.width, info.height, sourceOrigin, view,
                 DeviceBitmapPixels(scaled));
    SelectBitmap(mem, scaled);
    BitBltDc(dc, view.left, view.top, view.width(), view.height(), mem, 0, 0, SRCCOPY);
  }
  DeleteDc(mem);
  DeleteDeviceBitmap(scaled);
  return ok;
}

// The part of the drawn picture that a client rectangle shows, in view pixels.
Rect VisibleView(WindowHandle window, const Rect& clientArea) {
  Point o = ScrollOrigin(window);
  Extent e = DrawnExtent(window);
  return Rect{std::max(clientArea.left + o.x, 0), std::max(clientArea.top + o.y, 0),
              std::min(clientArea.right + o.x, e.cx), std::min(clientArea.bottom + o.y, e.cy)};
}

// Toggles the frame of an image rectangle in a context whose origin is the scroll position.
void InvertShownFrame(WindowHandle window, DcHandle dc, const Rect& rect) {
  Zoom z = WindowZoom(window);
  if (IsActualSize(z)) {
    InvertSelectionFrame(dc, 0, rect);
    return;
  }
  SetBkMode(dc, BackgroundMode);
  if (!rect.empty()) InvertFrameWithLabel(dc, FrameRectInView(z, rect), SelectionLabel(rect));
}
}  // namespace

Zoom WindowZoom(WindowHandle window) { return ShowsZoomableImage(window) ? DisplayZoom : Zoom{}; }

Point ImagePointAt(WindowHandle window, Point client) {
  Point o = ScrollOrigin(window);
  Zoom z = WindowZoom(window);
  return Point{ImageFromView(z, client.x + o.x), ImageFromView(z, client.y + o.y)};
}

void PaintWindowImage(WindowHandle window, DcHandle dc, const Rect& area) {
  Point o = ScrollOrigin(window);
  Zoom z = WindowZoom(window);
  if (IsActualSize(z)) {
    PaintImage(window, dc, o.x, o.y);
    return;
  }
  SetWindowOrigin(dc, o.x, o.y);
  SetBkMode(dc, BackgroundMode);
  Rect view = VisibleView(window, area);
  if (view.empty()) return;
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  bool drawn = false;
  if (DeviceBitmap && !DibToScreen) {
    drawn = DrawZoomed(dc, z, view, DeviceBitmap, Point{});
  } else {
    // The image pixels the view shows, painted at their own size as PaintImage paints the
    // window, then scaled.
    Rect source{ImageFromView(z, view.left), ImageFromView(z, view.top),
                ImageFromView(z, view.right - 1) + 1, ImageFromView(z, view.bottom - 1) + 1};
    BitmapHandle part = CreateDeviceBitmap(source.width(), source.height());
    DcHandle mem = part ? CreateMemoryDc() : 0;
    if (part && mem) {
      SelectBitmap(mem, part);
      PaintImage(window, mem, source.left, source.top);
      drawn = DrawZoomed(dc, z, view, part, Point{source.left, source.top});
    }
    DeleteDc(mem);
    DeleteDeviceBitmap(part);
  }
  SetAppCursor(previous);
  if (!drawn) NoPaintMemory(window);
}

void ShowImageRect(WindowHandle window, const Rect& r) {
  DcHandle dc = GetWindowDc(window);
  if (!dc) return;
  Point o = ScrollOrigin(window);
  SetWindowOrigin(dc, o.x, o.y);
  Zoom z = WindowZoom(window);
  if (IsActualSize(z)) {
    SelectPaletteDc(dc, CurrentPalette, false);
    RealizePaletteDc(dc);
    DcHandle mem = CreateMemoryDc();
    SelectBitmap(mem, DeviceBitmap);
    BitBltDc(dc, r.left, r.top, r.width(), r.height(), mem, r.left, r.top, SRCCOPY);
    DeleteDc(mem);
  } else {
    Rect client = GetClientRect(window);
    Rect view = VisibleView(window, client);
    view.left = std::max(view.left, ViewFromImage(z, r.left));
    view.top = std::max(view.top, ViewFromImage(z, r.top));
    view.right = std::min(view.right, ViewFromImage(z, r.right));
    view.bottom = std::min(view.bottom, ViewFromImage(z, r.bottom));
    DrawZoomed(dc, z, view, DeviceBitmap, Point{});
  }
  ReleaseWindowDc(window, dc);
}

void PaintImage(WindowHandle window, DcHandle dc, int originX, int originY) {
  SetWindowOrigin(dc, originX, originY);
  SetBkMode(dc, BackgroundMode);
  if (!ImageLoaded && !CoverShown) return;

  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  PaletteHandle oldPalette = 0;
  if (CurrentPalette) {
    oldPalette = SelectPaletteDc(dc, CurrentPalette, false);
    RealizePaletteDc(dc);
  }

  if (CoverShown && !ImageLoaded) {
    DrawBitmap(dc, 0, 0, CoverBitmap, SRCCOPY);
  } else if (DeviceBitmap && !DibToScreen) {
    DrawBitmap(dc, 0, 0, DeviceBitmap, SRCCOPY);
  } else if (CurrentDib) {
    BitmapInfoHeader h;
    DibInfo(CurrentDib, &h);
    DibBlt(dc, 0, 0, h.biWidth, h.biHeight, CurrentDib, 0, 0, SRCCOPY);
  } else if (!CurrentFileName.empty()) {
    DrawDibFromFile(window, dc, 0, 0);
  }

  if (ImageLoaded) CoverShown = 0;
  if (oldPalette) SelectPaletteDc(dc, oldPalette, false);
  SetAppCursor(previous);
}

void DrawDibFromFile(WindowHandle window, DcHandle dc, int x, int y) {
  if (!CurrentHeader) return;
  ScopedFile file(FileOpenRead(CurrentFileName));
  if (!file.ok()) return;

  // A private copy of the header and colour table: its height is changed per band.
  std::span<const std::uint8_t> headerBlock = MemLock(CurrentHeader);
  BitmapInfoHeader h = ReadInfoHeader(headerBlock);
  if (h.biSize != kInfoHeaderSize || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight <= 0)
    return;
  std::uint64_t tableEnd = std::uint64_t(kInfoHeaderSize) + PaletteSize(h);
  if (tableEnd > headerBlock.size()) return;
  std::vector<std::uint8_t> info(headerBlock.begin(), headerBlock.begin() + tableEnd);

  const std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
  const int H = h.biHeight;

  // Band size: the whole picture first, then 20 rows fewer each time down to 50 rows.
  int band = H;
  ScopedMem buffer;
  BitmapHandle bandBitmap = 0;
  DcHandle mem = 0;
  while (band >= 50 || band == H) {
    std::uint64_t bytes = stride * std::uint64_t(band);
    if (bytes <= MemLimit()) buffer.reset(MemAlloc(static_cast<std::size_t>(bytes)));
    if (buffer.get() && !DibToScreen) {
      bandBitmap = CreateDeviceBitmap(h.biWidth, band);
      mem = CreateMemoryDc();
    }
    if (buffer.get() && (DibToScreen || (bandBitmap && mem))) break;
    buffer.reset();
    DeleteDeviceBitmap(bandBitmap);
    DeleteDc(mem);
    bandBitmap = 0;
    mem = 0;
    if (band == H && band < 50) break;
    band -= 20;
  }
  if (!buffer.get()) {
    NoPaintMemory(window);
    return;
  }

  PaletteHandle oldMemPalette = 0, oldPalette = 0;
  if (CurrentPalette) {
    if (mem) oldMemPalette = SelectPaletteDc(mem, CurrentPalette, false);
    oldPalette = SelectPaletteDc(dc, CurrentPalette, false);
    RealizePaletteDc(dc);
  }

  if (FileSeek(file.get(), PixelDataOffset, 0) >= 0) {
    std::span<std::uint8_t> bits = MemLock(buffer.get());
    for (int r = H; r > 0;) {
      int n = std::min(band, r);
      std::size_t bytes = static_cast<std::size_t>(stride * std::uint64_t(n));
      if (RectVisibleDc(dc, Rect{0, r - n, h.biWidth, r})) {
        std::fill(bits.begin(), bits.begin() + bytes, 0);
        FileRead(file.get(), bits.data(), bytes);  // a short file leaves its rows blank
        std::span<const std::uint8_t> rows(bits.data(), bytes);
        if (DibToScreen) {
          if (SetDibBitsToDevice(dc, x, y, h.biWidth, H, 0, 0, H - r, n, info, rows) != n) {
            ReportError("Could not draw DIB scans to device!");
            break;
          }
        } else {
          BitmapInfoHeader bandHeader = h;
          bandHeader.biHeight = n;
          bandHeader.biSizeImage = 0;
          WriteInfoHeader(info, bandHeader);
          if (SetDibBits(bandBitmap, 0, n, info, rows) != n) {
            ReportError("Could not draw DIB scans!");
            break;
          }
          SelectBitmap(mem, bandBitmap);
          if (!BitBltDc(dc, 0, r - n, h.biWidth, n, mem, 0, 0, SRCCOPY)) {
            ReportError("Could not draw map to screen!");
            break;
          }
        }
      } else if (FileSeek(file.get(), static_cast<long long>(bytes), 1) < 0) {
        break;
      }
      r -= n;
    }
  }

  if (oldPalette) SelectPaletteDc(dc, oldPalette, false);
  if (oldMemPalette) SelectPaletteDc(mem, oldMemPalette, false);
  DeleteDc(mem);
  DeleteDeviceBitmap(bandBitmap);
}

namespace {
// Sizes the window so its client area shows ImageExtent as drawn (within the screen), then
// sets the scroll ranges; a maximised or full-screen window keeps its size. With Fit to
// Window on, the window is sized for the image at its own size, and the image then fitted.
void SizeWindowToPicture(WindowHandle window) {
  if (IsWindowMaximized(window) || IsWindowFullScreen(window)) {
    UpdateScrollRanges(window);
  } else {
    Zoom z = ZoomToFit ? Zoom{} : WindowZoom(window);
    int width = ViewFromImage(z, ImageExtent.cx), height = ViewFromImage(z, ImageExtent.cy);
    Rect outer = OuterRectForClient(window, width, height);
    Rect now = GetWindowRect(window);
    Rect screen = ScreenRect();
    int w = outer.width() + 1, h = outer.height() + 1;
    if (!screen.empty()) {
      w = std::min(w, screen.width());
      h = std::min(h, screen.height());
    }
    MoveAppWindow(window, now.left, now.top, w, h, true);
    UpdateScrollRanges(window);
  }
}

// Sizes the window for a picture of width x height and sets the title; a maximised window
// keeps its size.
void FitWindow(WindowHandle window, const std::string& title, int width, int height) {
  ImageExtent = Extent{width, height};
  SizeWindowToPicture(window);
  SetWindowTitle(window, ZoomedTitle(title, WindowZoom(window)));
  ShowAppWindow(window, SHOW_SHOW);
  InvalidateWindowRect(window, nullptr, true);
}
}  // namespace

void FitWindowToImage(WindowHandle window) {
  BitmapInfoHeader h;
  if (!DibInfo(CurrentDib ? CurrentDib : CurrentHeader, &h)) return;
  FitWindow(window, CurrentImageTitle(), h.biWidth, h.biHeight);
}

void FitWindowToCover(WindowHandle window) {
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(CoverBitmap, &info)) return;
  FitWindow(window, "Kavelund", info.width, info.height);
}

void UpdateScrollRanges(WindowHandle window) {
  static bool running = false;
  if (running) return;
  running = true;
  Rect client = GetClientRect(window);
  int cw = client.width(), ch = client.height();
  if (HasScrollBar(window, BAR_HORZ)) ch += ScrollBarWidth();
  if (HasScrollBar(window, BAR_VERT)) cw += ScrollBarWidth();
  if (ZoomToFit && ShowsZoomableImage(window)) {
    // The whole client area, without scroll bars, is the room the image is fitted into.
    Zoom fit = FitZoom(ImageExtent.cx, ImageExtent.cy, cw, ch);
    if (!SameZoom(fit, DisplayZoom)) {
      DisplayZoom = fit;
      SetWindowTitle(window, ZoomedTitle(CurrentImageTitle(), fit));
      InvalidateWindowRect(window, nullptr, true);
    }
  }
  const Extent drawn = DrawnExtent(window);
  for (int pass = 0; pass < 2; ++pass) {
    ScrollMaxima m = ScrollRangeMaxima(drawn.cx, drawn.cy, cw, ch);
    if (m.vertical < GetScrollPos(window, BAR_VERT) || m.horizontal < GetScrollPos(window, BAR_HORZ))
      InvalidateWindowRect(window, nullptr, true);
    SetScrollRange(window, BAR_VERT, 0, m.vertical, true);
    SetScrollRange(window, BAR_HORZ, 0, m.horizontal, true);
    client = GetClientRect(window);
    cw = client.width();
    ch = client.height();
  }
  running = false;
}

void ScrollImageWindow(WindowHandle window, int bar, int code, int thumbPosition) {
  Rect client = GetClientRect(window);
  int extent = bar == BAR_HORZ ? client.width() : client.height();
  int minPos = 0, maxPos = 0;
  GetScrollRange(window, bar, &minPos, &maxPos);
  int current = GetScrollPos(window, bar);
  int next = ScrolledPosition(code, extent, thumbPosition, current, minPos, maxPos);
  if (next == current) return;
  int delta = next - current;
  if (bar == BAR_HORZ) ScrollWindowContents(window, -delta, 0);
  else ScrollWindowContents(window, 0, -delta);
  SetScrollPos(window, bar, next, true);
}

void ToggleSelectionFrame(WindowHandle window, const Rect& rect) {
  DcHandle dc = GetWindowDc(window);
  Point o = ScrollOrigin(window);
  SetWindowOrigin(dc, o.x, o.y);
  InvertShownFrame(window, dc, rect);
  ReleaseWindowDc(window, dc);
}

void RedrawSelectionFrames(WindowHandle window, DcHandle dc) {
  bool selectionTracked = gTrackedRect == &Selection;
  if (!Selection.empty() && (!selectionTracked || gTrackedFrameOn))
    InvertShownFrame(window, dc, Selection);
  if (gTrackedRect && !selectionTracked && gTrackedFrameOn) InvertShownFrame(window, dc, *gTrackedRect);
}

void SetWindowZoom(WindowHandle window, Zoom zoom) {
  if (!ShowsZoomableImage(window)) return;
  Rect client = GetClientRect(window);
  const Point middle = ImagePointAt(window, Point{client.width() / 2, client.height() / 2});
  DisplayZoom = zoom;
  // The window follows the picture as a load sizes it: to the drawn picture, or with Fit to
  // Window on to the picture at its own size within the screen, which it is then fitted into.
  SizeWindowToPicture(window);
  const Zoom now = WindowZoom(window);
  client = GetClientRect(window);
  SetScrollPos(window, BAR_HORZ, ViewFromImage(now, middle.x) - client.width() / 2, true);
  SetScrollPos(window, BAR_VERT, ViewFromImage(now, middle.y) - client.height() / 2, true);
  SetWindowTitle(window, ZoomedTitle(CurrentImageTitle(), now));
  InvalidateWindowRect(window, nullptr, true);
}

void ResetZoomForNewImage() { DisplayZoom = Zoom{}; }

void TrackRubberBand(WindowHandle window, Point mouse, Rect* rect, std::uint32_t endMessage) {
  // Toggles the frame of *rect in the window's picture.
  auto toggle = [&](bool on) {
    ToggleSelectionFrame(window, *rect);
    gTrackedFrameOn = on;
  };

  SetMouseCapture(window);
  gTrackedRect = rect;
  gTrackedFrameOn = true;  // whatever frame *rect had is drawn now
  toggle(false);
  Point anchor = ImagePointAt(window, mouse);
  *rect = SpanRect(anchor, anchor);
  toggle(true);

  MouseMessage m;
  while (true) {
    if (HasPendingPaint(window)) UpdateWindow(window);
    if (!WaitMouseMessage(&m)) break;
    toggle(false);
    Rect client = GetClientRect(window);
    if (m.pos.x >= client.right) ScrollImageWindow(window, BAR_HORZ, ScrollLineDown, 0);
    else if (m.pos.x <= client.left) ScrollImageWindow(window, BAR_HORZ, ScrollLineUp, 0);
    if (m.pos.y <= client.top) ScrollImageWindow(window, BAR_VERT, ScrollLineUp, 0);
    else if (m.pos.y >= client.bottom) ScrollImageWindow(window, BAR_VERT, ScrollLineDown, 0);
    if (HasPendingPaint(window)) UpdateWindow(window);
    *rect = SpanRect(anchor, ImagePointAt(window, m.pos));
    toggle(true);
    if (m.message == endMessage) break;
  }
  ReleaseMouseCapture();
  gTrackedRect = nullptr;
  gTrackedFrameOn = false;
}
