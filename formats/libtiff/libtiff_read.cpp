// Reading TIFF files through libtiff. The file is handed to the library through our own
// descriptor (read, seek and size only), the library's allocations are held to MemLimit(),
// and its errors and warnings go to the TechInfoLog instead of standard error. Rows come
// from libtiff's RGBA interface, one strip or tile row at a time, so a part that cannot be
// decoded ends the picture at a known row.
#include "formats/libtiff/libtiff_format.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "formats/colour_sampling.h"
#include "formats/library_picture.h"
#include "formats/partial_picture.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr const char* kLibrary = "libtiff";
constexpr std::size_t kSampleEntries = 4096;
constexpr int kGreyLevels = 256;

FileHandle FileOf(thandle_t h) { return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(h)); }

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
  if (size < 0) return -1;
  long long got = FileRead(FileOf(h), buffer, static_cast<std::size_t>(size));
  return got < 0 ? -1 : static_cast<tmsize_t>(got);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  long long at = FileSeek(FileOf(h), static_cast<long long>(offset), whence);
  return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}
int CloseProc(thandle_t) { return 0; }  // the descriptor belongs to the caller
toff_t SizeProc(thandle_t h) {
  long long length = FileLength(FileOf(h));
  return length < 0 ? 0 : static_cast<toff_t>(length);
}
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Errors the library reported while a file was open (warnings are only logged).
struct ErrorCount {
  int errors = 0;
};

int NoteError(TIFF*, void* count, const char* module, const char* format, va_list args);

int NoteMessage(TIFF*, void*, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  char line[600];
  std::snprintf(line, sizeof line, "%s: %s", module ? module : "", text);
  LibraryNote(kLibrary, line);
  return 1;  // handled: nothing reaches standard error
}

int NoteError(TIFF* tif, void* count, const char* module, const char* format, va_list args) {
  if (count) ++static_cast<ErrorCount*>(count)->errors;
  return NoteMessage(tif, nullptr, module, format, args);
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenTiff(FileHandle file, ErrorCount* errors) {
  if (FileSeek(file, 0, 0) != 0) return nullptr;
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(MemLimit()));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), NoteError, errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), NoteMessage, nullptr);
  // "m": no memory mapping, everything goes through the procedures above.
  TIFF* tif = TIFFClientOpenExt("TIFF", "rm", reinterpret_cast<thandle_t>(static_cast<std::intptr_t>(file)), ReadProc,
                                WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options.get());
  return TiffPtr(tif);
}

// What the picture becomes: an 8-bit image (grey levels or the colour map) or 24 bits.
struct LibTiffLayout {
  std::uint32_t width = 0, height = 0;  // as stored
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t photometric = 0, bitsPerSample = 0, samplesPerPixel = 0, compression = 0;
  bool grey = false;
  std::vector<TableColour> table;  // empty: 24 bits
};

// A colour map of 16-bit values, or of 8-bit ones when every value is below 256 (as libtiff
// itself takes such maps).
std::vector<TableColour> ColourMapTable(TIFF* tif, std::uint16_t bits) {
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return {};
  const std::size_t n = std::size_t(1) << bits;
  bool eightBit = true;
  for (std::size_t i = 0; i < n; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
  const int shift = eightBit ? 0 : 8;
  std::vector<TableColour> table(n);
  for (std::size_t i = 0; i < n; ++i)
    table[i] = TableColour{std::uint8_t(red[i] >> shift), std::uint8_t(green[i] >> shift), std::uint8_t(blue[i] >> shift)};
  return table;
}

// Extra samples are read as associated alpha, which libtiff passes on unchanged: the colour
// channels as stored, the alpha dropped later (unassociated alpha would be multiplied in).
void KeepColoursAsStored(TIFF* tif) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0) return;
  std::vector<std::uint16_t> associated(count, EXTRASAMPLE_ASSOCALPHA);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, associated.data());
}

bool ReadLayout(TIFF* tif, LibTiffLayout* layout) {
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout->width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout->height))
    return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout->bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout->samplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &layout->compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &layout->orientation);
  if (layout->orientation < ORIENTATION_TOPLEFT || layout->orientation > ORIENTATION_LEFTBOT)
    layout->orientation = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout->photometric)) layout->photometric = PHOTOMETRIC_MINISWHITE;
  KeepColoursAsStored(tif);
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) {
    LibraryNote(kLibrary, message);
    return false;
  }
  std::uint16_t extra = 0;
  std::uint16_t* kinds = nullptr;
  TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds);
  const bool oneSample = layout->samplesPerPixel >= 1 && layout->samplesPerPixel - extra == 1;
  if (oneSample && layout->photometric == PHOTOMETRIC_PALETTE && layout->bitsPerSample <= 8) {
    layout->table = ColourMapTable(tif, layout->bitsPerSample);
    if (layout->table.empty()) return false;
  } else if (oneSample && (layout->photometric == PHOTOMETRIC_MINISBLACK || layout->photometric == PHOTOMETRIC_MINISWHITE)) {
    layout->grey = true;
    for (int i = 0; i < kGreyLevels; ++i) layout->table.push_back(TableColour{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  }
  return true;
}

// Turns RGBA pixels back into table indices (grey: the level itself).
class IndexOfColour {
 public:
  explicit IndexOfColour(const LibTiffLayout& layout) : grey_(layout.grey) {
    for (std::size_t i = layout.table.size(); i-- > 0;) index_[Key(layout.table[i])] = std::uint8_t(i);
  }
  std::uint8_t operator()(std::uint32_t abgr) const {
    if (grey_) return std::uint8_t(TIFFGetR(abgr));
    auto it = index_.find(abgr & 0xFFFFFFu);
    return it == index_.end() ? 0 : it->second;
  }

 private:
  static std::uint32_t Key(const TableColour& c) {
    return std::uint32_t(c.red) | (std::uint32_t(c.green) << 8) | (std::uint32_t(c.blue) << 16);
  }
  bool grey_;
  std::unordered_map<std::uint32_t, std::uint8_t> index_;
};

// Orientations 5 to 8 store the picture's columns as rows.
bool Transposed(const LibTiffLayout& layout) { return layout.orientation >= ORIENTATION_LEFTTOP; }
std::uint32_t ShownWidth(const LibTiffLayout& layout) { return Transposed(layout) ? layout.height : layout.width; }
std::uint32_t ShownHeight(const LibTiffLayout& layout) { return Transposed(layout) ? layout.width : layout.height; }

// Where the stored pixel (x, y) is shown, counted from the top left of the picture.
void ShownAt(const LibTiffLayout& layout, std::uint32_t x, std::uint32_t y, std::uint32_t* sx, std::uint32_t* sy) {
  const std::uint32_t w = layout.width, h = layout.height;
  switch (layout.orientation) {
    case ORIENTATION_TOPRIGHT: *sx = w - 1 - x; *sy = y; break;
    case ORIENTATION_BOTRIGHT: *sx = w - 1 - x; *sy = h - 1 - y; break;
    case ORIENTATION_BOTLEFT: *sx = x; *sy = h - 1 - y; break;
    case ORIENTATION_LEFTTOP: *sx = y; *sy = x; break;
    case ORIENTATION_RIGHTTOP: *sx = h - 1 - y; *sy = x; break;
    case ORIENTATION_RIGHTBOT: *sx = h - 1 - y; *sy = w - 1 - x; break;
    case ORIENTATION_LEFTBOT: *sx = y; *sy = w - 1 - x; break;
    default: *sx = x; *sy = y; break;
  }
}

}  // namespace

MemHandle LibTiffReadInfo(FileHandle file) {
  ErrorCount errors;
  TiffPtr tif = OpenTiff(file, &errors);
  if (!tif) return 0;
  LibTiffLayout layout;
  if (!ReadLayout(tif.get(), &layout)) return 0;
  MemHandle header = MakeLibraryPictureHeader(ShownWidth(layout), ShownHeight(layout), layout.table);
  if (!header) {
    LibraryNote(kLibrary, "the picture is too large to hold");
    return 0;
  }
  TechInfoPrintf("LibTiffReadInfo: read by libtiff: %u samples of %u bits, photometric %u, compression %u\r\n",
                 unsigned(layout.samplesPerPixel), unsigned(layout.bitsPerSample), unsigned(layout.photometric),
                 unsigned(layout.compression));
  SetFormatName("TIFF");
  return header;
}

MemHandle LibTiffReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  ErrorCount errors;
  TiffPtr tif = OpenTiff(file.get(), &errors);
  if (!tif) return 0;
  LibTiffLayout layout;
  if (!ReadLayout(tif.get(), &layout)) return 0;
  ScopedMem header(MakeLibraryPictureHeader(ShownWidth(layout), ShownHeight(layout), layout.table));
  if (!header.get()) return 0;
  ScopedMem dib(MakeLibraryPictureDib(header.get()));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  PictureRows rows;
  if (!LockPictureRows(MemLock(dib.get()), &rows)) return 0;

  char message[1024] = "";
  TIFFRGBAImage image;
  // Errors do not stop the library (a damaged strip keeps what it decoded, as libtiff's own
  // tools show it); they are counted, and the first band with one makes a partial picture.
  if (!TIFFRGBAImageBegin(&image, tif.get(), 0, message)) {
    LibraryNote(kLibrary, message);
    return 0;
  }
  std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&image, TIFFRGBAImageEnd);
  // Rows come as stored; the orientation is applied when they are placed.
  image.req_orientation = layout.orientation;

  // One strip or one row of tiles at a time, so that each is decoded once.
  std::uint32_t band = 0;
  if (TIFFIsTiled(tif.get())) TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
  else TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
  band = std::clamp<std::uint32_t>(band, 1, layout.height);
  const std::uint64_t rowBytes = std::uint64_t(layout.width) * 4;
  if (rowBytes * band > MemLimit()) band = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, MemLimit() / rowBytes));
  if (rowBytes * band > MemLimit()) return 0;
  std::vector<std::uint32_t> raster;
  try {
    raster.resize(std::size_t(layout.width) * band);
  } catch (const std::bad_alloc&) {
    return 0;
  }

  const bool deep = layout.table.empty();
  const IndexOfColour indexOf(layout);
  const int errorsBefore = errors.errors;
  for (std::uint32_t y = 0; y < layout.height; y += band) {
    const std::uint32_t count = std::min(band, layout.height - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    const int ok = TIFFRGBAImageGet(&image, raster.data(), layout.width, count);
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::uint32_t* src = raster.data() + std::size_t(r) * layout.width;
      for (std::uint32_t x = 0; x < layout.width; ++x) {
        std::uint32_t sx, sy;
        ShownAt(layout, x, y + r, &sx, &sy);
        std::uint8_t* dst = rows.FromTop(sy);
        if (deep) {
          dst[3 * sx] = std::uint8_t(TIFFGetB(src[x]));
          dst[3 * sx + 1] = std::uint8_t(TIFFGetG(src[x]));
          dst[3 * sx + 2] = std::uint8_t(TIFFGetR(src[x]));
        } else {
          dst[sx] = indexOf(src[x]);
        }
      }
    }
    if (!ok || errors.errors != errorsBefore) {
      NotePartialPicture("LibTiffReadDib", y, layout.height, "libtiff could not decode the rows from there");
      break;
    }
    if (!StatusProgress(y + count, layout.height)) return 0;
  }
  if (deep) {
    ColourSampler sampler = MakeColourSampler(kSampleEntries, false);
    for (std::uint32_t y = 0; y < rows.height; ++y) SampleRow(sampler, rows.FromTop(y), rows.width);
    ReplaceCurrentPalette(sampler);
  }
  return dib.release();
}
