// The software drawing model: device bitmaps, logical palettes, brushes, fonts, drawing
// contexts and the blits between them. No display is involved; a window's picture is a
// device bitmap that the ui layer paints to the screen.
//
// Objects are named by handles (platform/core/handles.h). All kinds share one numbering, so
// a handle of one kind passed where another is expected is simply "unknown": every call
// accepts 0 and unknown handles and then does nothing and returns 0 (or an empty result).
// Deleting an object that a context still has selected is allowed; that context then draws
// nothing until another object is selected. The model is single-threaded, like the program.
//
// Device bitmaps
//   The display is a true-colour device: a device bitmap reports 1 plane and 24 bits per
//   pixel. Its pixels are 32-bit words 0xFFRRGGBB (the top byte is always 0xFF), rows
//   top-down, stride = width * 4 bytes, so a QImage in Format_RGB32 can wrap the storage
//   without copying. Every drawing call keeps the top byte at 0xFF; code that writes pixels
//   itself through DeviceBitmapPixels must do the same (use PixelFromRgb).
//
// Colours
//   A ColorRef names a colour for brushes, text and background:
//     0x00RRGGBB  plain colour (RgbColor)
//     0x01000000 | index   entry `index` of the palette selected in the context (PaletteIndex)
//     0x02RRGGBB  palette-relative colour (PaletteRgb); on this true-colour device it is the
//                 plain colour RRGGBB.
//   A palette index beyond the selected palette's entries gives entry 0.
//
// Coordinates
//   Each context has a window origin: a logical point (x, y) is drawn at device pixel
//   (x - originX, y - originY) of the selected bitmap. Rectangles have exclusive right and
//   bottom edges. Drawing is clipped to the bitmap and to the context's clip rectangle.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// ---- Colours ----------------------------------------------------------------------------
using ColorRef = std::uint32_t;

constexpr ColorRef RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (ColorRef(r) << 16) | (ColorRef(g) << 8) | ColorRef(b);
}
constexpr ColorRef PaletteRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0x02000000u | RgbColor(r, g, b);
}
constexpr ColorRef PaletteIndex(std::uint16_t index) { return 0x01000000u | index; }
constexpr std::uint8_t ColorRed(ColorRef c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t ColorGreen(ColorRef c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t ColorBlue(ColorRef c) { return std::uint8_t(c); }

// A device pixel word from red, green and blue.
constexpr std::uint32_t PixelFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// ---- Device bitmaps -------------------------------------------------------------------
struct BitmapInfo {
  int width = 0;
  int height = 0;
  int planes = 1;
  int bitsPixel = 24;
};

// A new width x height bitmap filled with white; 0 when a side is not positive or the
// pixels would exceed MemLimit().
BitmapHandle CreateDeviceBitmap(int width, int height);
// Deletes a bitmap; returns 1, or 0 for 0 / unknown handles.
int DeleteDeviceBitmap(BitmapHandle bitmap);
// Size, planes (1) and bits per pixel (24); 0 (record untouched) for an unknown handle.
int GetDeviceBitmapInfo(BitmapHandle bitmap, BitmapInfo* info);
// The pixels, width * height words, rows top-down. Valid until the bitmap is deleted or
// resized. Empty for an unknown handle.
std::span<std::uint32_t> DeviceBitmapPixels(BitmapHandle bitmap);
// Changes the size keeping the handle: the old pixels stay at the top-left, new area white.
// Previously obtained pixel spans become invalid. Returns 1, or 0 (bitmap unchanged).
int ResizeDeviceBitmap(BitmapHandle bitmap, int width, int height);

// ---- Logical palettes -------------------------------------------------------------------
// Entry flags (the fourth byte of an entry).
constexpr std::uint8_t PC_RESERVED = 0x01;
constexpr std::uint8_t PC_EXPLICIT = 0x02;
constexpr std::uint8_t PC_NOCOLLAPSE = 0x04;

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t flags = 0;
};

// A palette from a logical-palette block:
//   offset 0  u16 version (0x300)   offset 2  u16 entry count n
//   offset 4  n entries of 4 bytes: red, green, blue, flags
// Returns 0 when the block is shorter than 4 + 4n bytes, the version is not 0x300, or n is
// not 1 to 1024.
PaletteHandle CreateLogPalette(std::span<const std::uint8_t> block);
// The same from entries already in memory (1 to 1024 of them).
PaletteHandle CreatePaletteFromEntries(std::span<const PaletteEntry> entries);
// Deletes a palette; the default palette is never deleted (returns 1 and does nothing).
int DeleteLogPalette(PaletteHandle palette);
// Number of entries, 0 for an unknown handle.
int PaletteEntryCount(PaletteHandle palette);
// Copies entries start .. start+count-1 (clipped to the palette) into out; returns how many.
int GetPaletteEntries(PaletteHandle palette, int start, std::span<PaletteEntry> out);
// Replaces entries from start on (clipped to the palette); returns how many were set.
// The default palette cannot be changed (returns 0).
int SetPaletteEntries(PaletteHandle palette, int start, std::span<const PaletteEntry> entries);
// Same as SetPaletteEntries but only entries whose current flags include PC_RESERVED change;
// returns how many changed.
int AnimatePalette(PaletteHandle palette, int start, std::span<const PaletteEntry> entries);
// The index of the entry nearest to the colour (smallest squared RGB distance, the lowest
// index on ties); 0 for an unknown handle.
int NearestPaletteIndex(PaletteHandle palette, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The stock default palette: the 20 static colours of the display, in this order:
//   0 black, 1 (128,0,0), 2 (0,128,0), 3 (128,128,0), 4 (0,0,128), 5 (128,0,128),
//   6 (0,128,128), 7 (192,192,192), 8 (192,220,192), 9 (166,202,240),
//   10 (255,251,240), 11 (160,160,164), 12 (128,128,128), 13 (255,0,0), 14 (0,255,0),
//   15 (255,255,0), 16 (0,0,255), 17 (255,0,255), 18 (0,255,255), 19 white.
// Every new context has it selected.
PaletteHandle DefaultPalette();

// ---- Brushes ---------------------------------------------------------------------------
// A solid brush of a colour (palette-index colours resolve in the context that draws).
BrushHandle CreateSolidBrush(ColorRef color);
// A brush tiled from the top-left 8 x 8 pixels of a bitmap (a smaller bitmap repeats);
// the pattern is copied, so the bitmap may be deleted afterwards. 0 for an unknown bitmap.
BrushHandle CreatePatternBrush(BitmapHandle bitmap);
// Deletes a brush; stock brushes are never deleted (returns 1 and does nothing).
int DeleteBrush(BrushHandle brush);
// The colour a solid brush was made with; 0 for pattern brushes and unknown handles.
ColorRef SolidBrushColor(BrushHandle brush);
enum class StockBrush { White, Black, Gray, Null };
// Stock brushes (the Null brush paints nothing). A new context has the White brush.
BrushHandle GetStockBrush(StockBrush which);

// ---- Fonts -----------------------------------------------------------------------------
// What a font asks for; the text renderer (drawing_hooks.h) turns it into real glyphs.
struct LogicalFont {
  int height = 0;         // character cell height in pixels; 0 = renderer's default
  int width = 0;          // average character width; 0 = from the height
  int weight = 0;         // 0 = normal, 700 = bold
  std::uint8_t italic = 0;
  std::uint8_t charSet = 0;         // 0 ANSI, 0xFF OEM
  std::uint8_t pitchAndFamily = 0;  // low bits 1 = fixed pitch; 0x30 = modern family
  char faceName[32] = {};
};
FontHandle CreateFontObject(const LogicalFont& font);
int DeleteFontObject(FontHandle font);
// The record a font was made from; 0 (record untouched) for an unknown handle or the
// system font (handle 0 selected in a context means the system font).
int GetFontObject(FontHandle font, LogicalFont* out);

// Deletes a bitmap, palette, brush, font or context, whatever the handle names.
int DeleteDrawingObject(std::uint32_t handle);

// ---- Drawing contexts -----------------------------------------------------------------
// A memory context with no bitmap selected (it draws nothing until one is), the default
// palette, the white brush, the system font, origin (0, 0), opaque white background,
// black text, no clip rectangle.
DcHandle CreateMemoryDc();
// A context that always draws into the given bitmap (the window's own pixel buffer);
// SelectBitmap on it fails and returns 0. Otherwise like a memory context.
DcHandle CreateBitmapDc(BitmapHandle target);
int DeleteDc(DcHandle dc);

// Selections: each returns the previously selected object (0 on failure). The selected
// objects stay owned by the caller. SelectBitmap into a context that has no bitmap returns
// the new bitmap itself (so 0 still means failure); selecting bitmap 0 deselects.
BitmapHandle SelectBitmap(DcHandle dc, BitmapHandle bitmap);
BrushHandle SelectBrush(DcHandle dc, BrushHandle brush);
FontHandle SelectFont(DcHandle dc, FontHandle font);
// `background` is accepted for the callers' sake and has no effect on a true-colour device.
// Selecting 0 selects the default palette.
PaletteHandle SelectPaletteDc(DcHandle dc, PaletteHandle palette, bool background);
// Maps the selected palette to the display. The display is true colour, so no system
// palette entries ever change: the result is always 0 (and the callers' UpdateColors
// branches never run).
int RealizePaletteDc(DcHandle dc);
BitmapHandle DcBitmap(DcHandle dc);
BrushHandle DcBrush(DcHandle dc);
FontHandle DcFont(DcHandle dc);
PaletteHandle DcPalette(DcHandle dc);

// Window origin; the Set calls return the previous origin.
Point SetWindowOrigin(DcHandle dc, int x, int y);
Point GetWindowOrigin(DcHandle dc);
// Background mode and colour (used by text drawing), text colour; each Set returns the old.
constexpr int TRANSPARENT_MODE = 1;
constexpr int OPAQUE_MODE = 2;
int SetBkMode(DcHandle dc, int mode);
int GetBkMode(DcHandle dc);
ColorRef SetBkColor(DcHandle dc, ColorRef color);
ColorRef GetBkColor(DcHandle dc);
ColorRef SetTextColor(DcHandle dc, ColorRef color);
ColorRef GetTextColor(DcHandle dc);
// Stretch mode: recorded and returned; every stretch copies the nearest source pixel
// (COLORONCOLOR) whatever the mode.
constexpr int COLORONCOLOR = 3;
int SetStretchMode(DcHandle dc, int mode);
// Clip rectangle in device pixels (e.g. the region a paint must update); an empty rectangle
// removes the clip. RectVisibleDc tells whether any part of a logical rectangle would be
// drawn (inside the bitmap and the clip).
void SetDcClipRect(DcHandle dc, Rect deviceRect);
int RectVisibleDc(DcHandle dc, Rect logicalRect);

// Saves origin, modes, colours, clip and all selections; RestoreDcState(dc, id) goes back to
// the state saved as id (and drops later saves). id -1 restores the latest. Returns the new
// save id (>= 1) / 1 on success, 0 on failure.
int SaveDcState(DcHandle dc);
int RestoreDcState(DcHandle dc, int id);

// Converts a ColorRef to a device pixel as the context would draw it (palette indices look
// up the context's selected palette).
std::uint32_t ResolveColor(DcHandle dc, ColorRef color);

// ---- Raster operations and blits --------------------------------------------------------
// Ternary raster operations: the result bit for each (pattern, source, destination) bit
// triple is bit (P*4 + S*2 + D) of the code's third byte. Any such code works; these are the
// ones the program uses.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;    // S
constexpr std::uint32_t SRCPAINT = 0x00EE0086;   // S | D
constexpr std::uint32_t SRCAND = 0x008800C6;     // S & D
constexpr std::uint32_t SRCINVERT = 0x00660046;  // S ^ D
constexpr std::uint32_t NOTSRCCOPY = 0x00330008; // ~S
constexpr std::uint32_t PATCOPY = 0x00F00021;    // P
constexpr std::uint32_t PATINVERT = 0x005A0049;  // P ^ D
constexpr std::uint32_t DSTINVERT = 0x00550009;  // ~D
constexpr std::uint32_t BLACKNESS = 0x00000042;  // 0
constexpr std::uint32_t WHITENESS = 0x00FF0062;  // 1

// Copies a width x height block from (srcX, srcY) of src to (x, y) of dst combining with the
// raster operation and dst's brush. Source pixels outside the source bitmap are not drawn.
// src and dst may be the same context (overlap is handled). Operations that take no
// source ignore src. Returns 1, or 0 when dst has no bitmap, or a source is needed and src
// has none.
int BitBltDc(DcHandle dst, int x, int y, int width, int height, DcHandle src, int srcX,
             int srcY, std::uint32_t rop);
// Copies the source rectangle scaled to the target rectangle, each target pixel taking the
// source pixel under its centre (rows and columns repeated or dropped, never blended).
// A negative width or height, on either side, runs from the given coordinate (its first
// pixel) towards smaller coordinates, so opposite signs mirror: the source rectangle
// (w - 1, 0, -w, h) copied to (0, 0, w, h) is the picture exactly reversed left to right.
// Returns 1 or 0 as BitBltDc.
int StretchBltDc(DcHandle dst, int x, int y, int width, int height, DcHandle src, int srcX,
                 int srcY, int srcWidth, int srcHeight, std::uint32_t rop);
// Fills a rectangle with the brush under the raster operation. A negative width or height
// extends left / up from (x, y) (the rectangle (x+width, y) .. (x, y+height)).
int PatBltDc(DcHandle dc, int x, int y, int width, int height, std::uint32_t rop);
// Fills a logical rectangle (exclusive right/bottom) with a brush (PATCOPY).
int FillRectDc(DcHandle dc, const Rect& rect, BrushHandle brush);
// The pixel at a logical point, as 0x00RRGGBB, or 0xFFFFFFFF outside the bitmap.
std::uint32_t GetPixelDc(DcHandle dc, int x, int y);
int SetPixelDc(DcHandle dc, int x, int y, ColorRef color);

// ---- Text --------------------------------------------------------------------------------
// Text is drawn by the renderer the ui layer installs (drawing_hooks.h), with the selected
// font, the text colour and, in OPAQUE_MODE, the background colour behind the glyphs. With no
// renderer nothing is drawn and the calls return 0 / a 0 extent.
struct TextExtent {
  int cx = 0;
  int cy = 0;
};
// Draws text with its top-left at logical (x, y). Returns 1 when drawn, 0 otherwise.
int TextOutDc(DcHandle dc, int x, int y, const char* text, int length);
TextExtent GetTextExtentDc(DcHandle dc, const char* text, int length);
// Draws text into a rectangle (left/top first line, wrapping at words with DT_WORDBREAK).
// With DT_CALCRECT nothing is drawn: the rectangle's right and bottom are set to what the
// text needs. Returns the height of the text, 0 without a renderer.
constexpr std::uint32_t DT_WORDBREAK = 0x0010;
constexpr std::uint32_t DT_NOPREFIX = 0x0800;
constexpr std::uint32_t DT_CALCRECT = 0x0400;
int DrawTextDc(DcHandle dc, const char* text, int length, Rect* rect, std::uint32_t flags);

// Live drawing objects of all kinds (stock objects excluded), for leak checks in tests.
std::size_t DrawingObjectCount();
