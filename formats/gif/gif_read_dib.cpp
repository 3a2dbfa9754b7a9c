// Pixel pass of the GIF reader: paints every image of the file into one canvas.
//
// After the header (see gif_read_info.cpp) come blocks, each introduced by one byte:
//   "!" (0x21) extension: a label byte, then sub-blocks ended by a zero length. Labels acted on:
//       0xF9 graphic control: one 4-byte sub-block: u8 flags (bits 2-4 disposal, bit 1 user
//            input, bit 0 transparent colour given), u16 delay in hundredths, u8 transparent
//            index
//       0x01 plain text: a 12-byte first sub-block: u16 grid left, top, width, height, u8 cell
//            width, cell height, foreground index, background index; then the text
//       0xFE comment: text sub-blocks
//       anything else is skipped sub-block by sub-block
//   "," (0x2C) image: descriptor (see gif_read_info.cpp), local colour table, u8 LZW minimum
//       code size, data sub-blocks (gif_lzw_decode.h) ended by a zero length
//   ";" (0x3B) trailer
//
// The canvas keeps the depth the header pass chose. Its colour table is the merged palette:
// each image's colours are looked up in it and added when new, and the image's pixels are
// stored through the resulting index map. A canvas can index only 2, 16 or 256 colours; a
// colour that finds no free entry is stored as the nearest colour already there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/gif/gif_format.h"
#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_lzw_decode.h"
#include "formats/gif/gif_read_internal.h"
#include "formats/gif/gif_source.h"
#include "platform/core/byte_order.h"
#include "formats/gif/gif_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

struct ImageDesc {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int flags = 0;
};

// Working state of one pixel pass.
struct GifDecode {
  GifSource src;
  GifScreen screen;
  std::string name;

  // The PackedDib under construction. While decoding, the colour table has room for every
  // entry the depth can index, so the pixel rows never move; they move once at the end.
  MemHandle dib = 0;
  int bits = 8;
  int capacity = 256;
  std::size_t stride = 0;
  std::size_t pixelOffset = 0;

  PaletteEntry working[256];
  int count = 0;
  PaletteEntry base[256];
  int baseCount = 0;
  std::uint8_t remap[256];
  int remapCount = 0;          // entries of the image's colour table behind remap
  bool copyDirect = false;     // 8-bit canvas, identity map covering every possible value
  bool colorsChanged = false;  // the colour table differs from CurrentHeader's copy
  bool paletteShrank = false;  // a new palette started; older pixels may lie beyond it

  // The graphic control that applies to the next image or text overlay: its bytes as read so
  // far (a later extension overwrites what its sub-blocks hold) and what they say.
  std::uint8_t controlBytes[kGifGraphicControlSize] = {};
  GifGraphicControl control;
  int imageCount = 0;
  bool firstInterlaced = false;
  std::size_t bitmapBudget = 0;  // bytes of frame bitmaps still allowed
  bool frameListFull = false;
  bool cancelled = false;

  std::string title;
  std::string description;
  std::unique_ptr<GifLzwDecoder> lzw;

  // While a frame list is kept, the image's own indices and colours are kept too, so that a
  // frame shows the image's true colours even where the canvas depth cannot index them.
  bool keepRaw = false;
  std::vector<std::uint8_t> raw;    // width x height indices of the current image
  std::vector<int> rowFilled;       // pixels decoded in each row of the current image
  PaletteEntry imageColors[256];
  int imageColorCount = 0;

  std::uint8_t* Row(int r) {
    return MemLock(dib).data() + pixelOffset + std::size_t(screen.height - 1 - r) * stride;
  }
};

// A device bitmap of a rectangle of the canvas in its current colours; 0 when the size is
// empty or the frames' bitmap budget is spent. With `raw`, the first rowFilled[y] pixels of
// each row are taken from the image's own indices and colours instead (see keepRaw).
BitmapHandle CanvasBitmap(GifDecode& g, int left, int top, int width, int height,
                          const std::uint8_t* raw = nullptr) {
  if (width <= 0 || height <= 0) return 0;
  std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  if (bytes > g.bitmapBudget) return 0;
  BitmapHandle bmp = CreateDeviceBitmap(width, height);
  if (!bmp) return 0;
  g.bitmapBudget -= bytes;
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = g.working[i < g.count ? i : 0];
    lut[i] = g.count ? PixelFromRgb(e.red, e.green, e.blue) : PixelFromRgb(0, 0, 0);
  }
  std::uint32_t imageLut[256];
  if (raw) {
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& e = i < g.imageColorCount ? g.imageColors[i] : g.working[g.remap[i] < g.count ? g.remap[i] : 0];
      imageLut[i] = PixelFromRgb(e.red, e.green, e.blue);
    }
  }
  std::uint32_t* px = DeviceBitmapPixels(bmp).data();
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = px + std::size_t(y) * std::size_t(width);
    int x = 0;
    if (raw) {
      const std::uint8_t* in = raw + std::size_t(y) * std::size_t(width);
      for (int filled = g.rowFilled[std::size_t(y)]; x < filled; ++x) out[x] = imageLut[in[x]];
      if (x == width) continue;
    }
    const std::uint8_t* row = g.Row(top + y);
    if (g.bits == 8) {
      for (; x < width; ++x) out[x] = lut[row[left + x]];
    } else {
      for (; x < width; ++x) out[x] = lut[PackedIndex(row, g.bits, std::size_t(left + x))];
    }
  }
  return bmp;
}

PaletteHandle WorkingPaletteCopy(const GifDecode& g) {
  if (g.count <= 0) return 0;
  return CreatePaletteFromEntries(std::span<const PaletteEntry>(g.working, std::size_t(g.count)));
}

// Adds a frame to GifFrameList; the frame's objects are deleted when it cannot be kept.
void AddFrame(GifDecode& g, const GifFrame& frame) {
  if (GifAppendFrame(GifFrameList, frame)) return;
  if (!g.frameListFull) TechInfoPrintf("Frame list full\r\n");
  g.frameListFull = true;
  if (frame.kind == kGifFrameText) MemFree(frame.content);
  else DeleteDeviceBitmap(frame.content);
  DeleteLogPalette(frame.palette);
}

// Creates GifFrameList with frame 0, the first picture as a whole, when it does not exist.
void EnsureFrameList(GifDecode& g) {
  if (GifFrameList) return;
  GifFrameList = GifNewFrameList();
  if (!GifFrameList) return;
  ReleaseGifFrameList = GifReleaseFrameList;
  GifFrame f;
  f.kind = kGifFrameImage;
  f.width = std::uint16_t(g.screen.width);
  f.height = std::uint16_t(g.screen.height);
  f.interlaced = g.firstInterlaced ? 1 : 0;
  f.content = CanvasBitmap(g, 0, 0, g.screen.width, g.screen.height);
  if (!f.content) TechInfoPrintf("Could not create bitmap\r\n");
  f.palette = WorkingPaletteCopy(g);
  AddFrame(g, f);
}

// Writes the canvas header with a colour table of the working palette (blue, green, red, 1)
// at the start of `out`, which has room for it.
void WriteCanvasHeader(const GifDecode& g, std::span<std::uint8_t> out) {
  BitmapInfoHeader h = ReadInfoHeader(MemLock(g.dib));
  h.biClrUsed = h.biClrImportant = std::uint32_t(g.count);
  WriteInfoHeader(out, h);
  const auto table = DibColourTable(out);
  for (int i = 0; i < g.count; ++i)
    SetColourEntry(table, std::size_t(i), g.working[i].red, g.working[i].green, g.working[i].blue);
}

// The canvas's colours changed: CurrentPalette and CurrentHeader follow them.
void SetCanvasColours(GifDecode& g) {
  if (!g.colorsChanged) return;
  g.colorsChanged = false;
  PaletteHandle pal = WorkingPaletteCopy(g);
  if (pal) {
    DeleteLogPalette(CurrentPalette);
    CurrentPalette = pal;
  } else {
    ReportError("Create palette failed");
  }
  MemHandle header = MemAlloc(kInfoHeaderSize + std::size_t(g.count) * 4);
  if (!header) return;
  WriteCanvasHeader(g, MemLock(header));
  if (CurrentHeader != CurrentDib) MemFree(CurrentHeader);
  CurrentHeader = header;
}

int NearestEntry(const GifDecode& g, int r, int gr, int b) {
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < g.count; ++i) {
    long dr = g.working[i].red - r, dg = g.working[i].green - gr, db = g.working[i].blue - b;
    long dist = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || dist < bestDist) { bestDist = dist; best = i; }
  }
  return best;
}

// Maps an image's colour table (m entries, red/green/blue) into the canvas palette and
// returns how many colours were added. Index values beyond the table map to entry 0.
int MergeColours(GifDecode& g, const std::uint8_t* rgb, int m) {
  int added = 0;
  for (int i = 0; i < m && i < 256; ++i) {
    std::uint8_t r = rgb[i * 3], gr = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
    int found = -1;
    for (int j = 0; j < g.count; ++j) {
      if (g.working[j].red == r && g.working[j].green == gr && g.working[j].blue == b) {
        found = j;
        break;
      }
    }
    if (found < 0 && g.count < g.capacity) {
      g.working[g.count] = PaletteEntry{r, gr, b, 0};
      found = g.count++;
      ++added;
      g.colorsChanged = true;
    }
    if (found < 0) found = NearestEntry(g, r, gr, b);
    g.remap[i] = std::uint8_t(found);
  }
  for (int i = m; i < 256; ++i) g.remap[i] = 0;
  g.remapCount = std::min(m, 256);
  return added;
}

void KeepImageColours(GifDecode& g, const std::uint8_t* rgb, int m) {
  g.imageColorCount = std::min(m, 256);
  for (int i = 0; i < g.imageColorCount; ++i)
    g.imageColors[i] = PaletteEntry{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
}

void LocalColourTable(GifDecode& g, const ImageDesc& d) {
  int m = GifTableEntries(d.flags);
  std::uint8_t rgb[768];
  g.src.Read(rgb, std::size_t(m) * kGifRgbBytes);
  KeepImageColours(g, rgb, m);
  TechInfoPrintf("Local Color Table: %d colors\r\n", m);
  if (d.left == 0 && d.top == 0 && d.width == g.screen.width && d.height == g.screen.height) {
    if (g.count) g.paletteShrank = true;
    g.count = 0;
    g.colorsChanged = true;
    TechInfoPrintf("Creating new palette\r\n");
  }
  bool wasFull = g.count >= g.capacity;
  int added = MergeColours(g, rgb, m);
  if (wasFull) return;  // nothing could change; the index map is all that was needed
  TechInfoPrintf("Added %d entries; Palette size is now %d\r\n", added, g.count);
  SetCanvasColours(g);
}

// An image without its own colour table uses the file's base colours: they are merged like
// a local table, so the colours of pixels painted before stay in the palette.
void BaseColourTable(GifDecode& g) {
  std::uint8_t rgb[768];
  for (int i = 0; i < g.baseCount; ++i) {
    rgb[i * 3] = g.base[i].red;
    rgb[i * 3 + 1] = g.base[i].green;
    rgb[i * 3 + 2] = g.base[i].blue;
  }
  KeepImageColours(g, rgb, g.baseCount);
  MergeColours(g, rgb, g.baseCount);
  SetCanvasColours(g);
}

// Stores n pixel values into a canvas row from column x on, through the image's index map.
void StorePixels(GifDecode& g, std::uint8_t* row, int x, const std::uint8_t* s, int n) {
  if (g.copyDirect) {
    std::memcpy(row + x, s, std::size_t(n));
  } else if (g.bits == 8) {
    std::uint8_t* out = row + x;
    for (int i = 0; i < n; ++i) out[i] = g.remap[s[i]];
  } else {
    for (int i = 0; i < n; ++i) SetPackedIndex(row, g.bits, std::size_t(x + i), g.remap[s[i]]);
  }
}

// Stores the first `filled` decoded pixels of image row r (counted from the image's top).
void StoreImageRow(GifDecode& g, const ImageDesc& d, int r, const std::uint8_t* pixels, int filled) {
  if (g.keepRaw) {
    std::memcpy(g.raw.data() + std::size_t(r) * std::size_t(d.width), pixels, std::size_t(filled));
    g.rowFilled[std::size_t(r)] = filled;
  }
  StorePixels(g, g.Row(d.top + r), d.left, pixels, filled);
}

// Decodes one row of the image string by string; false when the data ran out or broke.
bool DecodeRow(GifDecode& g, const ImageDesc& d, int r) {
  std::uint8_t* row = g.Row(r);
  std::uint8_t* raw = g.keepRaw ? g.raw.data() + std::size_t(r - d.top) * std::size_t(d.width) : nullptr;
  GifLzwDecoder& lzw = *g.lzw;
  int x = 0;
  while (x < d.width) {
    if (GifStringLeft(lzw) == 0 && !GifNextString(lzw)) {
      if (raw) g.rowFilled[std::size_t(r - d.top)] = x;
      return false;
    }
    const int n = std::min(d.width - x, GifStringLeft(lzw));
    const std::uint8_t* s = lzw.stack + lzw.top;
    if (raw) std::memcpy(raw + x, s, std::size_t(n));
    StorePixels(g, row, d.left + x, s, n);
    lzw.top += n;
    x += n;
  }
  if (raw) g.rowFilled[std::size_t(r - d.top)] = x;
  return true;
}

constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
constexpr int kInterlaceStep[4] = {8, 8, 4, 2};

// Rows of pass p of an image `height` rows high.
int PassRows(int p, int height) {
  if (height <= kInterlaceStart[p]) return 0;
  return (height - kInterlaceStart[p] + kInterlaceStep[p] - 1) / kInterlaceStep[p];
}

// Decodes the image string by string into its rows, in the order the rows come.
void DecodeRows(GifDecode& g, const ImageDesc& d, bool interlaced) {
  int passes = interlaced ? 4 : 1;
  std::uint32_t done = 0;
  for (int p = 0; p < passes; ++p) {
    int step = interlaced ? kInterlaceStep[p] : 1;
    for (int r = interlaced ? kInterlaceStart[p] : 0; r < d.height; r += step) {
      if (!DecodeRow(g, d, d.top + r)) {
        TechInfoPrintf("Premature EOF\r\n");
        if (!interlaced) return;
        break;
      }
      if (!StatusProgress(++done, std::uint32_t(d.height))) {
        g.cancelled = true;
        return;
      }
    }
  }
}

// Decodes the whole image into one buffer of its pixels in the order they come (strings are
// copied from where they were written before), then stores the rows. The same pixels as
// DecodeRows, which it falls back on when that buffer cannot be had.
void DecodeImagePixels(GifDecode& g, const ImageDesc& d, bool interlaced) {
  const std::size_t width = std::size_t(d.width);
  const std::size_t total = width * std::size_t(d.height);
  ScopedMem block(MemAlloc(total + kGifDecodeSlack));
  if (!block.get()) {
    DecodeRows(g, d, interlaced);
    return;
  }
  std::uint8_t* const pixels = MemLock(block.get()).data();
  GifLzwDecoder& lzw = *g.lzw;
  const int passes = interlaced ? 4 : 1;
  std::uint32_t done = 0;
  std::size_t passStart = 0;
  for (int p = 0; p < passes; ++p) {
    const int rows = interlaced ? PassRows(p, d.height) : d.height;
    const std::size_t passEnd = passStart + std::size_t(rows) * width;
    // A pass that breaks off leaves the rest of its rows as they were; the next pass goes
    // on with the data that follows.
    const std::size_t reached = GifDecodePixels(lzw, pixels, passStart, passEnd);
    const int step = interlaced ? kInterlaceStep[p] : 1;
    int r = interlaced ? kInterlaceStart[p] : 0;
    for (std::size_t at = passStart; at < reached; at += width, r += step) {
      StoreImageRow(g, d, r, pixels + at, int(std::min(width, reached - at)));
      if (reached - at < width) break;
      if (!StatusProgress(++done, std::uint32_t(d.height))) {
        g.cancelled = true;
        return;
      }
    }
    if (reached < passEnd) {
      TechInfoPrintf("Premature EOF\r\n");
      if (!interlaced) return;
    }
    passStart = passEnd;
  }
}

void DecodeImage(GifDecode& g, const ImageDesc& d, bool interlaced) {
  int b = g.src.ReadByte();
  TechInfoPrintf("Image bitcount: %d, Bits per pixel: %d\r\n", g.bits, b);
  GifLzwDecoder& lzw = *g.lzw;
  if (!GifLzwCodeSizeValid(b)) {
    TechInfoPrintf("Invalid code size %d\r\n", b);
    g.src.SkipSubBlocks();
    lzw.subBlockLeft = 0;
    lzw.terminatorRead = true;
    return;
  }
  GifLzwStart(lzw, &g.src, b);
  // Every decoded value is below 2^b (b <= 8 here, or values are cut to a byte); when the
  // map sends each of them to itself, pixels are copied as they come.
  g.copyDirect = g.bits == 8 && b <= 8 && (1 << b) <= g.remapCount;
  for (int i = 0; g.copyDirect && i < (1 << b); ++i) g.copyDirect = g.remap[i] == i;
  TechInfoPrintf(interlaced ? "Interlaced file\r\n" : "Non-interlaced file\r\n");
  DecodeImagePixels(g, d, interlaced);
}

// A frame takes the values of the graphic control before it.
void ApplyGraphicControl(const GifGraphicControl& c, GifFrame& f) {
  f.disposal = c.disposal;
  f.userInput = c.userInput ? kGifFrameWaitsForUser : 0;
  f.transparent = c.transparent ? 1 : 0;
  f.delay = std::int32_t(c.delay) * kGifDelayUnitMs;
  f.transparentIndex = c.transparentIndex;
}

// A graphic control applies to the one image or text overlay that follows it.
void ForgetGraphicControl(GifDecode& g) {
  std::memset(g.controlBytes, 0, sizeof g.controlBytes);
  g.control = GifGraphicControl{};
}

// Reads an image block (after its ","). False when the block loop must end.
bool ReadImage(GifDecode& g) {
  std::uint8_t raw[kGifImageDescriptorSize];
  g.src.Read(raw, kGifImageDescriptorSize);
  ImageDesc d{GetU16LE(raw), GetU16LE(raw + 2), GetU16LE(raw + 4), GetU16LE(raw + 6), raw[8]};
  ++g.imageCount;
  if (g.imageCount >= 2) {
    int o = g.imageCount - 1;
    char text[300];
    std::snprintf(text, sizeof text, "Reading Overlay %d: %s", o, g.name.c_str());
    StatusSetText(111, text);
    StatusProgress(0, 1);
    TechInfoPrintf("Image Overlay #%d\r\n", o);
    EnsureFrameList(g);
  }
  TechInfoPrintf("Image data:left = %d, top = %d, width = %d, height = %d\r\n", d.left, d.top,
                 d.width, d.height);
  if (d.left + d.width > g.screen.width || d.top + d.height > g.screen.height) {
    TechInfoPrintf("Overlay extends outside of main image - not processed\r\n");
    if (d.flags & kGifColourTableFlag) g.src.Skip(std::size_t(kGifRgbBytes) * GifTableEntries(d.flags));
    g.src.ReadByte();
    g.src.SkipSubBlocks();
    return true;
  }
  bool interlaced = (d.flags & kGifInterlacedFlag) != 0;
  if (g.imageCount == 1) g.firstInterlaced = interlaced;
  if (d.flags & kGifColourTableFlag) LocalColourTable(g, d);
  else BaseColourTable(g);

  g.keepRaw = GifFrameList != 0 && std::size_t(d.width) * std::size_t(d.height) <= g.bitmapBudget / 4;
  if (g.keepRaw) {
    g.raw.assign(std::size_t(d.width) * std::size_t(d.height), 0);
    g.rowFilled.assign(std::size_t(d.height), 0);
  }
  DecodeImage(g, d, interlaced);
  GifLzwDecoder& lzw = *g.lzw;
  g.src.Skip(std::size_t(lzw.subBlockLeft));
  lzw.subBlockLeft = 0;

  if (GifFrameList) {
    GifFrame f;
    f.kind = kGifFrameImage;
    f.palette = WorkingPaletteCopy(g);
    f.content = CanvasBitmap(g, d.left, d.top, d.width, d.height, g.keepRaw ? g.raw.data() : nullptr);
    if (!f.content) TechInfoPrintf("Could not create bitmap\r\n");
    f.top = std::uint16_t(d.top);
    f.left = std::uint16_t(d.left);
    f.width = std::uint16_t(d.width);
    f.height = std::uint16_t(d.height);
    ApplyGraphicControl(g.control, f);
    f.interlaced = interlaced ? 1 : 0;
    if (g.screen.signature[kGifVersionLetter] == kGif87a[kGifVersionLetter]) f.delay = kGifFrameDefaultDelay;
    AddFrame(g, f);
  }
  ForgetGraphicControl(g);

  // The zero length that ends the data should follow. One stray sub-block is passed over.
  if (g.cancelled || lzw.terminatorRead) return true;
  std::uint8_t b = g.src.ReadByte();
  if (b == kGifBlockTerminator) return true;
  g.src.Skip(b);
  if (g.src.ReadByte() != kGifBlockTerminator) {
    TechInfoPrintf("Invalid end of file\r\n");
    return false;
  }
  return true;
}

const char* DisposalName(int method) {
  switch (method) {
    case kGifDisposalNone: case kGifDisposalBackground: case kGifDisposalPrevious: return "None";
    case kGifDisposalKeep: return "Keep";
    default: return "Unknown";
  }
}

void GraphicControl(GifDecode& g) {
  for (;;) {
    std::uint8_t len = g.src.ReadByte();
    if (len == kGifBlockTerminator) break;
    std::uint8_t data[255];
    g.src.Read(data, len);
    std::memcpy(g.controlBytes, data, std::min<std::size_t>(len, kGifGraphicControlSize));
  }
  g.control = ParseGifGraphicControl(g.controlBytes);
  TechInfoPrintf(
      "Graphics Rendering block read\r\n delay = %d, disposal=%s\r\n input expected = %s, "
      "transparent =%s\r\n",
      int(g.control.delay), DisposalName(g.control.disposal), g.control.userInput ? "Yes" : "NO",
      g.control.transparent ? "Yes" : "NO");
}

bool IsWordChar(std::uint8_t c) { return c > 0x20 && c < 0x7F; }

void PlainText(GifDecode& g) {
  std::uint8_t hdr[kGifPlainTextHeaderSize] = {};
  std::uint8_t len = g.src.ReadByte();
  std::uint8_t first[255];
  g.src.Read(first, len);
  std::memcpy(hdr, first, std::min<std::size_t>(len, kGifPlainTextHeaderSize));
  int gridLeft = GetU16LE(hdr), gridTop = GetU16LE(hdr + 2);
  int gridWidth = GetU16LE(hdr + 4), gridHeight = GetU16LE(hdr + 6);
  int cellWidth = hdr[8], cellHeight = hdr[9];
  TechInfoPrintf(
      "Text Overlay: top=%d, left=%d, width=%d, height=%d\r\n char width=%d, height=%d\r\n",
      gridTop, gridLeft, gridWidth, gridHeight, cellWidth, cellHeight);
  if (len == 0) return;  // the extension ended with its first sub-block
  EnsureFrameList(g);

  // Characters per line; a zero cell width gives no line breaks.
  int perLine = cellWidth ? gridWidth / cellWidth : 0;
  std::string text;
  for (;;) {
    std::uint8_t n = g.src.ReadByte();
    if (n == 0) break;
    std::uint8_t chunk[255];
    g.src.Read(chunk, n);
    int column = 0;
    for (int i = 0; i < n; ++i) {
      std::uint8_t c = chunk[i];
      if (c == 0) continue;  // the text is kept zero-terminated
      if (perLine && column == perLine) {
        if (!text.empty() && IsWordChar(c) && IsWordChar(std::uint8_t(text.back()))) text += ' ';
        column = 0;
      }
      text += char(c);
      ++column;
    }
  }
  MemHandle block = MemAlloc(std::max<std::size_t>(256, text.size() + 1));
  if (block) std::memcpy(MemLock(block).data(), text.data(), text.size());

  GifFrame f;
  f.kind = kGifFrameText;
  ApplyGraphicControl(g.control, f);
  f.top = std::uint16_t(gridTop);
  f.left = std::uint16_t(gridLeft);
  f.width = std::uint16_t(gridWidth);
  f.height = std::uint16_t(gridHeight);
  f.textColor = hdr[10];
  f.textBackground = hdr[11];
  f.cellWidth = std::uint8_t(cellWidth);
  f.cellHeight = std::uint8_t(cellHeight);
  f.content = block;
  if (GifFrameList) AddFrame(g, f);
  else MemFree(block);

  g.title += text;
  TechInfoPrintf("%s\r\n", text.c_str());
  ForgetGraphicControl(g);
}

void Comment(GifDecode& g) {
  for (;;) {
    std::uint8_t n = g.src.ReadByte();
    if (n == 0) break;
    std::uint8_t chunk[255];
    g.src.Read(chunk, n);
    std::size_t len = 0;
    while (len < n && chunk[len]) ++len;  // the text is kept zero-terminated
    g.description.append(reinterpret_cast<const char*>(chunk), len);
  }
}

void ReadExtension(GifDecode& g) {
  std::uint8_t label = g.src.ReadByte();
  switch (label) {
    case kGifLabelGraphicControl: GraphicControl(g); break;
    case kGifLabelPlainText: PlainText(g); break;
    case kGifLabelComment: Comment(g); break;
    default: g.src.SkipSubBlocks(); break;
  }
}

MemHandle TextBlock(const std::string& text) {
  if (text.empty()) return 0;
  MemHandle h = MemAlloc(text.size() + 1);
  if (h) std::memcpy(MemLock(h).data(), text.data(), text.size());
  return h;
}

// Moves the pixel rows right after a colour table of `count` entries and writes the final
// header and colour table. Pixels left beyond the palette by a new palette become entry 0.
bool FinishCanvas(GifDecode& g) {
  auto block = MemLock(g.dib);
  std::size_t sizeImage = g.stride * std::size_t(g.screen.height);
  if (g.paletteShrank && g.count < g.capacity) {
    std::uint8_t* px = block.data() + g.pixelOffset;
    for (int r = 0; r < g.screen.height; ++r) {
      std::uint8_t* row = px + std::size_t(r) * g.stride;
      for (std::size_t x = 0; x < std::size_t(g.screen.width); ++x) {
        if (PackedIndex(row, g.bits, x) >= unsigned(g.count)) SetPackedIndex(row, g.bits, x, 0);
      }
    }
  }
  std::size_t newOffset = kInfoHeaderSize + std::size_t(g.count) * 4;
  HugeMove(block.data() + newOffset, block.data() + g.pixelOffset, std::uint32_t(sizeImage));
  WriteCanvasHeader(g, block);
  MemReAlloc(g.dib, newOffset + sizeImage);  // shrinking cannot lose data
  return true;
}

std::string FileNamePartOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

MemHandle GifReadDibBytes(WindowHandle, std::span<const std::uint8_t> bytes,
                          const std::string& name) {
  auto g = std::make_unique<GifDecode>();
  MemHandle header = GifParseHeader(bytes, 1, &g->screen);
  if (!header) return 0;
  ScopedMem headerOwner(header);
  g->name = name;
  g->src = GifSource{bytes, g->screen.dataOffset};
  BitmapInfoHeader h;
  DibInfo(header, &h);
  StatusShowFormat(header);
  if (g->screen.flags & kGifColourTableFlag)
    TechInfoPrintf("Global Color Table: %d colors\r\n", GifTableEntries(g->screen.flags));
  else TechInfoPrintf("No Global Color Table\r\n");

  g->bits = h.biBitCount;
  g->capacity = 1 << g->bits;
  g->stride = std::size_t(DibRowStride(h.biWidth, h.biBitCount));
  g->pixelOffset = kInfoHeaderSize + std::size_t(g->capacity) * 4;
  std::uint64_t total = g->pixelOffset + std::uint64_t(g->stride) * std::uint64_t(h.biHeight);
  if (total > MemLimit() || total > 0xFFFFFFFFu) return 0;
  g->dib = MemAlloc(std::size_t(total));
  if (!g->dib) return 0;
  ScopedMem dibOwner(g->dib);
  auto block = MemLock(g->dib);
  std::memcpy(block.data(), MemLock(header).data(), kInfoHeaderSize);

  // Colours: the header's table is the base palette and the first working palette.
  g->count = g->baseCount = g->screen.colorCount;
  const std::uint8_t* table = DibColourTable(MemLock(header)).data();
  for (int i = 0; i < g->count; ++i) {
    g->working[i] = PaletteEntry{table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
    g->base[i] = g->working[i];
  }
  for (int i = 0; i < 256; ++i) g->remap[i] = std::uint8_t(i < g->count ? i : 0);

  // Background: every pixel takes the background index (entry 0 when it lies beyond the
  // palette).
  int bg = GifBackgroundIndex;
  std::uint8_t fill = g->bits == 8 ? std::uint8_t(bg)
                      : g->bits == 4 ? std::uint8_t((bg << 4) | bg)
                                     : std::uint8_t(bg ? 0xFF : 0x00);
  // (A new block is zero already: a background of entry 0 needs no writing.)
  if (fill != 0)
    HugeFill(block.data() + g->pixelOffset, fill, std::uint32_t(g->stride * std::size_t(h.biHeight)));

  g->lzw = std::make_unique<GifLzwDecoder>();
  g->bitmapBudget = MemLimit();

  for (;;) {
    std::uint8_t b = g->src.ReadByte();
    bool more = true;
    if (b == kGifTrailer) {
      more = false;
    } else if (b == kGifBlockTerminator) {
      TechInfoPrintf("Invalid Trailer %x\r\n", b);
      more = false;
    } else if (b == kGifExtensionIntroducer) {
      ReadExtension(*g);
    } else if (b == kGifImageSeparator) {
      more = ReadImage(*g);
    }
    if (!StatusContinue || g->cancelled) return 0;
    if (!more) break;
  }

  FinishCanvas(*g);
  if (g->colorsChanged) SetCanvasColours(*g);
  if (!g->title.empty()) {
    MemFree(ImageTitleText);
    ImageTitleText = TextBlock(g->title);
    TechInfoPrintf("GIF89a Title data:%s\r\n", g->title.c_str());
  }
  if (!g->description.empty()) {
    MemFree(ImageDescriptionText);
    ImageDescriptionText = TextBlock(g->description);
    TechInfoPrintf("GIF89a information block:\r\n %s\r\n", g->description.c_str());
  }
  return dibOwner.release();
}

MemHandle GifReadDib(WindowHandle window, const std::string& fileName) {
  std::vector<std::uint8_t> bytes;
  {
    ScopedFile file(FileOpenRead(fileName));
    if (!file.ok() || !GifReadFileBytes(file.get(), bytes)) return 0;
  }
  return GifReadDibBytes(window, bytes, FileNamePartOf(fileName));
}
