#include "formats/png/png_write.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/core/file_io.h"
#include "shell/messages.h"

namespace {

constexpr std::size_t kMaxKeyLength = 79;  // a PNG text chunk's keyword
constexpr int kBitDepth = 8;
constexpr int kRgbBytes = 3;

// libpng reports a failure by calling the error function, which must not return: it notes
// the reason and jumps back to the setjmp in WriteRows.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  ReportError("PNG: %s", message);
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!out->write(data, count)) png_error(png, "cannot write the file");
}
void OnPngFlush(png_structp) {}

bool KeyAllowed(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength || key.front() == ' ' || key.back() == ' ') return false;
  for (unsigned char c : key)
    if (c < 32 || (c > 126 && c < 161)) return false;
  return true;
}

// Everything between the setjmp and a jump back to it is plain data (no objects with
// destructors are made in this function), so the jump skips nothing that must be undone.
bool WriteRows(png_structp png, png_infop info, OutputFile* out, std::uint32_t width, std::uint32_t height,
               png_bytepp rows, png_textp texts, int textCount) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, width, height, kBitDepth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (textCount > 0) png_set_text(png, info, texts, textCount);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

bool WritePngRgb(const std::string& path, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgb, std::span<const PngText> texts) {
  if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX) return false;
  const std::uint64_t stride = std::uint64_t(width) * kRgbBytes;
  if (rgb.size() != stride * height) return false;
  for (const PngText& t : texts)
    if (!KeyAllowed(t.key)) return false;

  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgb.data() + stride * y);
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<png_charp>(texts[i].key.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].value.c_str());
    chunks[i].text_length = texts[i].value.size();
  }

  OutputFile out(path);
  if (!out.ok()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool written = info && WriteRows(png, info, &out, width, height, rows.data(), chunks.data(), int(chunks.size()));
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written && out.keep();
}
