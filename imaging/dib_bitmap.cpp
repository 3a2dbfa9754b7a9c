// PackedDib blocks made from device bitmaps and back, and bitmap copies and crops.
#include "imaging/dib_bitmap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/memory.h"
#include "platform/core/rle.h"

// An RLE PackedDib: the picture reduced once to uncompressed rows, then encoded (asking for
// the compressed size first would encode it twice).
static MemHandle CompressedDibFromBitmap(BitmapHandle bitmap, std::uint32_t compression,
                                         int bitCount, PaletteHandle palette) {
  // Only RLE8 with 8 bits and RLE4 with 4 bits are accepted; any other pairing returns 0 before
  // any pixels are read.
  if (!((compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4)))
    return 0;
  // Goes back through DibFromBitmap with BI_RGB, so the recursion stops after one step; ScopedMem
  // frees this intermediate block on every return path.
  ScopedMem plain(DibFromBitmap(bitmap, BI_RGB, bitCount, palette));
  DibView view;
  if (!plain.get() || !SplitPackedDib(MemLock(plain.get()), &view)) return 0;
  BitmapInfoHeader h = ReadInfoHeader(view.info);
  std::vector<std::uint8_t> stream;
  // The encoders grow a std::vector, so running out of memory arrives as bad_alloc and is turned
  // into a 0 result.
  try {
    bool ok = compression == BI_RLE8 ? EncodeRle8(view.bits, h.biWidth, h.biHeight, stream)
                                     : EncodeRle4(view.bits, h.biWidth, h.biHeight, stream);
    // The stream's size must fit the 32-bit biSizeImage.
    if (!ok || stream.size() > 0xFFFFFFFFu) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The new block keeps the plain block's header and colour table unchanged and puts the stream
  // where the rows were; only compression and size are rewritten below.
  MemHandle dib = MemAlloc(view.info.size() + stream.size());
  if (!dib) return 0;
  auto out = MemLock(dib);
  std::copy(view.info.begin(), view.info.end(), out.begin());
  std::copy(stream.begin(), stream.end(), out.begin() + std::ptrdiff_t(view.info.size()));
  h.biCompression = compression;
  h.biSizeImage = std::uint32_t(stream.size());
  WriteInfoHeader(out, h);
  MemUnlock(dib);
  return dib;
}

MemHandle DibFromBitmap(BitmapHandle bitmap, std::uint32_t compression, int bitCount,
                        PaletteHandle palette) {
  BitmapInfo bm;
  if (!GetDeviceBitmapInfo(bitmap, &bm)) return 0;
  // With bitCount 0 the bitmap's own depth is used, for example 1 plane of 24 bits gives 24.
  if (bitCount == 0) bitCount = bm.planes * bm.bitsPixel;
  // The upper limit keeps the value within the 16-bit biBitCount field.
  if (bitCount < 1 || bitCount > 0xFFFF) return 0;
  if (!palette) palette = DefaultPalette();
  if (compression != BI_RGB) return CompressedDibFromBitmap(bitmap, compression, bitCount, palette);

  BitmapInfoHeader h;
  h.biWidth = bm.width;
  h.biHeight = bm.height;
  h.biBitCount = std::uint16_t(bitCount);
  // The first allocation holds only the header and the colour table that PaletteSize gives for
  // this depth.
  const std::uint32_t infoSize = kInfoHeaderSize + PaletteSize(h);

  ScopedMem block(MemAlloc(infoSize));
  if (!block.get()) return 0;
  WriteInfoHeader(MemLock(block.get()), h);
  // First pass: the header and colour table only, biSizeImage included.
  if (!GetDibBits(bitmap, palette, 0, bm.height, MemLock(block.get()).first(infoSize), {}))
    return 0;
  // The header is read again because the first GetDibBits pass filled in biSizeImage, which sizes
  // the second allocation.
  h = ReadInfoHeader(MemLock(block.get()));
  if (h.biSizeImage == 0) return 0;  // rows too large to describe
  // On failure ScopedMem still owns the smaller block and frees it.
  if (!MemReAlloc(block.get(), std::size_t(infoSize) + h.biSizeImage)) return 0;
  auto all = MemLock(block.get());
  if (!GetDibBits(bitmap, palette, 0, bm.height, all.first(infoSize), all.subspan(infoSize)))
    return 0;
  MemUnlock(block.get());
  // Ownership passes to the caller only here, after both passes have succeeded.
  return block.release();
}

BitmapHandle BitmapFromDib(MemHandle dib, PaletteHandle /*palette*/) {
  if (!dib) return 0;
  // The wait cursor is shown until the function returns.
  ScopedWaitCursor wait;
  DibView view;
  if (!SplitPackedDib(MemLock(dib), &view)) return 0;
  BitmapHandle bm = CreateBitmapFromDib(view.info, view.bits);
  MemUnlock(dib);
  return bm;
}

BitmapHandle CropBitmap(BitmapHandle bitmap, const Rect& r) {
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(bitmap, &info)) return 0;
  // The corners are inclusive, so {0,0,9,4} gives 10 x 5; the 64-bit arithmetic keeps extreme
  // coordinates from overflowing int.
  std::int64_t w = std::int64_t(r.right) - r.left + 1, h = std::int64_t(r.bottom) - r.top + 1;
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return 0;
  BitmapHandle target = CreateDeviceBitmap(int(w), int(h));
  if (!target) return 0;
  DcHandle src = CreateMemoryDc(), dst = CreateMemoryDc();
  SelectBitmap(src, bitmap);
  SelectBitmap(dst, target);
  // The new bitmap is white; the source covers what it can of the rectangle.
  PatBltDc(dst, 0, 0, int(w), int(h), PATCOPY);
  BitBltDc(dst, 0, 0, int(w), int(h), src, r.left, r.top, SRCCOPY);
  DeleteDc(src);
  DeleteDc(dst);
  return target;
}

BitmapHandle CopyBitmap(BitmapHandle bitmap) {
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(bitmap, &info)) return 0;
  // The full extent is given with inclusive corners, hence width - 1 and height - 1.
  return CropBitmap(bitmap, Rect{0, 0, info.width - 1, info.height - 1});
}
