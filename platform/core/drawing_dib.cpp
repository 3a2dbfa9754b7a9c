// DIB rows drawn into contexts and bitmaps, and bitmaps read back as DIBs with colour
// reduction and RLE encoding.
#include "platform/core/drawing_dib.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing_internal.h"
#include "platform/core/memory.h"
#include "platform/core/rle.h"

namespace {

// A DIB checked and ready for reading rows.
struct DibLayout {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::size_t stride = 0;
  std::array<std::uint32_t, 256> colors{};  // index -> pixel; entries past the table black
};

bool ParseDib(std::span<const std::uint8_t> info, DibLayout* out) {
  if (info.size() < kInfoHeaderSize) return false;
  BitmapInfoHeader h = ReadInfoHeader(info);
  if (h.biSize != kInfoHeaderSize || h.biWidth < 1 || h.biHeight < 1) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
    return false;
  if (!(h.biCompression == BI_RGB || (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
        (h.biCompression == BI_RLE4 && h.biBitCount == 4)))
    return false;
  std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
  // A row of 32-bit pixels is made for every row drawn; refuse what could never be held.
  if (std::uint64_t(h.biWidth) * 4 > MemLimit() || stride * std::uint64_t(h.biHeight) > (std::uint64_t(1) << 40))
    return false;
  out->width = h.biWidth;
  out->height = h.biHeight;
  out->bitCount = h.biBitCount;
  out->compression = h.biCompression;
  out->stride = std::size_t(stride);
  out->colors.fill(0xFF000000u);
  if (h.biBitCount != 24) {
    std::size_t n = std::min<std::size_t>(DibNumColors(h), (info.size() - kInfoHeaderSize) / 4);
    n = std::min<std::size_t>(n, 256);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* e = info.data() + kInfoHeaderSize + 4 * i;
      out->colors[i] = PixelFromRgb(e[2], e[1], e[0]);
    }
  }
  return true;
}

void ConvertRow(const DibLayout& d, const std::uint8_t* src, std::uint32_t* out) {
  switch (d.bitCount) {
    case 24:
      for (int x = 0; x < d.width; ++x, src += 3) out[x] = PixelFromRgb(src[2], src[1], src[0]);
      break;
    case 8:
      for (int x = 0; x < d.width; ++x) out[x] = d.colors[src[x]];
      break;
    default:  // 4 and 1 bits
      for (int x = 0; x < d.width; ++x) out[x] = d.colors[PackedIndex(src, d.bitCount, std::size_t(x))];
      break;
  }
}

// Rows of a DIB as a RowSource in top-down order. `bits` holds DIB rows firstScan ..
// firstScan + scanCount - 1 (for RLE data: the whole picture, decoded here).
struct DibRows {
  DibLayout layout;
  std::vector<std::uint8_t> decoded;
  std::span<const std::uint8_t> bits;
  std::int64_t firstScan = 0;
  std::int64_t scanCount = 0;
  std::vector<std::uint32_t> scratch;
  int cachedRow = -1;
  RowSource rows;

  bool init(std::span<const std::uint8_t> info, std::span<const std::uint8_t> data, int startScan,
            int numScans) {
    if (!ParseDib(info, &layout)) return false;
    try {
      scratch.resize(std::size_t(layout.width));
      if (layout.compression != BI_RGB) {
        std::uint64_t size = std::uint64_t(layout.stride) * std::uint64_t(layout.height);
        if (size > MemLimit()) return false;
        decoded.assign(std::size_t(size), 0);
        if (layout.compression == BI_RLE8)
          DecodeRle8(data, layout.width, layout.height, decoded);
        else
          DecodeRle4(data, layout.width, layout.height, decoded);
        bits = decoded;
        firstScan = 0;
        scanCount = layout.height;
      } else {
        bits = data;
        firstScan = startScan;
        scanCount = std::min<std::int64_t>(std::max(numScans, 0),
                                           std::int64_t(data.size() / layout.stride));
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    rows.width = layout.width;
    rows.height = layout.height;
    rows.row = [this](int y) -> const std::uint32_t* {
      std::int64_t r = std::int64_t(layout.height) - 1 - y - firstScan;  // index into bits
      if (r < 0 || r >= scanCount) return nullptr;
      if (cachedRow != y) {
        ConvertRow(layout, bits.data() + std::size_t(r) * layout.stride, scratch.data());
        cachedRow = y;
      }
      return scratch.data();
    };
    return true;
  }
};

// Colour reduction of device pixels to table indices: the exact nearest entry (smallest
// squared distance, lowest index on ties), found fast. Colour space is cut into 16 x 16 x 16
// cells; each cell, when first needed, lists the only entries that can be nearest to a
// colour inside it: those no farther from the cell than the smallest farthest-point distance
// of any entry. Recent answers are remembered as well.
class ColorMapper {
 public:
  explicit ColorMapper(std::span<const PaletteEntry> t) : table_(t) { keys_.fill(0); }

  std::uint8_t map(std::uint32_t pixel) {
    const std::uint32_t rgb = pixel & 0x00FFFFFFu;
    const std::uint32_t slot = ((rgb * 2654435761u) >> 20) & 0xFFF;
    if (keys_[slot] == (rgb | 0x01000000u)) return values_[slot];
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    const std::vector<std::uint8_t>& list = candidates((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
    std::uint8_t best = list.empty() ? 0 : list[0];
    int bestDist = INT32_MAX;
    for (std::uint8_t i : list) {
      const PaletteEntry& e = table_[i];
      int d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    }
    keys_[slot] = rgb | 0x01000000u;
    values_[slot] = best;
    return best;
  }

 private:
  // Squared distance from a value to the range lo .. lo + 15, and to its farther end.
  static int Near(int v, int lo) { int d = v < lo ? lo - v : (v > lo + 15 ? v - lo - 15 : 0); return d * d; }
  static int Far(int v, int lo) { int d = std::max(std::abs(v - lo), std::abs(v - lo - 15)); return d * d; }

  const std::vector<std::uint8_t>& candidates(int cell) {
    std::vector<std::uint8_t>& list = cells_[std::size_t(cell)];
    if (built_[std::size_t(cell)]) return list;
    built_[std::size_t(cell)] = true;
    const int r0 = (cell >> 8) * 16, g0 = ((cell >> 4) & 15) * 16, b0 = (cell & 15) * 16;
    const std::size_t n = std::min<std::size_t>(table_.size(), 256);
    int bound = INT32_MAX;
    for (std::size_t i = 0; i < n; ++i) {
      const PaletteEntry& e = table_[i];
      bound = std::min(bound, Far(e.red, r0) + Far(e.green, g0) + Far(e.blue, b0));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const PaletteEntry& e = table_[i];
      if (Near(e.red, r0) + Near(e.green, g0) + Near(e.blue, b0) <= bound)
        list.push_back(std::uint8_t(i));
    }
    return list;
  }

  std::span<const PaletteEntry> table_;
  std::array<std::uint32_t, 4096> keys_;
  std::array<std::uint8_t, 4096> values_{};
  std::vector<std::vector<std::uint8_t>> cells_ = std::vector<std::vector<std::uint8_t>>(4096);
  std::vector<bool> built_ = std::vector<bool>(4096, false);
};

void PackRow(const std::uint32_t* in, int width, int bitCount, ColorMapper* mapper,
             std::uint8_t* out, std::size_t stride) {
  std::fill(out, out + stride, 0);
  switch (bitCount) {
    case 24:
      for (int x = 0; x < width; ++x) {
        out[3 * x] = std::uint8_t(in[x]);
        out[3 * x + 1] = std::uint8_t(in[x] >> 8);
        out[3 * x + 2] = std::uint8_t(in[x] >> 16);
      }
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = mapper->map(in[x]);
      break;
    case 4:
      for (int x = 0; x < width; ++x)
        out[x >> 1] |= std::uint8_t(mapper->map(in[x]) << ((x & 1) ? 0 : 4));
      break;
    default:
      for (int x = 0; x < width; ++x)
        out[x >> 3] |= std::uint8_t((mapper->map(in[x]) & 1) << (7 - (x & 7)));
      break;
  }
}

constexpr PaletteEntry kStandard16[16] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},   {128, 0, 128, 0}, {0, 128, 128, 0}, {128, 128, 128, 0},
    {192, 192, 192, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};
constexpr PaletteEntry kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// The colour table pixels are reduced to at a depth (see GetDibBits).
std::vector<PaletteEntry> ReductionTable(int bitCount, PaletteHandle palette) {
  if (!palette) palette = DefaultPalette();
  PaletteObject* pal = FindPalette(palette);
  std::vector<PaletteEntry> table;
  const std::size_t palCount = pal ? pal->entries.size() : 0;
  if (bitCount == 8 && palCount > 0)
    table.assign(pal->entries.begin(), pal->entries.begin() + std::ptrdiff_t(std::min<std::size_t>(palCount, 256)));
  else if (bitCount == 8)
    table.assign(std::begin(kStandard16), std::end(kStandard16));
  else if (bitCount == 4 && palCount > 0 && palCount <= 16)
    table.assign(pal->entries.begin(), pal->entries.end());
  else if (bitCount == 4)
    table.assign(std::begin(kStandard16), std::end(kStandard16));
  else if (bitCount == 1 && palCount == 2)
    table.assign(pal->entries.begin(), pal->entries.end());
  else if (bitCount == 1)
    table.assign(std::begin(kBlackWhite), std::end(kBlackWhite));
  return table;
}

// Writes the table after the header in `info`, as many entries as the header has room for
// (entries past the table's end black).
void WriteColorTable(std::span<std::uint8_t> info, const BitmapInfoHeader& h,
                     const std::vector<PaletteEntry>& table) {
  if (h.biBitCount == 24) return;
  std::size_t slots = std::min<std::size_t>(DibNumColors(h), (info.size() - kInfoHeaderSize) / 4);
  for (std::size_t i = 0; i < slots; ++i) {
    std::uint8_t* e = info.data() + kInfoHeaderSize + 4 * i;
    PaletteEntry c = i < table.size() ? table[i] : PaletteEntry{};
    e[0] = c.blue;
    e[1] = c.green;
    e[2] = c.red;
    e[3] = 0;
  }
}

}  // namespace

std::span<const PaletteEntry> StandardColors16() { return kStandard16; }

bool SplitPackedDib(std::span<const std::uint8_t> dib, DibView* out) {
  if (dib.size() < kInfoHeaderSize || !out) return false;
  std::uint32_t offset = DibBitsOffset(dib);
  if (offset < kInfoHeaderSize) return false;
  out->info = dib.first(offset);
  out->bits = dib.subspan(offset);
  return true;
}

int SetDibBitsToDevice(DcHandle dc, int x, int y, int width, int height, int srcX, int srcY,
                       int startScan, int numScans, std::span<const std::uint8_t> info,
                       std::span<const std::uint8_t> bits) {
  DcObject* d = FindDc(dc);
  if (!d || !FindBitmap(d->state.bitmap)) return 0;
  DibRows rows;
  if (!rows.init(info, bits, startScan, numScans)) return 0;
  std::int64_t top = std::int64_t(rows.layout.height) - srcY - height;
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  if (!BlitFromRows(*d, x, y, width, height, &rows.rows, srcX, int(top), SRCCOPY)) return 0;
  return numScans;
}

int StretchDibBits(DcHandle dc, int x, int y, int width, int height, int srcX, int srcY,
                   int srcWidth, int srcHeight, std::span<const std::uint8_t> info,
                   std::span<const std::uint8_t> bits, std::uint32_t rop) {
  DcObject* d = FindDc(dc);
  if (!d || !FindBitmap(d->state.bitmap)) return 0;
  DibRows rows;
  if (!rows.init(info, bits, 0, INT32_MAX)) return 0;
  // Bottom-up source rows to the top-down numbering of the row source.
  const std::int64_t H = rows.layout.height;
  std::int64_t top = srcHeight > 0 ? H - srcY - srcHeight : H - 2 - srcY - srcHeight;
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  if (!StretchFromRows(*d, x, y, width, height, rows.rows, srcX, int(top), srcWidth, srcHeight,
                       rop))
    return 0;
  return srcHeight < 0 ? -srcHeight : srcHeight;
}

int SetDibBits(BitmapHandle bitmap, int startScan, int numScans,
               std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  if (!FindBitmap(bitmap)) return 0;
  DibRows rows;
  if (!rows.init(info, bits, startScan, numScans)) return 0;
  DcObject target;  // a context of our own, never registered: origin 0, no clip
  target.state.bitmap = bitmap;
  if (!BlitFromRows(target, 0, 0, rows.layout.width, rows.layout.height, &rows.rows, 0, 0, SRCCOPY))
    return 0;
  return rows.layout.compression == BI_RGB ? numScans : rows.layout.height;
}

BitmapHandle CreateBitmapFromDib(std::span<const std::uint8_t> info,
                                 std::span<const std::uint8_t> bits) {
  DibLayout layout;
  if (!ParseDib(info, &layout)) return 0;
  BitmapHandle bm = CreateDeviceBitmap(layout.width, layout.height);
  if (!bm) return 0;
  if (!SetDibBits(bm, 0, layout.height, info, bits)) {
    DeleteDeviceBitmap(bm);
    return 0;
  }
  return bm;
}

int GetDibBits(BitmapHandle bitmap, PaletteHandle palette, int startScan, int numScans,
               std::span<std::uint8_t> info, std::span<std::uint8_t> bits) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm || info.size() < kInfoHeaderSize) return 0;
  BitmapInfoHeader h = ReadInfoHeader(info);
  const int bc = h.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 24) return 0;
  if (!(h.biCompression == BI_RGB || (h.biCompression == BI_RLE8 && bc == 8) ||
        (h.biCompression == BI_RLE4 && bc == 4)))
    return 0;
  h.biSize = kInfoHeaderSize;
  h.biWidth = bm->width;
  h.biHeight = bm->height;
  h.biPlanes = 1;

  const std::vector<PaletteEntry> table = ReductionTable(bc, palette);
  WriteColorTable(info, h, table);

  const std::size_t stride = std::size_t(DibRowStride(bm->width, bc));
  const std::uint64_t plainSize = std::uint64_t(stride) * std::uint64_t(bm->height);
  ColorMapper mapper(table);
  const bool compressed = h.biCompression != BI_RGB;

  if (!compressed) {
    h.biSizeImage = plainSize > 0xFFFFFFFFu ? 0 : std::uint32_t(plainSize);
    if (bits.empty()) {
      WriteInfoHeader(info, h);
      return bm->height;
    }
    if (startScan < 0 || numScans < 1 || std::int64_t(startScan) + numScans > bm->height ||
        bits.size() < std::uint64_t(stride) * std::uint64_t(numScans))
      return 0;
    for (int i = 0; i < numScans; ++i) {
      int r = startScan + i;  // DIB row, from the bottom
      PackRow(bm->pixels.data() + std::size_t(bm->height - 1 - r) * std::size_t(bm->width),
              bm->width, bc, &mapper, bits.data() + std::size_t(i) * stride, stride);
    }
    WriteInfoHeader(info, h);
    return numScans;
  }

  // Compressed: reduce the whole picture, then encode it.
  if (!bits.empty() && (startScan != 0 || numScans != bm->height)) return 0;
  std::vector<std::uint8_t> plain, stream;
  try {
    if (plainSize > MemLimit()) return 0;
    plain.resize(std::size_t(plainSize));
    for (int r = 0; r < bm->height; ++r)
      PackRow(bm->pixels.data() + std::size_t(bm->height - 1 - r) * std::size_t(bm->width),
              bm->width, bc, &mapper, plain.data() + std::size_t(r) * stride, stride);
    bool ok = h.biCompression == BI_RLE8 ? EncodeRle8(plain, bm->width, bm->height, stream)
                                         : EncodeRle4(plain, bm->width, bm->height, stream);
    if (!ok || stream.size() > 0xFFFFFFFFu) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  h.biSizeImage = std::uint32_t(stream.size());
  if (bits.empty()) {
    WriteInfoHeader(info, h);
    return bm->height;
  }
  if (bits.size() < stream.size()) return 0;
  std::copy(stream.begin(), stream.end(), bits.begin());
  WriteInfoHeader(info, h);
  return bm->height;
}

namespace {
// Calls fn(dibRow, pixels) for every row of a DIB from the bottom up, as device pixels,
// holding one row at a time (an RLE stream is decoded as it goes). Rows a short
// uncompressed source does not hold are white, as in a bitmap made from it.
template <typename Fn>
void ForEachDibRow(const DibLayout& d, std::span<const std::uint8_t> bits, Fn fn) {
  std::vector<std::uint32_t> pixels(std::size_t(d.width));
  if (d.compression != BI_RGB) {
    DecodeRleRows(bits, d.width, d.height, d.bitCount, [&](int r, const std::uint8_t* row) {
      ConvertRow(d, row, pixels.data());
      fn(r, pixels.data());
    });
    return;
  }
  const std::size_t rowsGiven = bits.size() / d.stride;
  for (int r = 0; r < d.height; ++r) {
    if (std::size_t(r) < rowsGiven) ConvertRow(d, bits.data() + std::size_t(r) * d.stride, pixels.data());
    else std::fill(pixels.begin(), pixels.end(), PixelFromRgb(255, 255, 255));
    fn(r, pixels.data());
  }
}
}  // namespace

namespace {
// One source row as 24-bit blue, green, red: an index looks its colour up, a 24-bit row is
// copied. The row padding is left as it is (zero in a new block).
using BgrTable = std::array<std::uint8_t, 3 * 256>;

BgrTable BgrOfColours(const DibLayout& d) {
  BgrTable bgr;
  for (std::size_t i = 0; i < 256; ++i) {
    bgr[3 * i] = std::uint8_t(d.colors[i]);
    bgr[3 * i + 1] = std::uint8_t(d.colors[i] >> 8);
    bgr[3 * i + 2] = std::uint8_t(d.colors[i] >> 16);
  }
  return bgr;
}

void ExpandRowTo24(const DibLayout& d, const BgrTable& bgr, const std::uint8_t* src, std::uint8_t* out) {
  const int w = d.width;
  if (d.bitCount == 24) {
    std::copy(src, src + std::size_t(w) * 3, out);
    return;
  }
  auto put = [&](int x, unsigned index) {
    const std::uint8_t* c = bgr.data() + 3 * index;
    out[3 * x] = c[0];
    out[3 * x + 1] = c[1];
    out[3 * x + 2] = c[2];
  };
  switch (d.bitCount) {
    case 8: {
      // Four bytes a pixel, the fourth overwritten by the next pixel; the last pixel of the
      // row is written alone so that nothing lands past the row.
      std::array<std::uint32_t, 256> word;
      for (std::size_t i = 0; i < 256; ++i)
        word[i] = std::uint32_t(bgr[3 * i]) | std::uint32_t(bgr[3 * i + 1]) << 8 | std::uint32_t(bgr[3 * i + 2]) << 16;
      for (int x = 0; x + 1 < w; ++x) std::memcpy(out + 3 * x, &word[src[x]], 4);
      put(w - 1, src[w - 1]);
      break;
    }
    default:  // 4 and 1 bits
      for (int x = 0; x < w; ++x) put(x, PackedIndex(src, d.bitCount, std::size_t(x)));
      break;
  }
}

// ConvertDib to uncompressed 24 bits: each row expanded straight from the source's bytes
// (RLE decoded a row at a time), with no row of device pixels between.
MemHandle ConvertDibTo24(const DibLayout& source, std::span<const std::uint8_t> bits, BitmapInfoHeader h) {
  const std::size_t stride = std::size_t(DibRowStride(source.width, 24));
  const std::uint64_t size = std::uint64_t(stride) * std::uint64_t(source.height);
  if (size > 0xFFFFFFFFu || kInfoHeaderSize + size > MemLimit()) return 0;
  h.biSizeImage = std::uint32_t(size);
  ScopedMem block(MemAlloc(kInfoHeaderSize + std::size_t(size)));
  if (!block.get()) return 0;
  std::span<std::uint8_t> out = MemLock(block.get());
  WriteInfoHeader(out, h);
  std::uint8_t* pixels = out.data() + kInfoHeaderSize;
  const BgrTable bgr = BgrOfColours(source);
  try {
    if (source.compression != BI_RGB) {
      DecodeRleRows(bits, source.width, source.height, source.bitCount, [&](int r, const std::uint8_t* row) {
        ExpandRowTo24(source, bgr, row, pixels + std::size_t(r) * stride);
      });
      return block.release();
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Rows a short source does not hold are white, as in a bitmap made from it.
  const std::size_t rowsGiven = bits.size() / source.stride;
  for (int r = 0; r < source.height; ++r) {
    std::uint8_t* row = pixels + std::size_t(r) * stride;
    if (std::size_t(r) < rowsGiven) ExpandRowTo24(source, bgr, bits.data() + std::size_t(r) * source.stride, row);
    else std::fill(row, row + std::size_t(source.width) * 3, 0xFF);
  }
  return block.release();
}
}  // namespace

MemHandle ConvertDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                     PaletteHandle palette, std::uint32_t compression, int bitCount) {
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return 0;
  if (!(compression == BI_RGB || (compression == BI_RLE8 && bitCount == 8) ||
        (compression == BI_RLE4 && bitCount == 4)))
    return 0;
  DibLayout source;
  if (!ParseDib(info, &source)) return 0;
  const int width = source.width, height = source.height;

  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = std::uint16_t(bitCount);
  h.biCompression = compression;
  if (compression == BI_RGB && bitCount == 24) return ConvertDibTo24(source, bits, h);
  const std::size_t infoSize = kInfoHeaderSize + PaletteSize(h);
  const std::size_t stride = std::size_t(DibRowStride(width, bitCount));
  const std::uint64_t plainSize = std::uint64_t(stride) * std::uint64_t(height);
  if (plainSize > 0xFFFFFFFFu) return 0;
  const std::vector<PaletteEntry> table = ReductionTable(bitCount, palette);
  ColorMapper mapper(table);
  std::vector<std::uint8_t> packed, encoded;

  try {
    packed.resize(stride);
    // An RLE result is encoded twice, row by row: once to learn its size, then into the
    // block, so no whole-picture buffer is held besides the source and the result.
    std::uint64_t size = plainSize;
    if (compression != BI_RGB) {
      size = 0;
      ForEachDibRow(source, bits, [&](int r, const std::uint32_t* px) {
        PackRow(px, width, bitCount, &mapper, packed.data(), stride);
        encoded.clear();
        EncodeRleRow(packed, width, bitCount, r + 1 == height, encoded);
        size += encoded.size();
      });
      if (size > 0xFFFFFFFFu) return 0;
    }
    h.biSizeImage = std::uint32_t(size);
    if (infoSize + size > MemLimit()) return 0;
    ScopedMem block(MemAlloc(infoSize + std::size_t(size)));
    if (!block.get()) return 0;
    std::span<std::uint8_t> out = MemLock(block.get());
    WriteInfoHeader(out, h);
    WriteColorTable(out.first(infoSize), h, table);
    std::uint8_t* pixels = out.data() + infoSize;
    std::size_t at = 0;
    ForEachDibRow(source, bits, [&](int r, const std::uint32_t* px) {
      if (compression == BI_RGB) {
        PackRow(px, width, bitCount, &mapper, pixels + std::size_t(r) * stride, stride);
        return;
      }
      PackRow(px, width, bitCount, &mapper, packed.data(), stride);
      encoded.clear();
      EncodeRleRow(packed, width, bitCount, r + 1 == height, encoded);
      const std::size_t n = std::min(encoded.size(), std::size_t(size) - at);
      std::copy(encoded.begin(), encoded.begin() + std::ptrdiff_t(n), pixels + at);
      at += n;
    });
    return block.release();
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
