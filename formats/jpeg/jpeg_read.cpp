// Everything the program asks of libjpeg. libjpeg reports a fatal error through error_exit,
// which here jumps back to the setjmp of the routine that called the library (ReadHeader,
// ReadRows); those routines keep nothing with a destructor of their own, and the record
// they work on (made by their caller) destroys the decompressor.
#include "formats/jpeg/jpeg_format.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "formats/colour_sampling.h"
#include "formats/library_picture.h"
#include "formats/partial_picture.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr const char* kLibrary = "libjpeg";
constexpr std::size_t kSampleEntries = 4096;
constexpr int kGreyLevels = 256;
// Progressive files can hold any number of scans, each a pass over the whole picture; real
// files have a few dozen at most.
constexpr int kMaxScans = 500;
constexpr std::uint8_t kJpegStart[2] = {0xFF, 0xD8};

struct JpegReadState {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  bool created = false;
  std::vector<std::uint8_t> bytes;  // the whole file
  std::vector<std::uint8_t> inks;   // one CMYK row
  // Where the data gave out: the output row being decoded when libjpeg said so, or -1.
  long long shortAt = -1;
  bool cancelled = false;

  JpegReadState() = default;
  ~JpegReadState() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  JpegReadState(const JpegReadState&) = delete;
  JpegReadState& operator=(const JpegReadState&) = delete;
  bool cmyk() const { return cinfo.out_color_space == JCS_CMYK; }
  bool grey() const { return cinfo.out_color_space == JCS_GRAYSCALE; }
};

JpegReadState* StateOf(j_common_ptr cinfo) { return static_cast<JpegReadState*>(cinfo->client_data); }

void NoteLibraryMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  LibraryNote(kLibrary, text);
}

void OnError(j_common_ptr cinfo) {
  NoteLibraryMessage(cinfo);
  std::longjmp(StateOf(cinfo)->jump, 1);
}

// Warnings are logged; the ones that say the data gave out mark where the picture ends.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  NoteLibraryMessage(cinfo);
  const int code = cinfo->err->msg_code;
  JpegReadState* s = StateOf(cinfo);
  if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && s->shortAt < 0)
    s->shortAt = cinfo->is_decompressor ? reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline : 0;
}

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    LibraryNote(kLibrary, "too many progressive scans");
    std::longjmp(StateOf(cinfo)->jump, 1);
  }
}

bool ReadHeader(JpegReadState& s) {
  s.cinfo.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = OnError;
  s.errors.emit_message = OnMessage;
  s.cinfo.client_data = &s;
  if (setjmp(s.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  // libjpeg keeps no more than this in memory (it has no backing store: beyond it, it fails).
  s.cinfo.mem->max_memory_to_use = static_cast<long>(MemLimit());
  s.progress.progress_monitor = LimitScans;
  s.cinfo.progress = &s.progress;
  jpeg_mem_src(&s.cinfo, s.bytes.data(), static_cast<unsigned long>(s.bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: s.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: s.cinfo.out_color_space = JCS_CMYK; break;
    default: s.cinfo.out_color_space = JCS_EXT_BGR; break;
  }
  jpeg_calc_output_dimensions(&s.cinfo);
  return true;
}

// Adobe's CMYK JPEG files store inverted inks: each colour channel is ink x black / 255.
void InksToBgr(const std::uint8_t* inks, std::uint32_t width, std::uint8_t* bgr) {
  for (std::uint32_t x = 0; x < width; ++x, inks += 4, bgr += 3) {
    const unsigned k = inks[3];
    bgr[0] = std::uint8_t((inks[2] * k + 127) / 255);
    bgr[1] = std::uint8_t((inks[1] * k + 127) / 255);
    bgr[2] = std::uint8_t((inks[0] * k + 127) / 255);
  }
}

bool ReadRows(JpegReadState& s, const PictureRows& rows) {
  if (setjmp(s.jump)) return false;
  jpeg_start_decompress(&s.cinfo);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    const JDIMENSION y = s.cinfo.output_scanline;
    JSAMPROW row = s.cmyk() ? s.inks.data() : rows.FromTop(y);
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) break;
    if (s.cmyk()) InksToBgr(s.inks.data(), rows.width, rows.FromTop(y));
    if (!StatusProgress(y + 1, s.cinfo.output_height)) {
      s.cancelled = true;
      return true;
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

// Reads the file into the record and its header; false when it is not a JPEG.
bool OpenJpeg(FileHandle file, JpegReadState& s) {
  const long long length = FileLength(file);
  if (length < 2 || std::uint64_t(length) > MemLimit() || FileSeek(file, 0, 0) != 0) return false;
  try {
    s.bytes.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (FileRead(file, s.bytes.data(), s.bytes.size()) != length) return false;
  if (std::memcmp(s.bytes.data(), kJpegStart, sizeof kJpegStart) != 0) return false;
  if (!ReadHeader(s)) return false;
  if (s.cmyk()) {
    try {
      s.inks.resize(std::size_t(s.cinfo.output_width) * 4);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

std::vector<TableColour> PictureTable(const JpegReadState& s) {
  std::vector<TableColour> table;
  if (s.grey())
    for (int i = 0; i < kGreyLevels; ++i) table.push_back(TableColour{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  return table;
}

}  // namespace

MemHandle JpegReadInfo(FileHandle file) {
  JpegReadState s;
  if (!OpenJpeg(file, s)) return 0;
  MemHandle header = MakeLibraryPictureHeader(s.cinfo.output_width, s.cinfo.output_height, PictureTable(s));
  if (!header) {
    LibraryNote(kLibrary, "the picture is too large to hold");
    return 0;
  }
  TechInfoPrintf("JpegReadInfo: read by libjpeg: %d components, colour space %d%s\r\n", s.cinfo.num_components,
                 int(s.cinfo.jpeg_color_space), s.cinfo.progressive_mode ? ", progressive" : "");
  SetFormatName("JPEG");
  return header;
}

MemHandle JpegReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  JpegReadState s;
  if (!OpenJpeg(file.get(), s)) return 0;
  file.close();
  ScopedMem header(MakeLibraryPictureHeader(s.cinfo.output_width, s.cinfo.output_height, PictureTable(s)));
  if (!header.get()) return 0;
  ScopedMem dib(MakeLibraryPictureDib(header.get()));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  PictureRows rows;
  if (!LockPictureRows(MemLock(dib.get()), &rows)) return 0;
  const bool whole = ReadRows(s, rows);
  if (s.cancelled) return 0;
  if (!whole) {
    // Nothing decoded at all is no picture.
    if (s.cinfo.output_scanline == 0) return 0;
    NotePartialPicture("JpegReadDib", s.cinfo.output_scanline, rows.height, "libjpeg stopped");
  } else if (s.shortAt >= 0) {
    NotePartialPicture("JpegReadDib", std::uint32_t(s.shortAt), rows.height, "the file ends");
  }
  if (rows.bitCount == 24) {
    ColourSampler sampler = MakeColourSampler(kSampleEntries, false);
    for (std::uint32_t y = 0; y < rows.height; ++y) SampleRow(sampler, rows.FromTop(y), rows.width);
    ReplaceCurrentPalette(sampler);
  }
  return dib.release();
}
