// Text drawing through the installed renderer, and the wait-cursor hooks.
#include <cstring>

#include "platform/core/drawing.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/drawing_internal.h"

namespace {
// All three stay null until the ui layer installs them, and every caller checks before calling.
TextRendererFn g_textRenderer = nullptr;
ShowWaitCursorFn g_showWait = nullptr;
RestoreCursorFn g_restoreCursor = nullptr;

// The request for a context's current font and colours.
TextRequest MakeRequest(DcObject& dc, const char* text, int length) {
  TextRequest r;
  r.text = text;
  r.length = length;
  const LogicalFont* f = FindFont(dc.state.font);
  if (f) {
    r.font = *f;
    r.systemFont = false;
  }
  const PaletteObject* pal = FindPalette(dc.state.palette);
  r.textPixel = ColorToPixel(dc.state.textColor, pal);
  r.bkPixel = ColorToPixel(dc.state.bkColor, pal);
  r.bkMode = dc.state.bkMode;
  return r;
}

// The context's bitmap as a surface clipped like every other drawing of the context.
bool MakeSurface(DcObject& dc, PixelSurface* s) {
  BitmapObject* bm = FindBitmap(dc.state.bitmap);
  if (!bm) return false;
  DrawTarget t = ClippedTarget(dc, Rect{dc.state.origin.x, dc.state.origin.y,
                                        dc.state.origin.x + bm->width, dc.state.origin.y + bm->height});
  s->pixels = bm->pixels.data();
  s->width = bm->width;
  s->height = bm->height;
  s->stride = bm->width;
  s->clip = t.area;
  return true;
}

// A negative length means NUL-terminated text; null text counts as empty.
int TextLength(const char* text, int length) {
  if (!text) return 0;
  return length < 0 ? int(std::strlen(text)) : length;
}
}  // namespace

void SetTextRenderer(TextRendererFn renderer) { g_textRenderer = renderer; }
TextRendererFn GetTextRenderer() { return g_textRenderer; }

void SetWaitCursorHooks(ShowWaitCursorFn show, RestoreCursorFn restore) {
  g_showWait = show;
  g_restoreCursor = restore;
}
CursorHandle ShowWaitCursor() { return g_showWait ? g_showWait() : 0; }
void RestoreCursor(CursorHandle previous) {
  if (g_restoreCursor) g_restoreCursor(previous);
}

// Returns 1 once the renderer ran, whether or not any pixel landed inside the clip.
int TextOutDc(DcHandle dc, int x, int y, const char* text, int length) {
  DcObject* d = FindDc(dc);
  length = TextLength(text, length);
  if (!d || !g_textRenderer || length == 0) return 0;
  PixelSurface surface;
  if (!MakeSurface(*d, &surface)) return 0;
  TextRequest r = MakeRequest(*d, text, length);
  r.x = x - d->state.origin.x;
  r.y = y - d->state.origin.y;
  g_textRenderer(r, &surface);
  return 1;
}

// Measuring needs no bitmap: the renderer gets a null target.
TextExtent GetTextExtentDc(DcHandle dc, const char* text, int length) {
  DcObject* d = FindDc(dc);
  length = TextLength(text, length);
  if (!d || !g_textRenderer) return {};
  TextRequest r = MakeRequest(*d, text, length);
  return g_textRenderer(r, nullptr);
}

// With DT_CALCRECT nothing is drawn: right and bottom are set from left and top plus the measured
// size, and the height is returned. Otherwise the laid-out height is returned.
int DrawTextDc(DcHandle dc, const char* text, int length, Rect* rect, std::uint32_t flags) {
  DcObject* d = FindDc(dc);
  length = TextLength(text, length);
  if (!d || !rect || !g_textRenderer) return 0;
  TextRequest r = MakeRequest(*d, text, length);
  r.useBox = true;
  r.flags = flags & ~DT_CALCRECT;
  r.box = Rect{rect->left - d->state.origin.x, rect->top - d->state.origin.y,
               rect->right - d->state.origin.x, rect->bottom - d->state.origin.y};
  if (flags & DT_CALCRECT) {
    TextExtent e = g_textRenderer(r, nullptr);
    rect->right = rect->left + e.cx;
    rect->bottom = rect->top + e.cy;
    return e.cy;
  }
  PixelSurface surface;
  if (!MakeSurface(*d, &surface)) return 0;
  return g_textRenderer(r, &surface).cy;
}
