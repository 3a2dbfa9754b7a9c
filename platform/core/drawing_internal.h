// Object records of the drawing model and the pixel loops shared by its source files.
// Only platform/core/drawing*.cpp include this.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/drawing.h"

struct BitmapObject {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, rows top-down, stride = width
};

struct PaletteObject {
  std::vector<PaletteEntry> entries;
};

struct BrushObject {
  bool isNull = false;
  bool isPattern = false;
  ColorRef color = 0;                        // solid brushes
  std::array<std::uint32_t, 64> pattern{};   // pattern brushes: 8 x 8 pixels
};

struct DcState {
  Point origin;
  int bkMode = OPAQUE_MODE;
  ColorRef bkColor = RgbColor(255, 255, 255);
  ColorRef textColor = RgbColor(0, 0, 0);
  int stretchMode = COLORONCOLOR;
  Rect clip;  // device pixels; empty = no clip
  BitmapHandle bitmap = 0;
  BrushHandle brush = 0;
  FontHandle font = 0;
  PaletteHandle palette = 0;
};

struct DcObject {
  bool fixedTarget = false;
  DcState state;
  std::vector<DcState> saved;
};

BitmapObject* FindBitmap(BitmapHandle h);
PaletteObject* FindPalette(PaletteHandle h);
BrushObject* FindBrush(BrushHandle h);
DcObject* FindDc(DcHandle h);
const LogicalFont* FindFont(FontHandle h);

// A pixel of a ColorRef resolved against a palette (null: palette indices give black).
std::uint32_t ColorToPixel(ColorRef color, const PaletteObject* palette);

// A rectangle of pixels to draw into: device rectangle `area` of `bitmap`, already clipped
// to the bitmap and the context's clip.
struct DrawTarget {
  BitmapObject* bitmap = nullptr;
  Rect area;
};
// The device rectangle a logical rectangle of the context covers, clipped; bitmap null when
// the context has no bitmap.
DrawTarget ClippedTarget(DcObject& dc, const Rect& logical);

// How a blit finds the pattern: a solid pixel or an 8 x 8 tile aligned to device pixel
// (0, 0); isNull brushes paint nothing under operations that use the pattern.
struct PatternSource {
  bool isNull = false;
  bool solid = true;
  std::uint32_t pixel = 0xFFFFFFFFu;
  const std::array<std::uint32_t, 64>* tile = nullptr;
  std::uint32_t at(int x, int y) const { return solid ? pixel : (*tile)[(y & 7) * 8 + (x & 7)]; }
};
PatternSource BrushPattern(DcObject& dc);

// Rows of a source picture, top-down; row(y) gives `width` pixels or null when that row
// is not available (it is then not drawn).
struct RowSource {
  int width = 0;
  int height = 0;
  std::function<const std::uint32_t*(int)> row;
};
RowSource BitmapRows(const BitmapObject& bitmap);

// Whether a ternary raster operation reads the source / the pattern.
bool RopUsesSource(std::uint32_t rop);
bool RopUsesPattern(std::uint32_t rop);

// Copies (srcX, srcY, width, height) of `src` to logical (x, y) of the context.
int BlitFromRows(DcObject& dst, int x, int y, int width, int height, const RowSource* src,
                 int srcX, int srcY, std::uint32_t rop);
// The nearest-pixel stretch behind StretchBltDc and StretchDibBits.
int StretchFromRows(DcObject& dst, int x, int y, int width, int height, const RowSource& src,
                    int srcX, int srcY, int srcWidth, int srcHeight, std::uint32_t rop);

// Nearest entry of a colour table: smallest squared RGB distance, lowest index on ties.
int NearestEntry(std::span<const PaletteEntry> table, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b);
