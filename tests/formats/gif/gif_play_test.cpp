// Frame playback without a display: timers asked for, disposal, single-step and user-input
// frames, the end of playback, interlaced row order and text overlays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "formats/gif/gif_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/gif/gif_fixture.h"

namespace {

// Records what a step asks of the window.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<Rect> shown;
  static Recorder& Of(void* c) { return *static_cast<Recorder*>(c); }
};

GifPlayWindow Window(Recorder& r, BrushHandle background) {
  GifPlayWindow w;
  w.context = &r;
  w.repaint = [](void* c, bool erase) { Recorder::Of(c).calls.push_back(erase ? "repaint erase" : "repaint"); };
  w.showRect = [](void* c, const Rect& rect) { Recorder::Of(c).shown.push_back(rect); };
  w.setTimer = [](void* c, unsigned ms) { Recorder::Of(c).calls.push_back("timer " + std::to_string(ms)); };
  w.killTimer = [](void* c) { Recorder::Of(c).calls.push_back("kill"); };
  w.postTick = [](void* c) { Recorder::Of(c).calls.push_back("tick"); };
  w.background = background;
  return w;
}

// Colour i of the fixtures' palettes: (i*40, 200-i*40, 10).
std::vector<std::uint8_t> Colors(int n) {
  std::vector<std::uint8_t> c;
  for (int i = 0; i < n; ++i) c.insert(c.end(), {std::uint8_t(i * 40), std::uint8_t(200 - i * 40), 10});
  return c;
}
std::uint32_t Color(int i) { return PixelFromRgb(std::uint8_t(i * 40), std::uint8_t(200 - i * 40), 10); }

class GifPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearImage();
    StatusContinue = 1;
    SingleStepPlay = 0;
    DefaultFrameDelay = 100;
  }
  void TearDown() override {
    DeleteDeviceBitmap(DeviceBitmap);
    DeleteLogPalette(CurrentPalette);
    DeviceBitmap = 0;
    CurrentPalette = 0;
    ClearImage();
    DeleteBrush(bg_);
    SingleStepPlay = 0;
    DefaultFrameDelay = 100;
    SetTextRenderer(nullptr);
  }
  void Load(const std::vector<std::uint8_t>& bytes) {
    CurrentDib = GifReadDibBytes(0, bytes, "play.gif");
    ASSERT_NE(CurrentDib, 0u);
    ASSERT_NE(GifFrameList, 0u);
    bg_ = CreateSolidBrush(PaletteIndex(std::uint16_t(GifBackgroundIndex)));
    w_ = Window(rec_, bg_);
  }
  std::uint32_t Shown(int x, int y) {
    BitmapInfo bi;
    GetDeviceBitmapInfo(DeviceBitmap, &bi);
    return DeviceBitmapPixels(DeviceBitmap)[std::size_t(y) * std::size_t(bi.width) + std::size_t(x)];
  }
  int Step(bool erase = false) { return GifPlayStepOn(w_, erase); }

  Recorder rec_;
  GifPlayWindow w_;
  BrushHandle bg_ = 0;
};

// Second image: delay 50, disposal 2. Frame 1 is drawn at once; the next step restores its
// rectangle to the background and makes the picture the current image.
TEST_F(GifPlayTest, DelayAndRestoreToBackground) {
  Load(GifFixture("GIF89a", 4, 2, Colors(4), 3)
           .Image(0, 0, 4, 2, std::vector<std::uint8_t>(8, 1), 2)
           .GraphicControl(2 << 2, 50, 0)
           .Image(1, 0, 2, 1, {2, 2}, 2)
           .Trailer().Bytes());
  ASSERT_EQ(Step(true), 1);
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"repaint erase", "timer 500"}));
  EXPECT_EQ(Shown(1, 0), Color(2));
  EXPECT_EQ(Shown(0, 0), Color(1));
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 1);

  rec_.calls.clear();
  MemHandle canvas = CurrentDib;
  ASSERT_EQ(Step(), 1);
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"kill"}));
  EXPECT_EQ(Shown(1, 0), Color(3));  // background index 3
  EXPECT_EQ(Shown(2, 0), Color(3));
  EXPECT_EQ(Shown(3, 0), Color(1));
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 2);
  ASSERT_NE(CurrentDib, 0u);
  EXPECT_NE(CurrentDib, canvas);
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(CurrentDib, &h));
  EXPECT_EQ(h.biBitCount, 4);  // the canvas depth is kept
  EXPECT_EQ(Step(), 0);        // finished

  // Play again starts from frame 0.
  GifPlayRestart();
  rec_.calls.clear();
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"repaint", "timer 500"}));
  EXPECT_EQ(Shown(1, 0), Color(2));
}

TEST_F(GifPlayTest, Gif87OverlaysTakeDefaultDelay) {
  Load(GifFixture("GIF87a", 3, 1, Colors(4))
           .Image(0, 0, 3, 1, {0, 0, 0}, 2)
           .Image(0, 0, 1, 1, {1}, 2)
           .Image(1, 0, 1, 1, {2}, 2)
           .Trailer().Bytes());
  DefaultFrameDelay = 250;
  Step(true);
  EXPECT_EQ(Shown(0, 0), Color(1));
  EXPECT_EQ(Shown(1, 0), Color(0));
  Step();
  EXPECT_EQ(Shown(1, 0), Color(2));
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"repaint erase", "timer 250", "kill", "timer 250"}));
  rec_.calls.clear();
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"kill"}));
  EXPECT_EQ(Step(), 0);
}

TEST_F(GifPlayTest, SingleStepAndUserInput) {
  auto bytes = GifFixture("GIF89a", 3, 1, Colors(4))
                   .Image(0, 0, 3, 1, {0, 0, 0}, 2)
                   .GraphicControl(0x02, 0, 0)  // waits for input, no delay
                   .Image(0, 0, 1, 1, {1}, 2)
                   .Image(1, 0, 1, 1, {2}, 2)
                   .Trailer().Bytes();
  Load(bytes);
  EXPECT_FALSE(GifPlayWantsInput());
  Step(true);
  // Frame 1 waits for a click or key: no timer, and input now advances.
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"repaint erase"}));
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 1);
  EXPECT_TRUE(GifPlayWantsInput());
  Step();
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 2);  // frame 2 has no delay: the end comes by a tick
  EXPECT_EQ(rec_.calls.back(), "tick");
  EXPECT_EQ(Shown(1, 0), Color(2));

  // Single step: each step draws exactly one frame and sets no timer.
  GifPlayRestart();
  SingleStepPlay = 1;
  rec_.calls.clear();
  Step();
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 1);
  EXPECT_EQ(Shown(0, 0), Color(1));
  EXPECT_EQ(Shown(1, 0), Color(0));
  EXPECT_TRUE(GifPlayWantsInput());
  Step();
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 2);
  EXPECT_EQ(Shown(1, 0), Color(2));
  EXPECT_EQ(rec_.calls, (std::vector<std::string>{"repaint"}));
  EXPECT_EQ(Step(), 1);  // the last frame is undone and the picture kept
  EXPECT_EQ(Step(), 0);
}

// A frame with a delay and the user-input flag advances on the tick or on input.
TEST_F(GifPlayTest, UserInputWithDelayAlsoSetsTimer) {
  Load(GifFixture("GIF89a", 2, 1, Colors(4))
           .Image(0, 0, 2, 1, {0, 0}, 2)
           .GraphicControl(0x02, 10, 0)
           .Image(0, 0, 1, 1, {1}, 2)
           .Image(1, 0, 1, 1, {2}, 2)
           .Trailer().Bytes());
  Step(true);
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 1);
  EXPECT_EQ(rec_.calls.back(), "timer 100");
  EXPECT_TRUE(GifPlayWantsInput());
}

TEST_F(GifPlayTest, RestoreToPrevious) {
  Load(GifFixture("GIF89a", 3, 1, Colors(4))
           .Image(0, 0, 3, 1, {0, 0, 0}, 2)
           .GraphicControl(3 << 2, 10, 0)
           .Image(0, 0, 2, 1, {1, 1}, 2)
           .GraphicControl(0, 10, 0)
           .Image(2, 0, 1, 1, {2}, 2)
           .Trailer().Bytes());
  SingleStepPlay = 1;
  Step(true);
  EXPECT_EQ(Shown(0, 0), Color(1));
  EXPECT_NE(GifFrameListInfo(GifFrameList).savedArea, 0u);
  Step();
  EXPECT_EQ(Shown(0, 0), Color(0));  // what was under frame 1
  EXPECT_EQ(Shown(1, 0), Color(0));
  EXPECT_EQ(Shown(2, 0), Color(2));
  EXPECT_EQ(GifFrameListInfo(GifFrameList).savedArea, 0u);
}

TEST_F(GifPlayTest, InterlacedFirstImageShowsRowsInPassOrder) {
  std::vector<std::uint8_t> px(2 * 10, 0);
  Load(GifFixture("GIF89a", 2, 10, Colors(4))
           .Image(0, 0, 2, 10, px, 2, {}, true)
           .GraphicControl(2 << 2, 5, 0)
           .Image(0, 0, 2, 10, px, 2)
           .Trailer().Bytes());
  Step(true);
  std::vector<int> rows;
  for (const Rect& r : rec_.shown) {
    EXPECT_EQ(r.height(), 1);
    rows.push_back(r.top);
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

// A fake text renderer: fills the laid-out box with the background in opaque mode and puts
// the text colour in its first pixel; it reports the font it was asked for.
LogicalFont gLastFont;
TextExtent FakeRenderer(const TextRequest& rq, const PixelSurface* target) {
  gLastFont = rq.font;
  TextExtent e{rq.length * 2, 3};
  if (target && rq.useBox) {
    for (int y = rq.box.top; y < rq.box.top + e.cy && y < target->height; ++y)
      for (int x = rq.box.left; x < rq.box.left + e.cx && x < target->width; ++x)
        if (rq.bkMode == OPAQUE_MODE) target->pixels[y * target->stride + x] = rq.bkPixel;
    if (rq.box.top < target->height && rq.box.left < target->width)
      target->pixels[rq.box.top * target->stride + rq.box.left] = rq.textPixel;
  }
  return e;
}

TEST_F(GifPlayTest, TextOverlayDrawnWithCellFont) {
  for (int transparent : {0, 1}) {
    SetUp();
    SetTextRenderer(FakeRenderer);
    Load(GifFixture("GIF89a", 12, 6, Colors(4))
             .Image(0, 0, 12, 6, std::vector<std::uint8_t>(72, 0), 2)
             .GraphicControl(transparent, 0, 0)
             .PlainText(1, 1, 10, 4, 5, 7, 2, 3, {"ab"})
             .Trailer().Bytes());
    Step(true);
    EXPECT_EQ(gLastFont.height, 7);
    EXPECT_EQ(gLastFont.width, 5);
    EXPECT_EQ(gLastFont.charSet, 0xFF);
    EXPECT_EQ(gLastFont.pitchAndFamily, 0x31);
    EXPECT_EQ(Shown(1, 1), Color(2));  // text colour
    EXPECT_EQ(Shown(2, 1), transparent ? Color(0) : Color(3)) << transparent;
    GifFrame t = GifFrameAt(GifFrameList, 1);
    EXPECT_EQ(t.width, 4);  // the measured text
    EXPECT_EQ(t.height, 3);
    TearDown();
  }
}

}  // namespace

namespace {

// Frames whose bitmaps could not be kept (memory) still play, and the image read from the
// file stays the current image when the final picture cannot be made.
TEST_F(GifPlayTest, MissingFrameBitmapsKeepTheImage) {
  std::size_t limit = MemLimit();
  MemSetLimit(3000);
  CurrentDib = GifReadDibBytes(0, GifFixture("GIF89a", 200, 4, Colors(2))
                                      .Image(0, 0, 200, 4, std::vector<std::uint8_t>(800, 1), 2)
                                      .Image(0, 0, 2, 1, {0, 0}, 2)
                                      .Trailer().Bytes(), "big.gif");
  MemSetLimit(limit);
  ASSERT_NE(CurrentDib, 0u);
  ASSERT_NE(GifFrameList, 0u);
  EXPECT_EQ(GifFrameAt(GifFrameList, 0).content, 0u);
  EXPECT_NE(GifFrameAt(GifFrameList, 1).content, 0u);
  bg_ = CreateSolidBrush(PaletteIndex(0));
  w_ = Window(rec_, bg_);
  MemHandle canvas = CurrentDib;
  MemSetLimit(3000);
  while (Step(true)) {
  }
  MemSetLimit(limit);
  EXPECT_FALSE(GifPlayActive());
  EXPECT_EQ(CurrentDib, canvas);  // no picture could be made of the screen: the image stays
}

}  // namespace
