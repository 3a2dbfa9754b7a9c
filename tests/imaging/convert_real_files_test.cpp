// Real pictures converted to every depth and compression the Save command offers, written
// as BMP files and decoded by ImageMagick.
#include <gtest/gtest.h>

#include <string>

#include "formats/bmp/bmp_format.h"
#include "imaging/convert_dib.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

// The picture of any PackedDib (RLE included) as RGB, through our own bitmap conversion.
RgbImage Shown(MemHandle dib) {
  // Stays empty (width 0) when the bitmap cannot be made, so a comparison fails instead of reading
  // missing pixels.
  RgbImage out;
  BitmapHandle bm = BitmapFromDib(dib, 0);
  BitmapInfo i;
  if (!GetDeviceBitmapInfo(bm, &i)) return out;
  out.width = i.width;
  out.height = i.height;
  // Device pixels hold red in bits 16-23, green in bits 8-15 and blue in bits 0-7. They are split
  // into three bytes in that order.
  for (std::uint32_t p : DeviceBitmapPixels(bm))
    out.rgb.insert(out.rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
  DeleteDeviceBitmap(bm);
  return out;
}

// Sets the shared image state the way a load leaves it: DIB, header copy, palette, device bitmap
// and the loaded flag. ConvertCurrentDib reads all of these.
void Load(const std::string& path) {
  // Releases the previous case's DIB, bitmap and palette before they are replaced.
  ClearImage();
  StatusContinue = 1;
  CurrentFileName = path;
  CurrentDib = BmpReadDib(path);
  // An ASSERT inside a void helper returns from Load only. The test goes on, and its own later
  // ASSERT stops it.
  ASSERT_NE(CurrentDib, 0u) << path;
  CurrentHeader = CopyDibHeader(CurrentDib);
  CurrentPalette = CreateDibPalette(CurrentDib);
  DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  ImageLoaded = 1;
}

TEST(ConvertRealFiles, ImageMagickReadsEveryConversion) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  const std::string dir = std::string(KV_CORPUS_DIR) + "/bmpsuite/g/";
  const TempDir out("convert_real");
  struct Case {
    const char* file;
    std::uint32_t compression;
    int bits;
    // False where the target holds fewer colours than the source, e.g. 24 bits to 1 bit, or 8 bits
    // to 4 bits.
    bool keepsPicture;  // every colour of the source fits the target
  };
  const Case cases[] = {
      {"rgb24.bmp", BI_RGB, 24, true},   {"rgb24.bmp", BI_RLE8, 8, false},
      {"rgb24.bmp", BI_RGB, 1, false},   {"pal8.bmp", BI_RLE8, 8, true},
      {"pal8.bmp", BI_RGB, 24, true},    {"pal8.bmp", BI_RLE4, 4, false},
      {"pal4.bmp", BI_RLE4, 4, true},    {"pal4.bmp", BI_RLE8, 8, true},
      {"pal4rle.bmp", BI_RGB, 4, true},  {"pal8rle.bmp", BI_RGB, 24, true},
      {"pal1.bmp", BI_RLE4, 4, true},    {"pal4gs.bmp", BI_RGB, 1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " to " << c.bits << " bits, compression " << c.compression);
    Load(dir + c.file);
    // Taken before the conversion, because ConvertCurrentDib's result becomes CurrentDib.
    const RgbImage original = Shown(CurrentDib);
    MemHandle dib = ConvertCurrentDib(c.compression, 0, c.bits);
    ASSERT_NE(dib, 0u);
    BitmapInfoHeader h;
    DibInfo(dib, &h);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, c.compression);
    // n gives each case its own file in the temporary directory.
    const std::string path = out / ("case" + std::to_string(n++) + ".bmp");
    ASSERT_EQ(BmpWrite(path, dib), 1);
    RgbImage theirs;
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    // Checked even for lossy cases: our decoding of the converted block matches ImageMagick's
    // reading of the written file.
    EXPECT_EQ(FirstDifference(Shown(dib), theirs), "") << "what we show is what ImageMagick reads";
    if (c.keepsPicture) EXPECT_EQ(FirstDifference(original, theirs), "") << "no colour lost";
  }
  // Releases the last case's image so no state outlives the test.
  ClearImage();
}

}  // namespace
