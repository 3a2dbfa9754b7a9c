// The main window offscreen with a made-up picture, for the tests of the commands that work
// on the image it shows (editing, clipboard, zoom): every pixel tells where it is, error
// messages are kept instead of shown, and drags come as a user gives them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "tests/imaging/dib_test_support.h"

// Pixel (x, y) of the test pictures: red x, green y (each modulo 256), blue 0x40.
inline std::uint32_t Distinct(int x, int y) {
  return std::uint32_t(x & 255) << 16 | std::uint32_t(y & 255) << 8 | 0x40;
}

class ImageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndMessageLoop = nullptr;
    ASSERT_TRUE(RegisterKavelundClasses());
    RegisterProgramParts();
    ClearImage();
    CurrentFileName.clear();
    window_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(window_, 0u);
    ClearImage();
    CoverShown = 0;
    errors_.clear();
    old_ = SetMessagePresenter(&kKeepErrors);
  }
  void TearDown() override {
    SetMessagePresenter(old_);
    ClearImage();
    MemSetLimit(std::size_t(1) << 30);
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), 0);
  }
  // Makes a w x h 24-bit picture of Distinct pixels the current image, as a load does.
  void Load(int w, int h, bool deviceBitmap = true) {
    CurrentDib = ToBlock(MakeDibBytes(w, h, 24, {}, Distinct));
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentHeader);
    if (deviceBitmap) DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
    CurrentFileName = "/pics/test.bmp";
    SetFormatName("BMP");
    FitWindowToImage(window_);
    ProcessPendingMessages();
  }
  std::uint32_t ImagePixel(int x, int y) { return DibPixel(MemLock(CurrentDib), x, y); }
  int Command(int id) { return int(SendWindowMessage(window_, MSG_COMMAND, WParam(id), 0)); }
  // Presses the left (or right) button at client point `from` and releases it at `to`: a
  // window timer gives the release while the drag waits for mouse messages.
  void Drag(Point from, Point to, bool right = false) {
    auto oldHook = Hooks.gifPlaybackInput;
    Hooks.gifPlaybackInput = FinishDrag;
    dragWindow_ = window_;
    dragTo_ = to;
    dragRight_ = right;
    SetWindowTimer(window_, kDragTimer, 10);
    ClickWindow(window_, from.x, from.y, right);
    ProcessPendingMessages();
    Hooks.gifPlaybackInput = oldHook;
  }

  static inline std::vector<std::string> errors_;  // messages ReportError would have shown
  WindowHandle window_ = 0;

 private:
  static constexpr int kDragTimer = 7;
  static inline WindowHandle dragWindow_ = 0;
  static inline Point dragTo_;
  static inline bool dragRight_ = false;
  static void FinishDrag(WindowHandle window, std::uint32_t message, WParam wparam) {
    if (message != MSG_TIMER || wparam != WParam(kDragTimer)) return;
    KillWindowTimer(window, kDragTimer);
    ClickWindow(dragWindow_, dragTo_.x, dragTo_.y, dragRight_);
  }
  static inline const MessagePresenter kKeepErrors = [] {
    MessagePresenter p;
    p.reportError = [](const std::string& text) { errors_.push_back(text); };
    return p;
  }();
  const MessagePresenter* old_ = nullptr;
};
