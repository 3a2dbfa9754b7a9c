// Everything the program asks of libpng. libpng reports errors by jumping back to the
// setjmp of the routine that called it, so each routine that calls into libpng
// (ReadHeader, ReadRows, WriteRows) keeps nothing with a destructor of its own: the state it
// works on lives in a record made by its caller, which also destroys the libpng structures.
#include "formats/png/png_format.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "formats/colour_sampling.h"
#include "formats/library_picture.h"
#include "formats/partial_picture.h"
#include "formats/writer_colours.h"
#include "formats/writer_source.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr const char* kLibrary = "libpng";
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kSampleEntries = 4096;
constexpr int kGreyLevels = 256;
constexpr int kMaxPaletteEntries = 256;
constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;

void OnError(png_structp png, png_const_charp message) {
  LibraryNote(kLibrary, message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message) { LibraryNote(kLibrary, message); }

// ---- reading ------------------------------------------------------------------------

struct PngReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FileHandle file = kNoFile;
  // From the header.
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0, passes = 1;
  TableColour palette[kMaxPaletteEntries] = {};
  int paletteEntries = 0;
  // Progress of the rows.
  int pass = 0;
  png_uint_32 row = 0;
  bool rowsComplete = false;
  bool cancelled = false;

  PngReadState() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  PngReadState(const PngReadState&) = delete;
  PngReadState& operator=(const PngReadState&) = delete;
  bool ok() const { return png && info; }
  bool palettePicture() const { return colourType == PNG_COLOR_TYPE_PALETTE; }
  bool greyPicture() const { return (colourType & PNG_COLOR_MASK_COLOR) == 0; }
  // Palette pictures of 1 and 4 bits keep their depth: their rows are packed as a DIB's are.
  int packedBits() const { return palettePicture() && (bitDepth == 1 || bitDepth == 4) ? bitDepth : 0; }
};

void ReadFromFile(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (FileRead(state->file, out, count) != static_cast<long long>(count)) png_error(png, "the file ends");
}

// Reads the chunks before the image data and sets the transformations that give one byte
// per pixel (palette index or grey level) or blue, green, red.
bool ReadHeader(PngReadState& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s, ReadFromFile);
  png_set_sig_bytes(s.png, kSignatureBytes);
  // No chunk may need more memory than the program's limit (text and profile chunks).
  png_set_chunk_malloc_max(s.png, MemLimit());
  png_read_info(s.png, s.info);
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &s.bitDepth, &s.colourType, &s.interlace, nullptr, nullptr);
  if (s.bitDepth == 16) png_set_scale_16(s.png);
  if (s.colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(s.png);
  if (s.palettePicture() && s.bitDepth < 8 && !s.packedBits()) png_set_packing(s.png);
  if (s.greyPicture() && s.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  if (!s.palettePicture() && !s.greyPicture()) png_set_bgr(s.png);
  s.passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  if (s.palettePicture()) {
    png_colorp entries = nullptr;
    int count = 0;
    if (!png_get_PLTE(s.png, s.info, &entries, &count) || !entries) png_error(s.png, "no palette");
    s.paletteEntries = std::clamp(count, 0, kMaxPaletteEntries);
    for (int i = 0; i < s.paletteEntries; ++i) s.palette[i] = TableColour{entries[i].red, entries[i].green, entries[i].blue};
  }
  return true;
}

// Reads every row of every pass into the picture's rows (interlace passes fill in the rows
// the earlier passes began).
bool ReadRows(PngReadState& s, const PictureRows& rows) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  for (s.pass = 0; s.pass < s.passes; ++s.pass) {
    for (s.row = 0; s.row < s.height; ++s.row) {
      png_read_row(s.png, rows.FromTop(s.row), nullptr);
      if (s.pass + 1 == s.passes && !StatusProgress(s.row + 1, s.height)) {
        s.cancelled = true;
        return true;
      }
    }
  }
  s.rowsComplete = true;
  png_read_end(s.png, nullptr);
  return true;
}

// The table of the picture the header describes: the palette (to 2^depth entries), 256
// grey levels, or none for 24 bits.
std::vector<TableColour> PictureTable(const PngReadState& s) {
  std::vector<TableColour> table;
  if (s.palettePicture()) {
    table.assign(s.palette, s.palette + s.paletteEntries);
    table.resize(std::size_t(1) << (s.packedBits() ? s.bitDepth : 8));
  } else if (s.greyPicture()) {
    for (int i = 0; i < kGreyLevels; ++i) table.push_back(TableColour{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  }
  return table;
}

// Opens the PNG on the file (at its start) and reads its header; false when it is not one.
bool OpenPng(FileHandle file, PngReadState& s) {
  std::uint8_t signature[kSignatureBytes];
  if (FileSeek(file, 0, 0) != 0 || FileRead(file, signature, kSignatureBytes) != long(kSignatureBytes) ||
      png_sig_cmp(signature, 0, kSignatureBytes) != 0)
    return false;
  s.file = file;
  return s.ok() && ReadHeader(s) && s.width <= kMaxSide && s.height <= kMaxSide;
}

// ---- writing ------------------------------------------------------------------------

struct PngWriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  OutputFile* file = nullptr;
  bool cancelled = false;

  PngWriteState() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngWriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  PngWriteState(const PngWriteState&) = delete;
  PngWriteState& operator=(const PngWriteState&) = delete;
  bool ok() const { return png && info; }
};

void WriteToFile(png_structp png, png_bytep data, png_size_t count) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  if (!state->file->write(data, count)) png_error(png, "the file could not be written");
}
void FlushFile(png_structp) {}

bool WriteRows(PngWriteState& s, const WriterSource& src, const png_color* palette, int paletteEntries) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  const BitmapInfoHeader& bi = src.info;
  const std::uint32_t width = std::uint32_t(bi.biWidth), height = std::uint32_t(bi.biHeight);
  png_set_write_fn(s.png, &s, WriteToFile, FlushFile);
  const bool colour = bi.biBitCount == 24;
  png_set_IHDR(s.png, s.info, width, height, colour ? 8 : bi.biBitCount, colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!colour) png_set_PLTE(s.png, s.info, palette, paletteEntries);
  png_write_info(s.png, s.info);
  if (colour) png_set_bgr(s.png);
  for (std::uint32_t r = 0; r < height; ++r) {
    // The PackedDib's rows are bottom-up; PNG rows top-down.
    png_write_row(s.png, src.rows + std::size_t(height - 1 - r) * src.stride);
    if (!StatusProgress(r + 1, height)) {
      s.cancelled = true;
      return true;
    }
  }
  png_write_end(s.png, nullptr);
  return true;
}

}  // namespace

MemHandle PngReadInfo(FileHandle file) {
  PngReadState s;
  if (!OpenPng(file, s)) return 0;
  MemHandle header = MakeLibraryPictureHeader(s.width, s.height, PictureTable(s), s.packedBits());
  if (!header) {
    LibraryNote(kLibrary, "the picture is too large to hold");
    return 0;
  }
  TechInfoPrintf("PngReadInfo: read by libpng: %d bits, colour type %d%s\r\n", s.bitDepth, s.colourType,
                 s.interlace != PNG_INTERLACE_NONE ? ", interlaced" : "");
  SetFormatName("PNG");
  return header;
}

MemHandle PngReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  PngReadState s;
  if (!OpenPng(file.get(), s)) return 0;
  ScopedMem header(MakeLibraryPictureHeader(s.width, s.height, PictureTable(s), s.packedBits()));
  if (!header.get()) return 0;
  ScopedMem dib(MakeLibraryPictureDib(header.get()));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  PictureRows rows;
  if (!LockPictureRows(MemLock(dib.get()), &rows)) return 0;
  if (!ReadRows(s, rows) && !s.rowsComplete) {
    // Nothing decoded at all is no picture.
    if (s.pass == 0 && s.row == 0) return 0;
    NotePartialPicture("PngReadDib", s.pass + 1 == s.passes ? s.row : 0, s.height,
                       s.passes > 1 ? "libpng stopped in an interlace pass" : "libpng stopped");
  }
  if (s.cancelled) return 0;
  if (rows.bitCount == 24) {
    ColourSampler sampler = MakeColourSampler(kSampleEntries, false);
    for (std::uint32_t y = 0; y < rows.height; ++y) SampleRow(sampler, rows.FromTop(y), rows.width);
    ReplaceCurrentPalette(sampler);
  }
  return dib.release();
}

int PngWrite(const std::string& fileName, MemHandle dib, std::uint16_t) {
  WriterSource src;
  if (!GetWriterSource(dib, kMaxSide, src)) return 0;
  const int bits = src.info.biBitCount;
  // A palette PNG holds at most 2^bits entries; the ones the writer colours lack are black.
  std::vector<png_color> palette;
  if (bits != 24) {
    for (const PaletteEntry& e : WriterColours(dib)) palette.push_back(png_color{e.red, e.green, e.blue});
    palette.resize(std::size_t(1) << bits, png_color{0, 0, 0});
  }
  OutputFile file(fileName);
  if (!file.ok()) return 0;
  SetFormatName("PNG");
  StatusShowFormat(dib);
  PngWriteState s;
  s.file = &file;
  if (!s.ok() || !WriteRows(s, src, palette.data(), int(palette.size()))) return 0;
  return file.keep() && !s.cancelled ? 1 : 0;
}
