// Handle tables of the drawing model: bitmaps, palettes, brushes, fonts and contexts, and
// the state a context keeps.
#include <algorithm>
#include <new>
#include <unordered_map>

#include "platform/core/drawing.h"
#include "platform/core/drawing_internal.h"
#include "platform/core/memory.h"

namespace {

// One map per kind of object, all drawing handles from a single counter, so a handle is found in
// at most one table; DeleteDrawingObject relies on this to pick the right delete call from the
// handle alone.
struct ObjectTables {
  std::unordered_map<std::uint32_t, BitmapObject> bitmaps;
  std::unordered_map<std::uint32_t, PaletteObject> palettes;
  std::unordered_map<std::uint32_t, BrushObject> brushes;
  std::unordered_map<std::uint32_t, LogicalFont> fonts;
  std::unordered_map<std::uint32_t, DcObject> dcs;
  // Next candidate handle; newHandle skips 0 and any handle still held by a table, so a handle is
  // not reused while its object is alive, even after the counter wraps.
  std::uint32_t next = 1;
  // Stock objects live in the tables too but are never deleted.
  PaletteHandle defaultPalette = 0;
  // Indexed by int(StockBrush); a slot holding 0 means that stock brush has not been created yet.
  BrushHandle stockBrushes[4] = {};

  bool used(std::uint32_t h) const {
    return bitmaps.count(h) || palettes.count(h) || brushes.count(h) || fonts.count(h) ||
           dcs.count(h);
  }
  // Example: next is 5 and 5 is a live brush, so the loop moves to 6, returns 6 and leaves next at
  // 7. Handle 0 is never given out because every call here uses 0 for failure or no object.
  std::uint32_t newHandle() {
    while (next == 0 || used(next)) ++next;
    return next++;
  }
  // Unfilled stock slots and a not-yet-created default palette hold 0, so callers test the handle
  // for nonzero before asking.
  bool isStock(std::uint32_t h) const {
    if (h == defaultPalette) return true;
    for (BrushHandle b : stockBrushes)
      if (b == h) return true;
    return false;
  }
};

// A function-local static, built on first use, so the tables exist whenever any drawing call first
// reaches them.
ObjectTables& Tables() {
  static ObjectTables tables;
  return tables;
}

// Handle 0 never matches. The pointer stays valid while the element stays in the map, since
// unordered_map keeps element addresses across rehashing.
template <typename Map>
typename Map::mapped_type* FindIn(Map& map, std::uint32_t h) {
  if (!h) return nullptr;
  auto it = map.find(h);
  return it == map.end() ? nullptr : &it->second;
}

// Pixel storage of a width x height bitmap, or false when it would exceed the memory limit.
bool FillPixels(BitmapObject& bm, int width, int height) {
  // The byte count is worked out in 64 bits so large sizes cannot overflow: 40000 x 40000 gives
  // 6400000000 bytes, checked against MemLimit. New pixels start white, and width and height are
  // stored only once the storage exists.
  if (width < 1 || height < 1) return false;
  std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
  if (bytes > MemLimit()) return false;
  try {
    bm.pixels.assign(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bm.width = width;
  bm.height = height;
  return true;
}

// Entries of the default palette in index order; a palette-index ColorRef with index i picks entry
// i.
constexpr PaletteEntry kSystemColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// The handle is taken before GetStockBrush and DefaultPalette run, which may take handles of their
// own. A fixed context keeps its bitmap: SelectBitmap refuses to change it.
DcHandle NewDc(BitmapHandle target, bool fixed) {
  ObjectTables& t = Tables();
  DcHandle h = t.newHandle();
  DcObject dc;
  dc.fixedTarget = fixed;
  dc.state.bitmap = target;
  dc.state.brush = GetStockBrush(StockBrush::White);
  dc.state.palette = DefaultPalette();
  t.dcs.emplace(h, std::move(dc));
  return h;
}

}  // namespace

// Each returns null for 0, for an unknown handle and for a handle of another kind.
BitmapObject* FindBitmap(BitmapHandle h) { return FindIn(Tables().bitmaps, h); }
PaletteObject* FindPalette(PaletteHandle h) { return FindIn(Tables().palettes, h); }
BrushObject* FindBrush(BrushHandle h) { return FindIn(Tables().brushes, h); }
DcObject* FindDc(DcHandle h) { return FindIn(Tables().dcs, h); }
const LogicalFont* FindFont(FontHandle h) { return FindIn(Tables().fonts, h); }

// ---- Bitmaps ----------------------------------------------------------------------------

BitmapHandle CreateDeviceBitmap(int width, int height) {
  // The handle is taken only after the pixels exist, so a refused size uses up no handle.
  BitmapObject bm;
  if (!FillPixels(bm, width, height)) return 0;
  ObjectTables& t = Tables();
  BitmapHandle h = t.newHandle();
  t.bitmaps.emplace(h, std::move(bm));
  return h;
}

int DeleteDeviceBitmap(BitmapHandle bitmap) {
  return bitmap && Tables().bitmaps.erase(bitmap) ? 1 : 0;
}

// Planes and depth are reported as 1 and 24 whatever the bitmap holds; pixels are stored as 32-bit
// words.
int GetDeviceBitmapInfo(BitmapHandle bitmap, BitmapInfo* info) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm || !info) return 0;
  info->width = bm->width;
  info->height = bm->height;
  info->planes = 1;
  info->bitsPixel = 24;
  return 1;
}

// The span points into the bitmap's own vector, so ResizeDeviceBitmap or deleting the bitmap
// leaves it dangling.
std::span<std::uint32_t> DeviceBitmapPixels(BitmapHandle bitmap) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm) return {};
  return std::span<std::uint32_t>(bm->pixels.data(), bm->pixels.size());
}

// Only the overlapping top-left block is copied and the rest of the new bitmap is white: 4 x 3
// resized to 2 x 5 keeps 2 columns of the 3 rows, and rows 3 and 4 are white. On failure the old
// bitmap is left as it was.
int ResizeDeviceBitmap(BitmapHandle bitmap, int width, int height) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm) return 0;
  BitmapObject resized;
  if (!FillPixels(resized, width, height)) return 0;
  int w = std::min(width, bm->width), h = std::min(height, bm->height);
  for (int y = 0; y < h; ++y)
    std::copy_n(bm->pixels.begin() + std::ptrdiff_t(y) * bm->width, w,
                resized.pixels.begin() + std::ptrdiff_t(y) * width);
  *bm = std::move(resized);
  return 1;
}

// ---- Palettes ---------------------------------------------------------------------------

PaletteHandle CreatePaletteFromEntries(std::span<const PaletteEntry> entries) {
  // Palettes hold 1 to 1024 entries.
  if (entries.empty() || entries.size() > 1024) return 0;
  ObjectTables& t = Tables();
  PaletteHandle h = t.newHandle();
  t.palettes.emplace(h, PaletteObject{std::vector<PaletteEntry>(entries.begin(), entries.end())});
  return h;
}

// Block layout: a little-endian 16-bit version that must be 0x300, a 16-bit count, then count
// entries of four bytes (red, green, blue, flags). Two entries need 12 bytes. The count is bounded
// before 4 + 4 * count is computed.
PaletteHandle CreateLogPalette(std::span<const std::uint8_t> block) {
  if (block.size() < 4) return 0;
  std::uint16_t version = std::uint16_t(block[0] | (block[1] << 8));
  std::size_t count = std::size_t(block[2] | (block[3] << 8));
  if (version != 0x300 || count == 0 || count > 1024 || block.size() < 4 + 4 * count) return 0;
  std::vector<PaletteEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = block.data() + 4 + 4 * i;
    entries[i] = PaletteEntry{e[0], e[1], e[2], e[3]};
  }
  return CreatePaletteFromEntries(entries);
}

// Deleting the default palette reports success but keeps it, because contexts fall back to it.
int DeleteLogPalette(PaletteHandle palette) {
  ObjectTables& t = Tables();
  if (palette && palette == t.defaultPalette) return 1;
  return palette && t.palettes.erase(palette) ? 1 : 0;
}

int PaletteEntryCount(PaletteHandle palette) {
  PaletteObject* p = FindPalette(palette);
  return p ? int(p->entries.size()) : 0;
}

// Copies from start to the end of the palette or of out, whichever comes first, and returns the
// count copied; a start past the end gives 0.
int GetPaletteEntries(PaletteHandle palette, int start, std::span<PaletteEntry> out) {
  PaletteObject* p = FindPalette(palette);
  if (!p || start < 0 || std::size_t(start) >= p->entries.size()) return 0;
  std::size_t n = std::min(out.size(), p->entries.size() - std::size_t(start));
  std::copy_n(p->entries.begin() + start, n, out.begin());
  return int(n);
}

// The default palette is never changed. With reservedOnly, entries lacking PC_RESERVED are skipped
// but i still advances, so entries[i] always lands on index start + i. Returns the number of
// entries actually replaced.
static int ChangeEntries(PaletteHandle palette, int start, std::span<const PaletteEntry> entries,
                         bool reservedOnly) {
  PaletteObject* p = FindPalette(palette);
  if (!p || palette == Tables().defaultPalette || start < 0 ||
      std::size_t(start) >= p->entries.size())
    return 0;
  std::size_t n = std::min(entries.size(), p->entries.size() - std::size_t(start));
  int changed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    PaletteEntry& e = p->entries[std::size_t(start) + i];
    if (reservedOnly && !(e.flags & PC_RESERVED)) continue;
    e = entries[i];
    ++changed;
  }
  return changed;
}

int SetPaletteEntries(PaletteHandle palette, int start, std::span<const PaletteEntry> entries) {
  return ChangeEntries(palette, start, entries, false);
}

int AnimatePalette(PaletteHandle palette, int start, std::span<const PaletteEntry> entries) {
  return ChangeEntries(palette, start, entries, true);
}

// Distances are at most 3 x 255 x 255 = 195075, well within 32 bits. The strict < keeps the lowest
// index on ties, and an exact match ends the search. For grey (128,128,128) against black and
// white the distances are 49152 and 48387, so index 1 wins. An empty table gives 0.
int NearestEntry(std::span<const PaletteEntry> table, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
  int best = 0;
  std::uint32_t bestDist = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < table.size(); ++i) {
    int dr = int(table[i].red) - r, dg = int(table[i].green) - g, db = int(table[i].blue) - b;
    std::uint32_t d = std::uint32_t(dr * dr + dg * dg + db * db);
    if (d < bestDist) {
      bestDist = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

// An unknown palette gives index 0.
int NearestPaletteIndex(PaletteHandle palette, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  PaletteObject* p = FindPalette(palette);
  return p ? NearestEntry(p->entries, r, g, b) : 0;
}

// Built from kSystemColors on first call and counted as a stock object from then on.
PaletteHandle DefaultPalette() {
  ObjectTables& t = Tables();
  if (!t.defaultPalette) t.defaultPalette = CreatePaletteFromEntries(kSystemColors);
  return t.defaultPalette;
}

// ---- Brushes ----------------------------------------------------------------------------

BrushHandle CreateSolidBrush(ColorRef color) {
  // The ColorRef is stored as given and resolved against the context's palette each time the brush
  // is used (BrushPattern).
  ObjectTables& t = Tables();
  BrushHandle h = t.newHandle();
  BrushObject b;
  b.color = color;
  t.brushes.emplace(h, b);
  return h;
}

// Copies the bitmap's top-left 8 x 8 pixels, wrapping smaller bitmaps: a 3-pixel-wide bitmap gives
// columns 0,1,2,0,1,2,0,1. Later changes to the bitmap do not reach the brush. Bitmaps here always
// have width and height of at least 1 (FillPixels), so the modulo never divides by zero.
BrushHandle CreatePatternBrush(BitmapHandle bitmap) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm) return 0;
  BrushObject b;
  b.isPattern = true;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b.pattern[std::size_t(y * 8 + x)] =
          bm->pixels[std::size_t(y % bm->height) * std::size_t(bm->width) + std::size_t(x % bm->width)];
  ObjectTables& t = Tables();
  BrushHandle h = t.newHandle();
  t.brushes.emplace(h, b);
  return h;
}

// Stock brushes, and the default palette handle, report success without being removed.
int DeleteBrush(BrushHandle brush) {
  ObjectTables& t = Tables();
  if (brush && t.isStock(brush)) return 1;
  return brush && t.brushes.erase(brush) ? 1 : 0;
}

// Pattern, null and unknown brushes all give 0, the same value as black.
ColorRef SolidBrushColor(BrushHandle brush) {
  BrushObject* b = FindBrush(brush);
  return b && !b->isPattern && !b->isNull ? b->color : 0;
}

// Created on first request and kept. Any value other than Null must index kColors (0 to 2); the
// Null brush is made without a colour.
BrushHandle GetStockBrush(StockBrush which) {
  ObjectTables& t = Tables();
  int i = int(which);
  if (!t.stockBrushes[i]) {
    static constexpr ColorRef kColors[3] = {RgbColor(255, 255, 255), RgbColor(0, 0, 0),
                                            RgbColor(128, 128, 128)};
    BrushHandle h = t.newHandle();
    BrushObject b;
    if (which == StockBrush::Null)
      b.isNull = true;
    else
      b.color = kColors[i];
    t.brushes.emplace(h, b);
    t.stockBrushes[i] = h;
  }
  return t.stockBrushes[i];
}

// ---- Fonts ------------------------------------------------------------------------------

FontHandle CreateFontObject(const LogicalFont& font) {
  // The face name is cut to the array's size so it always ends in a NUL.
  ObjectTables& t = Tables();
  FontHandle h = t.newHandle();
  LogicalFont f = font;
  f.faceName[sizeof f.faceName - 1] = '\0';
  t.fonts.emplace(h, f);
  return h;
}

int DeleteFontObject(FontHandle font) { return font && Tables().fonts.erase(font) ? 1 : 0; }

int GetFontObject(FontHandle font, LogicalFont* out) {
  const LogicalFont* f = FindFont(font);
  if (!f || !out) return 0;
  *out = *f;
  return 1;
}

// Since handles are shared across kinds, at most one table holds the handle; stock objects reach
// their own delete calls and so report 1 while staying.
int DeleteDrawingObject(std::uint32_t handle) {
  ObjectTables& t = Tables();
  if (t.bitmaps.count(handle)) return DeleteDeviceBitmap(handle);
  if (t.palettes.count(handle)) return DeleteLogPalette(handle);
  if (t.brushes.count(handle)) return DeleteBrush(handle);
  if (t.fonts.count(handle)) return DeleteFontObject(handle);
  if (t.dcs.count(handle)) return DeleteDc(handle);
  return 0;
}

// Stock objects are left out of the count: the default palette, one stock brush and two bitmaps
// make 4 entries, reported as 2.
std::size_t DrawingObjectCount() {
  ObjectTables& t = Tables();
  std::size_t stock = 0;
  if (t.defaultPalette) ++stock;
  for (BrushHandle b : t.stockBrushes)
    if (b) ++stock;
  return t.bitmaps.size() + t.palettes.size() + t.brushes.size() + t.fonts.size() + t.dcs.size() -
         stock;
}

// ---- Contexts ---------------------------------------------------------------------------

DcHandle CreateMemoryDc() { return NewDc(0, false); }

// If the target bitmap is deleted later, the context finds no bitmap and its drawing does nothing.
DcHandle CreateBitmapDc(BitmapHandle target) {
  if (!FindBitmap(target)) return 0;
  return NewDc(target, true);
}

// Objects selected into the context are not deleted with it.
int DeleteDc(DcHandle dc) { return dc && Tables().dcs.erase(dc) ? 1 : 0; }

// Bitmap 0 is allowed and deselects; an unknown bitmap or a fixed context is refused.
BitmapHandle SelectBitmap(DcHandle dc, BitmapHandle bitmap) {
  DcObject* d = FindDc(dc);
  if (!d || d->fixedTarget || (bitmap && !FindBitmap(bitmap))) return 0;
  BitmapHandle old = d->state.bitmap;
  d->state.bitmap = bitmap;
  // With no previous bitmap the result is the new one, so 0 still means failure.
  return old ? old : bitmap;
}

// Unlike fonts, brush 0 is refused because FindBrush(0) is null.
BrushHandle SelectBrush(DcHandle dc, BrushHandle brush) {
  DcObject* d = FindDc(dc);
  if (!d || !FindBrush(brush)) return 0;
  BrushHandle old = d->state.brush;
  d->state.brush = brush;
  return old;
}

// Font 0 is allowed and means the renderer's default font.
FontHandle SelectFont(DcHandle dc, FontHandle font) {
  DcObject* d = FindDc(dc);
  if (!d || (font && !FindFont(font))) return 0;
  FontHandle old = d->state.font;
  d->state.font = font;
  return old;
}

// Palette 0 selects the default palette. The background flag has no effect.
PaletteHandle SelectPaletteDc(DcHandle dc, PaletteHandle palette, bool /*background*/) {
  DcObject* d = FindDc(dc);
  if (!d) return 0;
  if (!palette) palette = DefaultPalette();
  if (!FindPalette(palette)) return 0;
  PaletteHandle old = d->state.palette;
  d->state.palette = palette;
  return old;
}

int RealizePaletteDc(DcHandle /*dc*/) { return 0; }

// One field of a context's state: read it, or replace it and return the old value (0 / empty
// for an unknown context).
template <typename T>
static T StateField(DcHandle dc, T DcState::*field) {
  DcObject* d = FindDc(dc);
  return d ? d->state.*field : T{};
}
template <typename T>
static T SwapStateField(DcHandle dc, T DcState::*field, T value) {
  DcObject* d = FindDc(dc);
  if (!d) return T{};
  T old = d->state.*field;
  d->state.*field = value;
  return old;
}

BitmapHandle DcBitmap(DcHandle dc) { return StateField(dc, &DcState::bitmap); }
BrushHandle DcBrush(DcHandle dc) { return StateField(dc, &DcState::brush); }
FontHandle DcFont(DcHandle dc) { return StateField(dc, &DcState::font); }
PaletteHandle DcPalette(DcHandle dc) { return StateField(dc, &DcState::palette); }

// Drawing maps logical to device by subtracting this origin. Returns the previous origin.
Point SetWindowOrigin(DcHandle dc, int x, int y) {
  return SwapStateField(dc, &DcState::origin, Point{x, y});
}
Point GetWindowOrigin(DcHandle dc) { return StateField(dc, &DcState::origin); }

// Other modes are refused with 0, which is also the result for an unknown context.
int SetBkMode(DcHandle dc, int mode) {
  if (mode != TRANSPARENT_MODE && mode != OPAQUE_MODE) return 0;
  return SwapStateField(dc, &DcState::bkMode, mode);
}
int GetBkMode(DcHandle dc) { return StateField(dc, &DcState::bkMode); }
ColorRef SetBkColor(DcHandle dc, ColorRef color) { return SwapStateField(dc, &DcState::bkColor, color); }
ColorRef GetBkColor(DcHandle dc) { return StateField(dc, &DcState::bkColor); }
ColorRef SetTextColor(DcHandle dc, ColorRef color) {
  return SwapStateField(dc, &DcState::textColor, color);
}
ColorRef GetTextColor(DcHandle dc) { return StateField(dc, &DcState::textColor); }
// Any mode is stored; the value is not checked.
int SetStretchMode(DcHandle dc, int mode) { return SwapStateField(dc, &DcState::stretchMode, mode); }

// An empty rectangle removes the clip instead of hiding everything.
void SetDcClipRect(DcHandle dc, Rect deviceRect) {
  DcObject* d = FindDc(dc);
  if (d) d->state.clip = deviceRect.empty() ? Rect{} : deviceRect;
}

// 1 only when the context has a bitmap and some of the rectangle survives origin, bitmap bounds
// and clip.
int RectVisibleDc(DcHandle dc, Rect logicalRect) {
  DcObject* d = FindDc(dc);
  if (!d) return 0;
  DrawTarget t = ClippedTarget(*d, logicalRect);
  return t.bitmap && !t.area.empty() ? 1 : 0;
}

// The new depth of the stack serves as the id, so the first save returns 1.
int SaveDcState(DcHandle dc) {
  DcObject* d = FindDc(dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  return int(d->saved.size());
}

// Id -1 means the latest save. Restoring id k also drops saves k and above: with three saves, id 2
// restores saved[1] and leaves one save.
int RestoreDcState(DcHandle dc, int id) {
  DcObject* d = FindDc(dc);
  if (!d || d->saved.empty()) return 0;
  if (id == -1) id = int(d->saved.size());
  if (id < 1 || std::size_t(id) > d->saved.size()) return 0;
  d->state = d->saved[std::size_t(id - 1)];
  d->saved.resize(std::size_t(id - 1));
  return 1;
}

// A top byte of 0x01 marks a palette index in the low 16 bits; an index past the table uses entry
// 0. Any other ColorRef keeps its low 24 bits unchanged under an opaque top byte.
std::uint32_t ColorToPixel(ColorRef color, const PaletteObject* palette) {
  if ((color >> 24) == 0x01) {
    std::size_t i = color & 0xFFFF;
    if (!palette || palette->entries.empty()) return 0xFF000000u;
    if (i >= palette->entries.size()) i = 0;
    const PaletteEntry& e = palette->entries[i];
    return PixelFromRgb(e.red, e.green, e.blue);
  }
  return 0xFF000000u | (color & 0x00FFFFFFu);
}

// An unknown context gives no palette, so palette indices come out black.
std::uint32_t ResolveColor(DcHandle dc, ColorRef color) {
  DcObject* d = FindDc(dc);
  return ColorToPixel(color, d ? FindPalette(d->state.palette) : nullptr);
}

// 64-bit arithmetic keeps the origin subtraction from overflowing int. The clip is in device
// pixels, so it applies after the shift. Example: origin (10,0) and logical (5,0,30,20) on a 16 x
// 16 bitmap give device (-5,0,20,20), clamped to (0,0,16,16). An empty result is collapsed at its
// left or top edge, never inverted.
DrawTarget ClippedTarget(DcObject& dc, const Rect& logical) {
  DrawTarget t;
  t.bitmap = FindBitmap(dc.state.bitmap);
  if (!t.bitmap) return t;
  std::int64_t l = std::int64_t(logical.left) - dc.state.origin.x;
  std::int64_t r = std::int64_t(logical.right) - dc.state.origin.x;
  std::int64_t tp = std::int64_t(logical.top) - dc.state.origin.y;
  std::int64_t b = std::int64_t(logical.bottom) - dc.state.origin.y;
  l = std::max<std::int64_t>(l, 0);
  tp = std::max<std::int64_t>(tp, 0);
  r = std::min<std::int64_t>(r, t.bitmap->width);
  b = std::min<std::int64_t>(b, t.bitmap->height);
  const Rect& c = dc.state.clip;
  if (!c.empty()) {
    l = std::max<std::int64_t>(l, c.left);
    tp = std::max<std::int64_t>(tp, c.top);
    r = std::min<std::int64_t>(r, c.right);
    b = std::min<std::int64_t>(b, c.bottom);
  }
  if (r < l) r = l;
  if (b < tp) b = tp;
  t.area = Rect{int(l), int(tp), int(r), int(b)};
  return t;
}

// An unknown brush counts as null. The tile points into the brush table and stays valid until that
// brush is deleted; a solid colour is resolved against the context's current palette.
PatternSource BrushPattern(DcObject& dc) {
  PatternSource p;
  BrushObject* b = FindBrush(dc.state.brush);
  if (!b || b->isNull) {
    p.isNull = true;
    return p;
  }
  if (b->isPattern) {
    p.solid = false;
    p.tile = &b->pattern;
    return p;
  }
  p.pixel = ColorToPixel(b->color, FindPalette(dc.state.palette));
  return p;
}
