// The editing commands of the main window on a real window, offscreen: crop, expand, undo,
// the right-button stretch, and Resize Image through its dialog.
#include "imaging/ui/edit_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "imaging/ui/resize_image.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_state.h"
#include "tests/imaging/dib_test_support.h"
#include "tests/imaging/ui/image_window_fixture.h"

namespace {
class EditCommandsTest : public ImageWindowTest {
 protected:
  // Resizes the window so its client area gets the given size. The loop runs twice so the second
  // pass can correct any difference the first move left.
  void SetClientSize(int w, int h) {
    for (int pass = 0; pass < 2; ++pass) {
      Rect outer = OuterRectForClient(window_, w, h);
      Rect now = GetWindowRect(window_);
      MoveAppWindow(window_, now.left, now.top, outer.width(), outer.height(), true);
      ProcessPendingMessages();
    }
  }
  // Returns the info header of the current image.
  BitmapInfoHeader Header() {
    BitmapInfoHeader h;
    DibInfo(CurrentHeader, &h);
    return h;
  }
};

TEST_F(EditCommandsTest, CropToTheSelectionAndUndoRefitsTheWindow) {
  Load(120, 90);
  // Inclusive corners give 10 x 20 pixels.
  Selection = Rect{10, 10, 19, 29};
  EXPECT_EQ(Command(CMD_CROP), 1);
  EXPECT_EQ(Header().biWidth, 10);
  EXPECT_EQ(Header().biHeight, 20);
  EXPECT_TRUE(Selection.empty());
  EXPECT_EQ(ImageModified, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(ImagePixel(x, y), Distinct(10 + x, 10 + y)) << x << "," << y;
  UpdateWindow(window_);
  EXPECT_EQ(WindowPixel(window_, 3, 4), Distinct(13, 14));
  // The client width is one more than the image width: 11 for 10.
  EXPECT_EQ(GetClientRect(window_).width(), 11);
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund (test.bmp 10x20x>256 BMP)");

  EXPECT_EQ(Command(CMD_UNDO), 1);
  EXPECT_EQ(Header().biWidth, 120);
  EXPECT_EQ(GetClientRect(window_).width(), 121) << "the window is refitted to the uncropped size";
  UpdateWindow(window_);
  EXPECT_EQ(WindowPixel(window_, 100, 80), Distinct(100, 80));
  EXPECT_EQ(ImageModified, 1) << "Undo does not change the modified flag";
}

TEST_F(EditCommandsTest, ExpandTakesTheClientRectangleInclusively) {
  Load(100, 80);
  SetClientSize(300, 200);
  ASSERT_EQ(GetClientRect(window_).width(), 300);
  EXPECT_EQ(Command(CMD_EXPAND_IMAGE), 1);
  // Expand takes the client rectangle with inclusive corners, so a 300 x 200 client gives a 301 x
  // 201 image.
  EXPECT_EQ(Header().biWidth, 301);
  EXPECT_EQ(Header().biHeight, 201);
  EXPECT_EQ(ImagePixel(99, 79), Distinct(99, 79));
  EXPECT_EQ(ImagePixel(100, 79), 0xFFFFFFu) << "the new area is white";
  EXPECT_EQ(ImagePixel(300, 200), 0xFFFFFFu);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditCommandsTest, CropThatCannotBeRenderedLeavesTheImage) {
  Load(60, 40);
  MemHandle before = CurrentDib;
  Selection = Rect{0, 0, 50, 30};
  // A 1000-byte limit is far below what a 51 x 31 24-bit crop needs, so rendering fails.
  MemSetLimit(1000);
  EXPECT_EQ(Command(CMD_CROP), 1);
  MemSetLimit(std::size_t(1) << 30);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Render Format Failure");
  // The image keeps its handle, and no undo copy is made.
  EXPECT_EQ(CurrentDib, before);
  EXPECT_EQ(UndoDib, 0u);
  EXPECT_EQ(Header().biWidth, 60);
}

TEST_F(EditCommandsTest, CommandsNeedAnImage) {
  // With no image loaded, each command returns 0.
  for (int id : {CMD_CROP, CMD_EXPAND_IMAGE, CMD_UNDO, CMD_RESIZE_IMAGE})
    EXPECT_EQ(Command(id), 0) << id;
}

TEST_F(EditCommandsTest, RightButtonStretchesTheSelectionIntoTheDraggedRectangle) {
  Load(80, 60);
  Selection = Rect{4, 6, 7, 9};  // 4 x 4 pixels
  // The third argument drags with the right button, from (40, 20) to (47, 27): inclusive, 8 x 8
  // pixels.
  Drag(Point{40, 20}, Point{47, 27}, true);  // an 8 x 8 target
  EXPECT_TRUE(Selection.empty());
  EXPECT_TRUE(StretchRect.empty());
  EXPECT_EQ(ImageModified, 1);
  ASSERT_NE(UndoDib, 0u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(ImagePixel(40 + x, 20 + y), Distinct(4 + x / 2, 6 + y / 2)) << x << "," << y;
  EXPECT_EQ(ImagePixel(39, 20), Distinct(39, 20));
  // (47, 27) is the last target pixel, read from the window rather than the DIB.
  EXPECT_EQ(WindowPixel(window_, 47, 27), Distinct(7, 9)) << "no frame is left on the picture";
  EXPECT_EQ(Header().biWidth, 80) << "the header stays";

  EXPECT_EQ(Command(CMD_UNDO), 1);
  EXPECT_EQ(ImagePixel(40, 20), Distinct(40, 20));
}

TEST_F(EditCommandsTest, RightButtonWithoutSelectionDoesNothing) {
  Load(80, 60);
  Drag(Point{40, 20}, Point{47, 27}, true);
  EXPECT_EQ(UndoDib, 0u);
  EXPECT_EQ(ImageModified, 0);
}

// Resize Image through its dialog: the fields follow each other, OK resizes and mirrors.
TEST_F(EditCommandsTest, ResizeDialogKeepsFieldsInStepAndResizes) {
  Load(640, 480);
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Resize Image");
    // As the checks show, 138 and 139 are the percentage fields for width and height, 144 is the
    // width in pixels and 113 the height.
    EXPECT_EQ(GetDialogItemText(dlg, 138), "100");
    EXPECT_EQ(GetDialogItemText(dlg, 144), "640");
    EXPECT_EQ(GetDialogItemText(dlg, 113), "480");
    EXPECT_EQ(SelectedText(dlg, 138), "100");
    SetDialogItemText(dlg, 144, "320");
    SendWindowMessage(dlg, MSG_COMMAND, 144, PackCommand(NOTIFY_EDIT_KILLFOCUS, GetDialogItem(dlg, 144)));
    // 320 of 640 is 50 per cent.
    EXPECT_EQ(GetDialogItemText(dlg, 138), "50");
    SetDialogItemText(dlg, 139, "50");
    SendWindowMessage(dlg, MSG_COMMAND, 139, PackCommand(NOTIFY_EDIT_KILLFOCUS, GetDialogItem(dlg, 139)));
    // 50 per cent of 480 is 240.
    EXPECT_EQ(GetDialogItemText(dlg, 113), "240");
    PressButton(dlg, 135);  // Mirror X axis
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_RESIZE_IMAGE), 1);
  EXPECT_EQ(Header().biWidth, 320);
  EXPECT_EQ(Header().biHeight, 240);
  EXPECT_EQ(MirrorX, 1);
  // Nearest pixel of a halved, mirrored picture: the pixel under each target centre, counted
  // from the right edge for x.
  for (auto [x, y] : {std::pair{0, 0}, {10, 7}, {319, 239}})
    EXPECT_EQ(ImagePixel(x, y), Distinct(639 - (2 * x + 1), 2 * y + 1)) << x << "," << y;
  // The client width is 321 for an image 320 wide.
  EXPECT_EQ(GetClientRect(window_).width(), 321);
  EXPECT_EQ(Command(CMD_UNDO), 1);
  EXPECT_EQ(Header().biWidth, 640);
}

// Passing through a field with Tab must not round the value the user gave its partner.
TEST_F(EditCommandsTest, ResizeFieldLeftUnchangedDoesNotRecomputeItsPartner) {
  Load(111, 81);
  OnNextDialog([](WindowHandle dlg) {
    SetDialogItemText(dlg, 138, "");
    // The field is emptied and then typed into, as a user would do it.
    TypeText(dlg, 138, "50");
    SendWindowMessage(dlg, MSG_COMMAND, 138, PackCommand(NOTIFY_EDIT_KILLFOCUS, GetDialogItem(dlg, 138)));
    // 50 per cent of 111 is 55.5, shown as 55.
    EXPECT_EQ(GetDialogItemText(dlg, 144), "55");
    // Leaving the width field unchanged must not turn 55 back into a percentage.
    SendWindowMessage(dlg, MSG_COMMAND, 144, PackCommand(NOTIFY_EDIT_KILLFOCUS, GetDialogItem(dlg, 144)));
    EXPECT_EQ(GetDialogItemText(dlg, 138), "50") << "55 pixels would be 49 %";
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_RESIZE_IMAGE), 1);
  EXPECT_EQ(Header().biWidth, 55);
}

TEST_F(EditCommandsTest, ResizeRefusesZeroAndIgnoresOnePixelResults) {
  Load(150, 120);
  const int beeps = BeepCount();
  OnNextDialog([](WindowHandle dlg) {
    SetDialogItemText(dlg, 138, "0");
    // A value of 0 makes one beep and keeps the dialog open.
    PressButton(dlg, 1);  // refused: the dialog stays
    EXPECT_TRUE(IsWindowShown(dlg));
    SetDialogItemText(dlg, 138, "1");
    // 1 per cent of 150 x 120 gives 1.5 and 1.2, both of which become 1 pixel.
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_RESIZE_IMAGE), 1);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(Header().biWidth, 150) << "1 % of 150 pixels is 1 pixel: nothing happens";
  EXPECT_EQ(UndoDib, 0u);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditCommandsTest, ResizeWhoseBitmapCannotBeMadeSaysSoAndKeepsTheImage) {
  Load(200, 100);
  MemHandle before = CurrentDib;
  BitmapHandle bitmap = DeviceBitmap;
  OnNextDialog([](WindowHandle dlg) {
    // 60000 per cent of 200 x 100 asks for 120000 x 60000 pixels, the size named in the error
    // message.
    SetDialogItemText(dlg, 138, "60000");
    SetDialogItemText(dlg, 139, "60000");
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_RESIZE_IMAGE), 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("120000x60000"), std::string::npos) << errors_[0];
  EXPECT_EQ(CurrentDib, before);
  // On failure neither the DIB handle nor the device bitmap handle changes.
  EXPECT_EQ(DeviceBitmap, bitmap);
  EXPECT_EQ(UndoDib, 0u);
  EXPECT_EQ(ImageModified, 0);
}
}  // namespace
