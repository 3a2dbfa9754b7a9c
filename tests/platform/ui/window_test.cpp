// Windows: creation messages, painting into the window's picture, scrolling the picture,
// scroll bars, posted messages and timers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"

namespace {
// Registers one window class whose procedure, RecordingProc, appends every message to gSeen and
// paints a red block. The tests then check creation order, painting and invalidation, scrolling,
// text, scroll bars, posted messages, timers, mouse capture and closing. Each test gets a fresh
// 120x80 window whose create parameter is 77. SetUp clears gSeen before creating it, so the
// creation messages come first, and tests clear gSeen again just before the step they check.
// WaitFor pumps the queue until a condition holds or time runs out; timer ticks arrive only while
// messages are processed.
struct Seen {
  std::uint32_t msg;
  WParam wparam;
  LParam lparam;
};
std::vector<Seen> gSeen;
// The rectangle BeginPaint offered in the last paint, read after UpdateWindow returns.
Rect gPaintRect;

// Paints a red 10x5 block at (4, 3) and records every message.
MsgResult RecordingProc(WindowHandle w, std::uint32_t msg, WParam wp, LParam lp) {
  gSeen.push_back({msg, wp, lp});
  if (msg == MSG_PAINT) {
    PaintInfo ps;
    DcHandle dc = BeginPaint(w, &ps);
    gPaintRect = ps.paintRect;
    BrushHandle red = CreateSolidBrush(RgbColor(255, 0, 0));
    // Right and bottom are exclusive: the block covers x 4..13 and y 3..7, so (13, 7) is red and
    // (14, 7) is background.
    FillRectDc(dc, Rect{4, 3, 14, 8}, red);
    DeleteBrush(red);
    EndPaint(w, &ps);
    return 0;
  }
  return DefaultWindowProc(w, msg, wp, lp);
}

// The static lambda registers the class on the first call only; later calls return the stored
// result.
bool RegisterOnce() {
  static bool ok = [] {
    WindowClass wc;
    wc.name = "TestRecorder";
    wc.procedure = RecordingProc;
    wc.background = RgbColor(0, 0, 255);
    return RegisterWindowClass(wc);
  }();
  return ok;
}

std::vector<std::uint32_t> Messages() {
  std::vector<std::uint32_t> out;
  for (const Seen& s : gSeen) out.push_back(s.msg);
  return out;
}

// Checks done() once more after the loop, so a condition met at the deadline still counts.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) ProcessPendingMessages();
  return done();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterOnce());
    gSeen.clear();
    // The lowercase name finds "TestRecorder", so class names match regardless of case. 77 arrives
    // as the lParam of MSG_CREATE.
    window = CreateAppWindow("testrecorder", "Test", 0, 10, 10, 120, 80, 0, 0, 77);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    DestroyAppWindow(window);
    ProcessPendingMessages();
  }
  WindowHandle window = 0;
};

TEST_F(WindowTest, CreateComesBeforeSizeAndCarriesTheCreateParameter) {
  ASSERT_GE(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].msg, MSG_CREATE);
  EXPECT_EQ(gSeen[0].lparam, 77);
  EXPECT_EQ(gSeen[1].msg, MSG_SIZE);
  Rect c = GetClientRect(window);
  EXPECT_EQ(c.width(), 120);  // no menu, no scroll bars: the client is the whole window
  EXPECT_EQ(c.height(), 80);
  // The lParam of MSG_SIZE packs the client width and height.
  EXPECT_EQ(UnpackPoint(gSeen[1].lparam).x, 120);
  EXPECT_EQ(UnpackPoint(gSeen[1].lparam).y, 80);
  // Re-registering the same name in another case fails.
  EXPECT_FALSE(RegisterWindowClass(WindowClass{"TESTRECORDER", RecordingProc}));
  EXPECT_EQ(CreateAppWindow("NoSuchClass", "", 0, 0, 0, 10, 10, 0, 0, 0), 0u);
}

TEST_F(WindowTest, PaintLandsInThePictureOverTheClassBackground) {
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, 4, 3), 0xFF0000u);
  EXPECT_EQ(WindowPixel(window, 13, 7), 0xFF0000u);
  EXPECT_EQ(WindowPixel(window, 14, 7), 0x0000FFu);  // erased with the class background
  EXPECT_EQ(WindowPixel(window, 119, 79), 0x0000FFu);
  // x = 120 is just past the 120-wide client; the test expects 0xFFFFFFFF there.
  EXPECT_EQ(WindowPixel(window, 120, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(HasPendingPaint(window));

  // Only the invalid part is offered to the procedure again.
  gSeen.clear();
  Rect part{50, 20, 60, 30};
  // Only x 50..59, y 20..29 becomes invalid, so the next paint is offered just that rectangle.
  InvalidateWindowRect(window, &part, false);
  UpdateWindow(window);
  ASSERT_EQ(Messages(), std::vector<std::uint32_t>{MSG_PAINT});
  EXPECT_EQ(gPaintRect.left, 50);
  EXPECT_EQ(gPaintRect.bottom, 30);
  gSeen.clear();
  UpdateWindow(window);  // nothing invalid: no paint
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(WindowTest, ScrollingMovesThePictureAndInvalidatesTheUncoveredStrip) {
  UpdateWindow(window);
  // Shifts the picture 5 right and 2 up, which uncovers the 5 left columns and the 2 bottom rows;
  // the next paint's rectangle spans them, giving left 0 and bottom 80.
  ScrollWindowContents(window, 5, -2);
  EXPECT_EQ(WindowPixel(window, 9, 1), 0xFF0000u);   // (4, 3) moved by (5, -2)
  EXPECT_EQ(WindowPixel(window, 18, 5), 0xFF0000u);  // (13, 7) moved
  EXPECT_EQ(WindowPixel(window, 19, 5), 0x0000FFu);
  EXPECT_EQ(WindowPixel(window, 9, 6), 0x0000FFu);   // (4, 8) was background
  EXPECT_TRUE(HasPendingPaint(window));
  gSeen.clear();
  UpdateWindow(window);
  EXPECT_EQ(Messages(), std::vector<std::uint32_t>{MSG_PAINT});
  // The paint covers the left strip and the bottom strip.
  EXPECT_EQ(gPaintRect.left, 0);
  EXPECT_EQ(gPaintRect.bottom, 80);
}

TEST_F(WindowTest, TextIsDrawnWithARealFont) {
  UpdateWindow(window);
  DcHandle dc = GetWindowDc(window);
  SetTextColor(dc, RgbColor(0, 0, 0));
  SetBkMode(dc, TRANSPARENT_MODE);
  ASSERT_EQ(TextOutDc(dc, 30, 30, "Kavelund", 8), 1);
  TextExtent e = GetTextExtentDc(dc, "Kavelund", 8);
  ReleaseWindowDc(window, dc);
  EXPECT_GT(e.cx, 20);
  EXPECT_GT(e.cy, 5);
  int dark = 0;
  // Counts pixels in the text extent that differ from the blue background.
  for (int y = 30; y < 30 + e.cy; ++y)
    for (int x = 30; x < 30 + e.cx; ++x)
      if (WindowPixel(window, x, y) != 0x0000FFu) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(WindowTest, ScrollBarTakesClientSpaceOnlyWhileItsRangeIsNotEmpty) {
  gSeen.clear();
  // A non-empty range shows the bar, which narrows the client and sends MSG_SIZE.
  SetScrollRange(window, BAR_VERT, 0, 300, true);
  EXPECT_TRUE(HasScrollBar(window, BAR_VERT));
  EXPECT_EQ(GetClientRect(window).width(), 120 - ScrollBarWidth());
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.back().msg, MSG_SIZE);
  // Returns the previous position, 0; the 500 asked for is stored as 300, the top of the range.
  EXPECT_EQ(SetScrollPos(window, BAR_VERT, 500, true), 0);
  EXPECT_EQ(GetScrollPos(window, BAR_VERT), 300);  // clamped to the range
  Rect outer = OuterRectForClient(window, 50, 40);
  EXPECT_EQ(outer.width(), 50 + ScrollBarWidth());
  // An empty range (0..0) hides the bar and restores the full width.
  SetScrollRange(window, BAR_VERT, 0, 0, true);
  EXPECT_FALSE(HasScrollBar(window, BAR_VERT));
  EXPECT_EQ(GetClientRect(window).width(), 120);
}

TEST_F(WindowTest, PostedMessagesArriveInOrderAndNotForDestroyedWindows) {
  gSeen.clear();
  EXPECT_TRUE(PostWindowMessage(window, MSG_USER + 1, 1, 0));
  EXPECT_TRUE(PostWindowMessage(window, MSG_USER + 2, 2, 0));
  EXPECT_TRUE(gSeen.empty());  // queued, not sent
  ProcessPendingMessages();
  std::vector<std::uint32_t> user;
  for (const Seen& s : gSeen)
    if (s.msg >= MSG_USER) user.push_back(s.msg);
  EXPECT_EQ(user, (std::vector<std::uint32_t>{MSG_USER + 1, MSG_USER + 2}));

  WindowHandle other = CreateAppWindow("TestRecorder", "", 0, 0, 0, 30, 30, 0, 0, 0);
  ASSERT_NE(other, 0u);
  // The posted message is dropped because its window is destroyed before the queue is drained.
  PostWindowMessage(other, MSG_USER + 3, 0, 0);
  DestroyAppWindow(other);
  gSeen.clear();
  ProcessPendingMessages();
  for (const Seen& s : gSeen) EXPECT_NE(s.msg, MSG_USER + 3);
  // Posting to or sending to a destroyed handle fails: false and 0.
  EXPECT_FALSE(PostWindowMessage(other, MSG_USER, 0, 0));
  EXPECT_EQ(SendWindowMessage(other, MSG_USER, 0, 0), 0);
}

TEST_F(WindowTest, TimerDeliversItsIdUntilKilled) {
  gSeen.clear();
  // Timer id 1 fires every 5 ms; the test allows up to 3000 ms for two ticks.
  ASSERT_TRUE(SetWindowTimer(window, 1, 5));
  auto ticks = [] {
    int n = 0;
    for (const Seen& s : gSeen)
      if (s.msg == MSG_TIMER && s.wparam == 1) ++n;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return ticks() >= 2; }, 3000));
  EXPECT_TRUE(KillWindowTimer(window, 1));
  // The timer is already gone, so the second kill fails.
  EXPECT_FALSE(KillWindowTimer(window, 1));
  int after = ticks();
  // Pumps for 50 ms; no tick may arrive after the kill.
  WaitFor([] { return false; }, 50);
  EXPECT_EQ(ticks(), after);
}

TEST_F(WindowTest, DragLoopTakesTheCaptureWindowsMouseMessages) {
  ShowAppWindow(window, SHOW_SHOW);
  SetMouseCapture(window);
  EXPECT_EQ(GetMouseCapture(), window);
  WindowHandle w = window;
  // The click is queued with a zero-delay timer, so it happens while WaitMouseMessage is waiting.
  QTimer::singleShot(0, [w] { ClickWindow(w, 5, 6); });
  gSeen.clear();
  MouseMessage down, up;
  ASSERT_TRUE(WaitMouseMessage(&down));
  ASSERT_TRUE(WaitMouseMessage(&up));
  EXPECT_EQ(down.message, MSG_LBUTTONDOWN);
  EXPECT_EQ(down.pos.x, 5);
  EXPECT_EQ(down.pos.y, 6);
  EXPECT_EQ(up.message, MSG_LBUTTONUP);
  for (const Seen& s : gSeen) EXPECT_NE(s.msg, MSG_LBUTTONDOWN);  // taken, not dispatched
  ReleaseMouseCapture();
  EXPECT_EQ(GetMouseCapture(), 0u);
  // With no capture, waiting for a mouse message fails at once.
  EXPECT_FALSE(WaitMouseMessage(&down));
  ClickWindow(window, 1, 2);  // without a capture the window gets its clicks again
  ASSERT_FALSE(gSeen.empty());
  bool gotDown = false;
  for (const Seen& s : gSeen) gotDown = gotDown || (s.msg == MSG_LBUTTONDOWN && s.lparam == PackPoint(1, 2));
  EXPECT_TRUE(gotDown);
}

TEST_F(WindowTest, CloseBoxAsksTheProcedureAndDefaultDestroys) {
  gSeen.clear();
  // The whole chain runs inside this send: SC_CLOSE leads to MSG_CLOSE, the default handling
  // destroys the window, and MSG_DESTROY follows. The window is therefore gone on the next line.
  SendWindowMessage(window, MSG_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsAppWindow(window));
  std::vector<std::uint32_t> m = Messages();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[0], MSG_SYSCOMMAND);
  EXPECT_EQ(m[1], MSG_CLOSE);
  EXPECT_EQ(m[2], MSG_DESTROY);
}
}  // namespace
