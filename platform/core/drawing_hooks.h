// Services of the drawing model that need the display layer: glyph rendering with real
// fonts and the mouse cursor. The ui layer installs them at start-up; the core library
// (kavelund-cli, core tests) runs without them.
#pragma once
#include <cstdint>

#include "platform/core/drawing.h"

// Pixels a renderer draws into: rows top-down, `stride` pixels apart, words 0xFFRRGGBB
// (see drawing.h). Only pixels inside `clip` may be changed.
struct PixelSurface {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  Rect clip;
};

// One request to draw or measure text. Positions are device pixels of the target.
struct TextRequest {
  const char* text = nullptr;
  int length = 0;
  LogicalFont font;          // the selected font's record
  bool systemFont = true;    // no font selected: the renderer's default font
  int x = 0;                 // TextOut: top-left of the text
  int y = 0;
  bool useBox = false;       // DrawText: lay the text out in `box`
  Rect box;
  std::uint32_t flags = 0;   // DT_WORDBREAK, DT_NOPREFIX (DT_CALCRECT never reaches a renderer)
  std::uint32_t textPixel = 0xFF000000u;
  std::uint32_t bkPixel = 0xFFFFFFFFu;
  int bkMode = OPAQUE_MODE;  // OPAQUE_MODE fills the text's cells with bkPixel first
};

// Draws the text into `target` (clipped to target->clip) and returns the size of the box the
// text occupies; with `target` null it only measures. For a box layout the size is the width
// and height of the laid-out lines.
using TextRendererFn = TextExtent (*)(const TextRequest& request, const PixelSurface* target);
void SetTextRenderer(TextRendererFn renderer);  // nullptr removes it
TextRendererFn GetTextRenderer();

// Wait cursor: `show` displays the wait cursor and returns the cursor it replaced;
// `restore` puts a cursor back. Without hooks both do nothing (show returns 0).
using ShowWaitCursorFn = CursorHandle (*)();
using RestoreCursorFn = void (*)(CursorHandle previous);
void SetWaitCursorHooks(ShowWaitCursorFn show, RestoreCursorFn restore);
CursorHandle ShowWaitCursor();
void RestoreCursor(CursorHandle previous);

// Shows the wait cursor for the length of a scope and puts the previous one back on every
// path.
class ScopedWaitCursor {
 public:
  ScopedWaitCursor() : previous_(ShowWaitCursor()) {}
  ~ScopedWaitCursor() { RestoreCursor(previous_); }
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
 private:
  CursorHandle previous_;
};
