// The zoom arithmetic: view and image pixels map to each other by one rule, the steps, fitting
// and nearest-pixel scaling.
#include "imaging/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// The picture pixel under the centre of view pixel v, worked out in floating point.
int CentreSample(Zoom z, int v) { return int(std::floor((v + 0.5) * z.den / z.num)); }
}  // namespace

TEST(Zoom, ViewAndImagePixelsFollowTheCentreRule) {
  const Zoom zooms[] = {{1, 1}, {2, 1}, {3, 2}, {1, 2}, {2, 3}, {1, 10}, {16, 1}, {317, 640}};
  for (Zoom z : zooms) {
    SCOPED_TRACE(std::to_string(z.num) + "/" + std::to_string(z.den));
    for (int v = -40; v < 400; ++v) ASSERT_EQ(ImageFromView(z, v), CentreSample(z, v)) << v;
    // Each picture pixel's first view pixel shows it, and the pixel before shows the one
    // before (or a pixel that zooming out skips).
    for (int x = 0; x < 200; ++x) {
      const int first = ViewFromImage(z, x);
      if (first == ViewFromImage(z, x + 1)) continue;  // skipped when zoomed out
      EXPECT_EQ(ImageFromView(z, first), x) << x;
      EXPECT_LT(ImageFromView(z, first - 1), x) << x;
    }
  }
  // At 1/1 nothing moves; the drawn sizes follow the ratio.
  for (int v : {-3, 0, 7, 640}) EXPECT_EQ(ImageFromView(Zoom{}, v), v);
  EXPECT_EQ(ViewFromImage(Zoom{2, 1}, 320), 640);
  EXPECT_EQ(ViewFromImage(Zoom{1, 2}, 320), 160);
  EXPECT_EQ(ViewFromImage(Zoom{2, 3}, 300), 200);
}

TEST(Zoom, StepsFitAndTitle) {
  // Steps go through 1/1 and stop at the ends; a zoom between steps goes to the next one.
  EXPECT_TRUE(SameZoom(ZoomedIn(Zoom{}), Zoom{3, 2}));
  EXPECT_TRUE(SameZoom(ZoomedIn(Zoom{3, 2}), Zoom{2, 1}));
  EXPECT_TRUE(SameZoom(ZoomedOut(Zoom{}), Zoom{2, 3}));
  EXPECT_TRUE(SameZoom(ZoomedOut(Zoom{2, 1}), Zoom{3, 2}));
  EXPECT_TRUE(SameZoom(ZoomedIn(Zoom{16, 1}), Zoom{16, 1}));
  EXPECT_TRUE(SameZoom(ZoomedOut(Zoom{1, 10}), Zoom{1, 10}));
  EXPECT_TRUE(SameZoom(ZoomedIn(Zoom{640, 1000}), Zoom{2, 3}));
  EXPECT_TRUE(SameZoom(ZoomedOut(Zoom{640, 1000}), Zoom{1, 2}));

  struct Fit {
    int w, h, cw, ch;
    int drawnW, drawnH;  // the picture's size as drawn at the fitted zoom
  } fits[] = {
      {320, 200, 800, 600, 320, 200},     // fits already: own size, never enlarged
      {1600, 1300, 1000, 700, 862, 700},  // the height sets the ratio
      {3000, 500, 1000, 700, 1000, 167},  // the width does
      {641, 481, 640, 480, 640, 480},     // one pixel too big each way
  };
  for (const Fit& f : fits) {
    Zoom z = FitZoom(f.w, f.h, f.cw, f.ch);
    EXPECT_EQ(ViewFromImage(z, f.w), f.drawnW) << f.w << "x" << f.h;
    EXPECT_EQ(ViewFromImage(z, f.h), f.drawnH) << f.w << "x" << f.h;
  }
  EXPECT_TRUE(IsActualSize(FitZoom(0, 0, 100, 100)));

  // The title shows the zoom only when the picture is not at its own size, and never reads
  // 100% for a zoom that is not exactly that.
  EXPECT_EQ(ZoomedTitle("Kavelund (A.BMP 4x4x16 BMP)", Zoom{}), "Kavelund (A.BMP 4x4x16 BMP)");
  EXPECT_EQ(ZoomedTitle("T", Zoom{2, 1}), "T 200%");
  EXPECT_EQ(ZoomedTitle("T", Zoom{2, 3}), "T 67%");
  EXPECT_EQ(ZoomedTitle("T", Zoom{999, 1000}), "T 99%");
}

TEST(Zoom, FramesEncloseTheSelectedPixelsAsDrawn) {
  const Rect s{10, 20, 19, 24};  // inclusive corners
  Rect f = FrameRectInView(Zoom{}, s);
  EXPECT_EQ(f.left, 10);
  EXPECT_EQ(f.right, 19);  // unzoomed the frame is the selection itself
  f = FrameRectInView(Zoom{2, 1}, s);
  EXPECT_EQ(f.left, 20);
  EXPECT_EQ(f.top, 40);
  EXPECT_EQ(f.right, 40);  // the view pixels of picture pixels 10..19
  EXPECT_EQ(f.bottom, 50);
}

TEST(Zoom, ScaleNearestCopiesThePixelUnderEachCentre) {
  // A 7 x 5 source whose pixel (x, y) is 100 * y + x, for picture pixels from (3, 2) on.
  const int sw = 7, sh = 5;
  std::vector<std::uint32_t> src(sw * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) src[std::size_t(y * sw + x)] = std::uint32_t(100 * y + x);
  const Point origin{3, 2};
  for (Zoom z : {Zoom{3, 1}, Zoom{2, 3}, Zoom{5, 2}}) {
    SCOPED_TRACE(std::to_string(z.num) + "/" + std::to_string(z.den));
    const Rect view{ViewFromImage(z, 3) - 2, ViewFromImage(z, 2), ViewFromImage(z, 10) + 2,
                    ViewFromImage(z, 7)};
    const std::uint32_t untouched = 0xDEADBEEF;
    std::vector<std::uint32_t> dst(std::size_t(view.width() * view.height()), untouched);
    ScaleNearest(z, src, sw, sh, origin, view, dst);
    for (int j = 0; j < view.height(); ++j)
      for (int i = 0; i < view.width(); ++i) {
        const int x = CentreSample(z, view.left + i) - origin.x;
        const int y = CentreSample(z, view.top + j) - origin.y;
        const bool inside = x >= 0 && x < sw && y >= 0 && y < sh;
        const std::uint32_t want = inside ? std::uint32_t(100 * y + x) : untouched;
        ASSERT_EQ(dst[std::size_t(j * view.width() + i)], want) << i << "," << j;
      }
  }
  // Blocks shorter than their sizes are refused, not read past.
  std::vector<std::uint32_t> small(4, 1);
  ScaleNearest(Zoom{2, 1}, std::vector<std::uint32_t>(3), 2, 2, Point{}, Rect{0, 0, 2, 2}, small);
  EXPECT_EQ(small, std::vector<std::uint32_t>(4, 1));
}
