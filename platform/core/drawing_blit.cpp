// Block transfers between drawing contexts: raster operations, nearest-pixel stretching and
// pattern fills.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/drawing.h"
#include "platform/core/drawing_internal.h"

namespace {

// The ternary code sits in bits 16 to 23 of the operation; for example, 0x00CC0020 gives 0xCC.
std::uint8_t RopCode(std::uint32_t rop) { return std::uint8_t(rop >> 16); }

// The ternary operation on whole pixel words: bit (P*4 + S*2 + D) of the code gives the
// result for that combination of pattern, source and destination bits.
inline std::uint32_t ApplyRop(std::uint8_t code, std::uint32_t p, std::uint32_t s,
                              std::uint32_t d) {
  // Each set code bit ORs in the pixel bits where its combination holds, so 0xCC (bits 2, 3, 6 and
  // 7, all with S set) reduces to s.
  std::uint32_t r = 0;
  if (code & 0x01) r |= ~p & ~s & ~d;
  if (code & 0x02) r |= ~p & ~s & d;
  if (code & 0x04) r |= ~p & s & ~d;
  if (code & 0x08) r |= ~p & s & d;
  if (code & 0x10) r |= p & ~s & ~d;
  if (code & 0x20) r |= p & ~s & d;
  if (code & 0x40) r |= p & s & ~d;
  if (code & 0x80) r |= p & s & d;
  // The top byte is forced to 0xFF whatever the code, so results always keep a full alpha byte.
  return r | 0xFF000000u;
}

inline std::uint32_t* TargetRow(BitmapObject& bm, int y) {
  // The size_t product keeps y * width from overflowing int on large bitmaps; y must lie inside
  // the bitmap.
  return bm.pixels.data() + std::size_t(y) * std::size_t(bm.width);
}

// Rows of a whole bitmap copied first, for transfers within one bitmap.
struct CopiedRows {
  BitmapObject copy;
  RowSource rows;
};

int ClampToInt(std::int64_t v) {
  // A sum of two values in this half range still fits in an int.
  return int(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

// The clipped target area of a logical rectangle and the brush's pattern. Returns -1 when
// there is something to draw, else the blit's result (0: no bitmap, 1: nothing to do).
int PrepareBlit(DcObject& dst, std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom, std::uint32_t rop, DrawTarget* t, PatternSource* pat) {
  *t = ClippedTarget(dst, Rect{ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)});
  // 0 means the context has no bitmap to draw into.
  if (!t->bitmap) return 0;
  // An area clipped away to nothing counts as success.
  if (t->area.empty()) return 1;
  *pat = BrushPattern(dst);
  // A pattern operation with a null brush also draws nothing but succeeds.
  if (RopUsesPattern(rop) && pat->isNull) return 1;
  return -1;
}

}  // namespace

bool RopUsesSource(std::uint32_t rop) {
  std::uint8_t c = RopCode(rop);
  // Shifting by 2 lines up the S=1 bits with the S=0 bits, and mask 0x33 keeps those S=0
  // positions; equal halves mean the source never matters. 0xF0 gives 0x30 on both sides, so no
  // source is needed; 0xCC gives 0x33 against 0x00, so it is needed.
  return ((c >> 2) & 0x33) != (c & 0x33);
}

bool RopUsesPattern(std::uint32_t rop) {
  std::uint8_t c = RopCode(rop);
  // The same test on the pattern halves: 0xCC compares 0x0C with 0x0C, so no pattern; 0xF0
  // compares 0x0F with 0x00, so a pattern is needed.
  return ((c >> 4) & 0x0F) != (c & 0x0F);
}

RowSource BitmapRows(const BitmapObject& bitmap) {
  RowSource s;
  s.width = bitmap.width;
  s.height = bitmap.height;
  const BitmapObject* bm = &bitmap;
  // The lambda keeps only a pointer, so the bitmap and its pixel storage must outlive the
  // RowSource. y is not checked here; callers keep it within the source height.
  s.row = [bm](int y) -> const std::uint32_t* {
    return bm->pixels.data() + std::size_t(y) * std::size_t(bm->width);
  };
  return s;
}

int BlitFromRows(DcObject& dst, int x, int y, int width, int height, const RowSource* src,
                 int srcX, int srcY, std::uint32_t rop) {
  const bool useSrc = RopUsesSource(rop);
  // An operation that reads the source fails with 0 when no rows are given.
  if (useSrc && !src) return 0;
  DrawTarget t;
  PatternSource pat;
  // A negative width or height is treated as 0, which leaves an empty area and returns 1.
  int early = PrepareBlit(dst, x, y, std::int64_t(x) + std::max(width, 0),
                          std::int64_t(y) + std::max(height, 0), rop, &t, &pat);
  if (early >= 0) return early;
  const std::uint8_t code = RopCode(rop);
  const int ox = dst.state.origin.x, oy = dst.state.origin.y;

  for (int dy = t.area.top; dy < t.area.bottom; ++dy) {
    std::uint32_t* out = TargetRow(*t.bitmap, dy);
    int left = t.area.left, right = t.area.right;
    const std::uint32_t* in = nullptr;
    std::int64_t shift = 0;  // source column = device column + shift
    if (useSrc) {
      // Device row dy is logical row dy + oy. For example, y=10, oy=0, srcY=5 and dy=12 give sy=7.
      std::int64_t sy = std::int64_t(srcY) + (std::int64_t(dy) + oy - y);
      if (sy < 0 || sy >= src->height) continue;
      in = src->row(int(sy));
      if (!in) continue;
      // For example, x=10, ox=0 and srcX=3 give shift=-7, so device column 10 reads source column
      // 3.
      shift = std::int64_t(srcX) - (std::int64_t(x) - ox);
      // These two steps narrow the span so that every dx + shift stays inside 0 .. src->width - 1.
      left = int(std::max<std::int64_t>(left, -shift));
      right = int(std::min<std::int64_t>(right, src->width - shift));
      if (left >= right) continue;
    }
    if (code == 0xCC) {  // SRCCOPY
      // memmove allows the input and output rows to overlap.
      std::memmove(out + left, in + left + shift, std::size_t(right - left) * 4);
    } else if (code == 0xF0 && pat.solid) {  // PATCOPY with a solid brush
      // Only a solid brush takes this fill; a patterned PATCOPY goes through the general loop.
      std::fill(out + left, out + right, pat.pixel);
    } else if (code == 0x55) {  // DSTINVERT
      for (int dx = left; dx < right; ++dx) out[dx] = ~out[dx] | 0xFF000000u;
    } else {
      for (int dx = left; dx < right; ++dx) {
        // Without a source, in is null and 0 is passed, which the code ignores because it does not
        // read S.
        std::uint32_t s = in ? in[dx + shift] : 0;
        out[dx] = ApplyRop(code, pat.at(dx, dy), s, out[dx]);
      }
    }
  }
  return 1;
}

int StretchFromRows(DcObject& dst, int x, int y, int width, int height, const RowSource& src,
                    int srcX, int srcY, int srcWidth, int srcHeight, std::uint32_t rop) {
  // A zero size on either side draws nothing and reports success.
  if (!width || !height || !srcWidth || !srcHeight) return 1;
  const std::int64_t aw = std::abs(std::int64_t(width)), ah = std::abs(std::int64_t(height));
  const std::int64_t asw = std::abs(std::int64_t(srcWidth)), ash = std::abs(std::int64_t(srcHeight));
  // Destination pixel j lies at x + j (or x - j for a negative width).
  DrawTarget t;
  PatternSource pat;
  // With a negative width the pixels run leftward from x. For example, x=10 and width=-3 cover
  // columns 8 to 10 (rect 8..11).
  int early = PrepareBlit(dst, width > 0 ? x : x - aw + 1, height > 0 ? y : y - ah + 1,
                          width > 0 ? x + aw : std::int64_t(x) + 1,
                          height > 0 ? y + ah : std::int64_t(y) + 1, rop, &t, &pat);
  if (early >= 0) return early;
  const std::uint8_t code = RopCode(rop);
  const int ox = dst.state.origin.x, oy = dst.state.origin.y;

  // Source column of every target column in the area, -1 where it falls outside the source.
  std::vector<int> columns(std::size_t(t.area.width()));
  for (int dx = t.area.left; dx < t.area.right; ++dx) {
    // j is the distance from x in the direction of the width, from 0 to aw - 1 inside the area.
    std::int64_t j = width > 0 ? (std::int64_t(dx) + ox) - x : std::int64_t(x) - (std::int64_t(dx) + ox);
    // This samples at pixel centres. For example, aw=4 and asw=2 map j=0..3 to off 0, 0, 1, 1.
    std::int64_t off = ((2 * j + 1) * asw) / (2 * aw);
    std::int64_t sx = srcWidth > 0 ? srcX + off : srcX - off;
    // A column's mapping does not depend on the row, so it is computed once and reused by every
    // row.
    columns[std::size_t(dx - t.area.left)] = (sx < 0 || sx >= src.width) ? -1 : int(sx);
  }
  for (int dy = t.area.top; dy < t.area.bottom; ++dy) {
    std::int64_t j = height > 0 ? (std::int64_t(dy) + oy) - y : std::int64_t(y) - (std::int64_t(dy) + oy);
    std::int64_t off = ((2 * j + 1) * ash) / (2 * ah);
    std::int64_t sy = srcHeight > 0 ? srcY + off : srcY - off;
    if (sy < 0 || sy >= src.height) continue;
    const std::uint32_t* in = src.row(int(sy));
    if (!in) continue;
    std::uint32_t* out = TargetRow(*t.bitmap, dy);
    for (int dx = t.area.left; dx < t.area.right; ++dx) {
      int sx = columns[std::size_t(dx - t.area.left)];
      if (sx < 0) continue;
      out[dx] = code == 0xCC ? in[sx] : ApplyRop(code, pat.at(dx, dy), in[sx], out[dx]);
    }
  }
  return 1;
}

// Rows of the source context's bitmap, copied first when it is also the target.
static bool SourceRows(DcObject& dst, DcObject& src, CopiedRows& holder) {
  BitmapObject* sb = FindBitmap(src.state.bitmap);
  if (!sb) return false;
  // When both contexts share a bitmap, a copy is read, so writes made during the pass never feed
  // later reads; holder keeps the copy alive for its rows.
  if (src.state.bitmap == dst.state.bitmap) {
    holder.copy = *sb;
    holder.rows = BitmapRows(holder.copy);
  } else {
    holder.rows = BitmapRows(*sb);
  }
  return true;
}

int BitBltDc(DcHandle dst, int x, int y, int width, int height, DcHandle src, int srcX,
             int srcY, std::uint32_t rop) {
  DcObject* d = FindDc(dst);
  if (!d) return 0;
  // Operations that need no source never look up src, so an invalid source handle is accepted for
  // them.
  if (!RopUsesSource(rop)) return BlitFromRows(*d, x, y, width, height, nullptr, 0, 0, rop);
  DcObject* s = FindDc(src);
  CopiedRows rows;
  // Below, subtracting the source origin turns srcX and srcY into device positions within the
  // source bitmap.
  if (!s || !SourceRows(*d, *s, rows)) return 0;
  // Source coordinates are logical coordinates of the source context.
  return BlitFromRows(*d, x, y, width, height, &rows.rows, ClampToInt(std::int64_t(srcX) - s->state.origin.x),
                      ClampToInt(std::int64_t(srcY) - s->state.origin.y), rop);
}

int StretchBltDc(DcHandle dst, int x, int y, int width, int height, DcHandle src, int srcX,
                 int srcY, int srcWidth, int srcHeight, std::uint32_t rop) {
  DcObject* d = FindDc(dst);
  if (!d) return 0;
  DcObject* s = FindDc(src);
  CopiedRows rows;
  // A stretch always looks up the source, even for operations that ignore it.
  if (!s || !SourceRows(*d, *s, rows)) return 0;
  return StretchFromRows(*d, x, y, width, height, rows.rows, ClampToInt(std::int64_t(srcX) - s->state.origin.x),
                         ClampToInt(std::int64_t(srcY) - s->state.origin.y), srcWidth, srcHeight, rop);
}

int PatBltDc(DcHandle dc, int x, int y, int width, int height, std::uint32_t rop) {
  DcObject* d = FindDc(dc);
  if (!d || RopUsesSource(rop)) return 0;
  // A negative extent is flipped to a positive one. For example, x=10 and width=-4 become x=6 and
  // width=4, covering 6 to 9.
  if (width < 0) {
    x = ClampToInt(std::int64_t(x) + width);
    width = ClampToInt(-std::int64_t(width));
  }
  if (height < 0) {
    y = ClampToInt(std::int64_t(y) + height);
    height = ClampToInt(-std::int64_t(height));
  }
  return BlitFromRows(*d, x, y, width, height, nullptr, 0, 0, rop);
}

int FillRectDc(DcHandle dc, const Rect& rect, BrushHandle brush) {
  DcObject* d = FindDc(dc);
  if (!d || !FindBrush(brush)) return 0;
  BrushHandle old = d->state.brush;
  // The brush is swapped in only for this blit and restored afterward, whatever the result.
  d->state.brush = brush;
  int r = BlitFromRows(*d, rect.left, rect.top, rect.width(), rect.height(), nullptr, 0, 0, PATCOPY);
  d->state.brush = old;
  return r;
}

std::uint32_t GetPixelDc(DcHandle dc, int x, int y) {
  DcObject* d = FindDc(dc);
  // Colours have a zero top byte, so 0xFFFFFFFF cannot be mistaken for one.
  if (!d) return 0xFFFFFFFFu;
  DrawTarget t = ClippedTarget(*d, Rect{x, y, x + 1, y + 1});
  // A point outside the clip or the bitmap reads as failure.
  if (!t.bitmap || t.area.empty()) return 0xFFFFFFFFu;
  return TargetRow(*t.bitmap, t.area.top)[t.area.left] & 0x00FFFFFFu;
}

int SetPixelDc(DcHandle dc, int x, int y, ColorRef color) {
  DcObject* d = FindDc(dc);
  if (!d) return 0;
  DrawTarget t = ClippedTarget(*d, Rect{x, y, x + 1, y + 1});
  if (!t.bitmap || t.area.empty()) return 0;
  // The colour is turned into a pixel through the context's selected palette.
  TargetRow(*t.bitmap, t.area.top)[t.area.left] = ColorToPixel(color, FindPalette(d->state.palette));
  return 1;
}
