// GIF playback in a real (offscreen) window: timer 1 drives the frames, the window shows
// them, and the PLAYDELAY dialog sets the default delay.
#include "formats/ui/gif_play_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "formats/gif/gif_reader.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/gif/gif_fixture.h"

namespace {

// Counts timer-1 messages, so the test can confirm that the timer itself carried playback forward.
int gTicks = 0;

// Timer 1 advances playback with GifPlayStep(w, false). Painting copies the 4 × 2 top-left area of
// DeviceBitmap, which is the fixture's screen size.
MsgResult PlayWindowProc(WindowHandle w, std::uint32_t msg, WParam wparam, LParam lparam) {
  if (msg == MSG_TIMER && wparam == 1) {
    ++gTicks;
    GifPlayStep(w, false);
    return 0;
  }
  if (msg == MSG_PAINT) {  // shows DeviceBitmap, as the main window does
    PaintInfo ps;
    DcHandle dc = BeginPaint(w, &ps);
    DcHandle mem = CreateMemoryDc();
    SelectBitmap(mem, DeviceBitmap);
    BitBltDc(dc, 0, 0, 4, 2, mem, 0, 0, SRCCOPY);
    DeleteDc(mem);
    EndPaint(w, &ps);
    return 0;
  }
  return DefaultWindowProc(w, msg, wparam, lparam);
}

WindowHandle MakeWindow() {
  // The class is registered only once, so a second window in the same process reuses it.
  if (!IsWindowClassRegistered("GifPlayTest")) {
    WindowClass wc;
    wc.name = "GifPlayTest";
    wc.procedure = PlayWindowProc;
    RegisterWindowClass(wc);
  }
  return CreateAppWindow("GifPlayTest", "play", WSTYLE_OVERLAPPED | WSTYLE_VISIBLE, 10, 10, 200, 150, 0, 0, 0);
}

// Index 0 is black, 1 red, 2 green, 3 blue. In WindowPixel's 0xRRGGBB form, red reads 0xFF0000.
std::vector<std::uint8_t> Palette() {
  return {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
}

TEST(GifPlayWindow, TimerPlaysFramesIntoWindow) {
  ClearImage();
  StatusContinue = 1;
  auto bytes = GifFixture("GIF89a", 4, 2, Palette(), 0)
                   .Image(0, 0, 4, 2, std::vector<std::uint8_t>(8, 1), 2)
                   .GraphicControl(0, 3, 0)  // 30 ms
                   .Image(0, 0, 2, 1, {2, 2}, 2)
                   .GraphicControl(0, 3, 0)
                   .Image(2, 0, 2, 1, {3, 3}, 2)
                   .Trailer().Bytes();
  CurrentDib = GifReadDibBytes(0, bytes, "play.gif");
  ASSERT_NE(GifFrameList, 0u);
  WindowHandle w = MakeWindow();
  ASSERT_NE(w, 0u);
  gTicks = 0;
  // Starting playback shows the second image, green at (0,0); row 1 stays red from the first image
  // underneath.
  ASSERT_EQ(GifPlayStep(w, true), 1);
  ProcessPendingMessages();
  EXPECT_EQ(WindowPixel(w, 0, 0), 0x00FF00u);  // frame 1 shown in the window
  EXPECT_EQ(WindowPixel(w, 0, 1), 0xFF0000u);
  // Ticks carry playback to its end: frame 2, then the final picture.
  for (int i = 0; i < 200 && GifPlayActive(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ProcessPendingMessages();
  }
  EXPECT_FALSE(GifPlayActive());
  EXPECT_GE(gTicks, 2);
  // Pixel (2,0) is blue, coming from the third image, which covers x 2 to 3.
  EXPECT_EQ(WindowPixel(w, 2, 0), 0x0000FFu);
  // Play image starts again from frame 0.
  EXPECT_EQ(GifPlayImage(w), 1);
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, 1);
  DestroyAppWindow(w);
  // The bitmap is deleted and the handle zeroed, so later tests do not paint a stale handle.
  DeleteDeviceBitmap(DeviceBitmap);
  DeviceBitmap = 0;
  ClearImage();
}

TEST(GifPlayWindow, PlayDelayDialogSetsDefaultDelay) {
  DefaultFrameDelay = 100;
  OnNextDialog([](WindowHandle dlg) {
    // Item 153 holds the delay text, and it opens showing the current default.
    EXPECT_EQ(GetDialogItemText(dlg, 153), "100");
    SetDialogItemText(dlg, 153, "");
    TypeText(dlg, 153, "250");
    PressButton(dlg, 1);
  });
  // The dialog returns 1 when closed with button 1 and 0 with button 2, which leaves the default
  // unchanged.
  EXPECT_EQ(RunPlayDelayDialog(0), 1);
  EXPECT_EQ(DefaultFrameDelay, 250);

  OnNextDialog([](WindowHandle dlg) {
    SetDialogItemText(dlg, 153, "");
    TypeText(dlg, 153, "fast");
    PressButton(dlg, 1);
  });
  RunPlayDelayDialog(0);
  // Text that is not a number stores 0.
  EXPECT_EQ(DefaultFrameDelay, 0);  // not a number

  OnNextDialog([](WindowHandle dlg) {
    SetDialogItemText(dlg, 153, "");
    TypeText(dlg, 153, "999");
    PressButton(dlg, 2);
  });
  EXPECT_EQ(RunPlayDelayDialog(0), 0);
  EXPECT_EQ(DefaultFrameDelay, 0);  // Cancel changes nothing
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  // Puts the default back to 100 for later tests.
  DefaultFrameDelay = 100;
}

}  // namespace
