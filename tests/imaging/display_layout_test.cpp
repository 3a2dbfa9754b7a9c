/*
 * Checks the pure helpers behind the image window: ImageWindowTitle's text, SpanRect and
 * SelectionLabel for a dragged selection, and ScrollRangeMaxima for the scroll ranges.
 */
#include "imaging/display_layout.h"

#include <gtest/gtest.h>

TEST(ImageWindowTitle, NameSizeColoursAndFormat) {
  BitmapInfoHeader h;
  h.biWidth = 320;
  h.biHeight = 200;
  struct Case {
    int bits;
    std::string path;
    const char* format;
    std::string want;
  };
  // The title holds the file name without its folder, then width x height x colour count (2, 16,
  // 256, or >256 at 24 bits), then the format trimmed to single spacing.
  const Case cases[] = {
      {8, "/pics/CAT.GIF", "GIF87a", "Kavelund (CAT.GIF 320x200x256 GIF87a)"},
      {1, "mono.bmp", " BMP", "Kavelund (mono.bmp 320x200x2 BMP)"},  // one space, whatever the name has
      {24, "deep.bmp", " RLE8 ", "Kavelund (deep.bmp 320x200x>256 RLE8)"},
      {4, "/a/b/c.pcx", "PCX", "Kavelund (c.pcx 320x200x16 PCX)"},
      {24, "/a/deep.tga", "TGA-2", "Kavelund (deep.tga 320x200x>256 TGA-2)"},
  };
  for (const Case& c : cases) {
    h.biBitCount = static_cast<std::uint16_t>(c.bits);
    EXPECT_EQ(ImageWindowTitle(c.path, h, c.format, false), c.want);
  }
  // With the last argument true, only the program name is shown.
  EXPECT_EQ(ImageWindowTitle("/pics/CAT.GIF", h, "GIF87a", true), "Kavelund");
}

TEST(SpanRect, NormalisesAndLabels) {
  // SpanRect orders the two corners. The label counts inclusive pixels: 100 - 40 + 1 = 61 by 100 -
  // 60 + 1 = 41.
  Rect r = SpanRect({100, 100}, {40, 60});
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_EQ(SelectionLabel(r), "61x41");

  Rect down = SpanRect({10, 5}, {12, 30});
  EXPECT_EQ(SelectionLabel(down), "3x26");

  // One point gives an empty rectangle, yet the label still reads 1x1.
  Rect click = SpanRect({7, 9}, {7, 9});
  EXPECT_TRUE(click.empty()) << "a one-pixel click is no selection";
  EXPECT_EQ(SelectionLabel(click), "1x1");

  Rect mixed = SpanRect({5, 50}, {50, 5});
  EXPECT_EQ(mixed.left, 5);
  EXPECT_EQ(mixed.top, 5);
  EXPECT_EQ(mixed.right, 50);
  EXPECT_EQ(mixed.bottom, 50);
}

TEST(ScrollRangeMaxima, ExtentMinusClientNeverNegative) {
  // 640 - 320 = 320 and 480 - 200 = 280. An image smaller than the client area clamps to 0.
  ScrollMaxima m = ScrollRangeMaxima(640, 480, 320, 200);
  EXPECT_EQ(m.horizontal, 320);
  EXPECT_EQ(m.vertical, 280);
  m = ScrollRangeMaxima(100, 100, 320, 200);
  EXPECT_EQ(m.horizontal, 0);
  EXPECT_EQ(m.vertical, 0);
}
