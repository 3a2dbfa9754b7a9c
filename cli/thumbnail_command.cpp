// kavelund-cli thumbnail IN OUT [--size N]: the thumbnailer file managers run (see
// resources/desktop/kavelund.thumbnailer): IN is read as the program reads it and shrunk to
// fit N x N pixels, averaging the pixels each thumbnail pixel covers, and written to OUT as a
// PNG with the keys of the freedesktop thumbnail standard.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "formats/load_pipeline.h"
#include "formats/partial_picture.h"
#include "formats/png/png_write.h"
#include "imaging/dib_bitmap.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/file_uri.h"
#include "shell/image_state.h"

namespace {

constexpr int kDefaultSize = 128;  // "normal" thumbnails; file managers ask 256 for "large"
constexpr int kMaxSize = 1024;

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top-down, 3 bytes a pixel
};

// The thumbnail's size: the picture's own when it fits in size x size, else shrunk to fit
// keeping its proportions (each side at least 1 pixel).
void FitSize(std::uint32_t w, std::uint32_t h, std::uint32_t size, std::uint32_t& tw, std::uint32_t& th) {
  if (w <= size && h <= size) {
    tw = w;
    th = h;
    return;
  }
  const std::uint64_t longest = std::max(w, h);
  tw = std::max<std::uint32_t>(1, std::uint32_t((std::uint64_t(w) * size + longest / 2) / longest));
  th = std::max<std::uint32_t>(1, std::uint32_t((std::uint64_t(h) * size + longest / 2) / longest));
}

// Shrinks the device bitmap's pixels into tw x th: each thumbnail pixel is the average of
// the source pixels it covers (a box filter, so thin lines and dithering keep their tone).
Picture Shrink(std::span<const std::uint32_t> pixels, std::uint32_t w, std::uint32_t h, std::uint32_t tw,
               std::uint32_t th) {
  Picture out;
  out.width = tw;
  out.height = th;
  out.rgb.resize(std::size_t(tw) * th * 3);
  std::vector<std::uint64_t> sums(std::size_t(tw) * 3);
  for (std::uint32_t ty = 0; ty < th; ++ty) {
    const std::uint32_t y0 = std::uint32_t(std::uint64_t(ty) * h / th);
    const std::uint32_t y1 = std::max(y0 + 1, std::uint32_t(std::uint64_t(ty + 1) * h / th));
    std::fill(sums.begin(), sums.end(), 0);
    for (std::uint32_t tx = 0; tx < tw; ++tx) {
      const std::uint32_t x0 = std::uint32_t(std::uint64_t(tx) * w / tw);
      const std::uint32_t x1 = std::max(x0 + 1, std::uint32_t(std::uint64_t(tx + 1) * w / tw));
      for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
          const std::uint32_t p = pixels[std::size_t(y) * w + x];
          sums[tx * 3] += (p >> 16) & 0xFF;
          sums[tx * 3 + 1] += (p >> 8) & 0xFF;
          sums[tx * 3 + 2] += p & 0xFF;
        }
      }
      const std::uint64_t count = std::uint64_t(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 3; ++c)
        out.rgb[(std::size_t(ty) * tw + tx) * 3 + c] = std::uint8_t((sums[tx * 3 + c] + count / 2) / count);
    }
  }
  return out;
}

int Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "kavelund-cli thumbnail: %s %s\n", what, name.c_str());
  return kExitFailed;
}

int RunThumbnail(const CliArgs& args) {
  const std::string& in = args.operands[0];
  const std::string& out = args.operands[1];
  const std::uint32_t size = std::uint32_t(std::atoi(args.Get("--size", std::to_string(kDefaultSize)).c_str()));

  CurrentFileName = in;
  if (LoadImagePixels(0) != LoadResult::Ok) return kExitFailed;  // the reason is on stderr
  // A partial picture still gets a thumbnail: what could be read is what the program shows.
  BitmapHandle bitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  ClearImage();
  BitmapInfo info;
  if (!bitmap || !GetDeviceBitmapInfo(bitmap, &info)) {
    DeleteDeviceBitmap(bitmap);
    return Fail("not enough memory for the picture of", in);
  }
  std::uint32_t tw = 0, th = 0;
  FitSize(std::uint32_t(info.width), std::uint32_t(info.height), size, tw, th);
  Picture thumb = Shrink(DeviceBitmapPixels(bitmap), std::uint32_t(info.width), std::uint32_t(info.height), tw, th);
  DeleteDeviceBitmap(bitmap);

  const long long mtime = FileModifiedTime(in);
  if (mtime < 0) return Fail("cannot read the modification time of", in);
  const PngText keys[] = {
      {"Thumb::URI", FileUri(in)},
      {"Thumb::MTime", std::to_string(mtime)},
      {"Thumb::Image::Width", std::to_string(info.width)},
      {"Thumb::Image::Height", std::to_string(info.height)},
      {"Software", kCliName},
  };
  if (!WritePngRgb(out, thumb.width, thumb.height, thumb.rgb, keys)) return Fail("cannot write", out);
  return 0;
}

const CliCommand& ThumbnailCommand() {
  static const CliCommand command{
      .name = "thumbnail",
      .operands = "IN OUT",
      .minOperands = 2,
      .maxOperands = 2,
      .summary = "a PNG thumbnail of an image file, for file managers",
      .options = {{.name = "--size", .value = "N", .minNumber = 1, .maxNumber = kMaxSize,
                   .help = "fit the thumbnail in N x N pixels (default 128; never enlarged)"}},
      .notes = "OUT carries the Thumb::URI and Thumb::MTime keys of the freedesktop thumbnail\n"
               "standard. File managers run it as: kavelund-cli thumbnail %i %o --size %s\n"
               "Exit status: 0 written (a partial picture too), 1 failed, 2 usage error.",
      .run = RunThumbnail};
  return command;
}

const CliCommandRegistration kThumbnail(ThumbnailCommand);

}  // namespace
