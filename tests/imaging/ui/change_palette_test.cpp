// The CHANGEPALETTE dialog driven as a user would, and the palette commands of the menu.
#include "imaging/ui/change_palette.h"

#include <gtest/gtest.h>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "imaging/palette_adjust.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_state.h"
#include "tests/imaging/dib_test_support.h"
#include "tests/imaging/ui/image_window_fixture.h"

namespace {
// Dialog item ids of the CHANGEPALETTE dialog as these tests use them: the three channel edit
// fields, the spin controls of red and green, the Brightness and Contrast buttons, the Lock check
// box and the colour swatch.
constexpr int kRed = 117, kGreen = 118, kBlue = 119, kRedSpin = 10, kGreenSpin = 11;
constexpr int kBrightness = 114, kContrast = 115, kLock = 116, kSwatch = 129;

class ChangePaletteTest : public ImageWindowTest {
 protected:
  // Builds a 3 x 2, 8-bit image whose pixel index is its column, so column 0 shows entry 0 (100,
  // 50, 0) and column 2 shows black; the palette is made from the header copy and the device
  // bitmap from the palette, so the steps run in this order.
  void Load() {
    std::vector<PaletteEntry> table = {{100, 50, 0, 0}, {200, 100, 128, 0}, {0, 0, 0, 0}};
    CurrentDib = ToBlock(MakeDibBytes(3, 2, 8, table, [](int x, int) { return std::uint32_t(x); }, 3));
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentHeader);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
    CurrentFileName = "/pics/p.bmp";
  }
  // Reads one entry of the current palette through a one-element span, so the checks see the
  // palette the commands changed rather than the DIB's colour table.
  PaletteEntry Entry(int i) {
    PaletteEntry e;
    GetPaletteEntries(CurrentPalette, i, std::span(&e, 1));
    return e;
  }
};

// Sends the kill-focus command that the edit field would send on losing focus, without moving real
// keyboard focus.
void LoseFocus(WindowHandle dlg, int id) {
  SendWindowMessage(dlg, MSG_COMMAND, WParam(id), PackCommand(NOTIFY_EDIT_KILLFOCUS, GetDialogItem(dlg, id)));
}

TEST_F(ChangePaletteTest, LockedSpinsMoveTogetherAndOkAppliesBrightness) {
  Load();
  OnNextDialog([](WindowHandle dlg) {
    ProcessPendingMessages();  // the posted spin positions and selection
    EXPECT_EQ(GetWindowTitle(dlg), "Change Palette");
    EXPECT_EQ(IsDialogButtonChecked(dlg, kBrightness), 1);
    EXPECT_EQ(IsDialogButtonChecked(dlg, kLock), 1);
    EXPECT_EQ(GetDialogItemText(dlg, kRed), "0");
    // The red field starts with its text selected, so the first keystroke replaces the 0.
    EXPECT_EQ(SelectedText(dlg, kRed), "0");
    // Moving one spin while Lock is checked sets all three fields to the same value.
    SendDialogItemMessage(dlg, kRedSpin, SPIN_SETPOS, 40, 0);
    EXPECT_EQ(GetDialogItemText(dlg, kRed), "40");
    EXPECT_EQ(GetDialogItemText(dlg, kGreen), "40");
    EXPECT_EQ(GetDialogItemText(dlg, kBlue), "40");
    // Typed values reach the spin when the field is left; with Lock all follow.
    SetDialogItemText(dlg, kGreen, "30");
    LoseFocus(dlg, kGreen);
    EXPECT_EQ(GetDialogItemText(dlg, kRed), "30");
    EXPECT_EQ(GetDialogItemText(dlg, kBlue), "30");
    // Item 12 is queried as a spin and also reports 30, so the typed value reached more than the
    // edit fields.
    EXPECT_EQ(SendDialogItemMessage(dlg, 12, SPIN_GETPOS, 0, 0), 30);
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_CHANGE_PALETTE), 1);
  EXPECT_EQ(PaletteAdjustment.red, 30);
  EXPECT_EQ(BrightnessMode, 1);
  // Brightness 30 takes entry 0 from (100, 50, 0) to (120, 60, 0): both nonzero channels rise by a
  // fifth here, and zero stays zero.
  EXPECT_EQ(Entry(0).red, 120);
  EXPECT_EQ(Entry(0).green, 60);
  EXPECT_EQ(Entry(0).blue, 0);
  EXPECT_EQ(Entry(2).red, 0) << "black stays";
  // The palette from before the change is kept for Restore Palette.
  ASSERT_NE(SavedPalette, 0u);

  // The values are offered again; they add up on the palette as it stands.
  OnNextDialog([](WindowHandle dlg) {
    ProcessPendingMessages();
    EXPECT_EQ(GetDialogItemText(dlg, kBlue), "30");
    PressButton(dlg, 2);
  });
  EXPECT_EQ(Command(CMD_CHANGE_PALETTE), 1);
  EXPECT_EQ(Entry(0).red, 120) << "Cancel applies nothing";

  // Restore goes back to the palette saved before the first change, so entry 0 is 100 rather than
  // 120, and the saved copy is then dropped.
  EXPECT_EQ(Command(CMD_RESTORE_PALETTE), 1);
  EXPECT_EQ(Entry(0).red, 100);
  EXPECT_EQ(SavedPalette, 0u);
}

TEST_F(ChangePaletteTest, ContrastButtonNarrowsTheRangeAndUnlockedChannelsAreIndependent) {
  Load();
  OnNextDialog([](WindowHandle dlg) {
    ProcessPendingMessages();
    PressButton(dlg, kLock);  // unlock
    PressButton(dlg, kContrast);
    // In contrast mode the spin range is -10 to 10, packed into two words.
    EXPECT_EQ(SendDialogItemMessage(dlg, kRedSpin, SPIN_GETRANGE, 0, 0), PackWords(-10, 10));
    SetDialogItemText(dlg, kRed, "2");
    LoseFocus(dlg, kRed);
    SetDialogItemText(dlg, kGreen, "99");  // beyond the range: clamped
    LoseFocus(dlg, kGreen);
    EXPECT_EQ(GetDialogItemText(dlg, kGreen), "10");
    SetDialogItemText(dlg, kGreen, "2");
    LoseFocus(dlg, kGreen);
    // Blue still reads 0 after green changed, because Lock is off.
    EXPECT_EQ(GetDialogItemText(dlg, kBlue), "0");
    SetDialogItemText(dlg, kBlue, "2");
    LoseFocus(dlg, kBlue);
    PressButton(dlg, 1);
  });
  EXPECT_EQ(Command(CMD_CHANGE_PALETTE), 1);
  EXPECT_EQ(BrightnessMode, 0);
  // The expected values fit a doubling of each channel's distance from 128, clamped to the byte
  // range: red 200 is 72 above 128, and 272 clamps to 255; green 100 is 28 below, which gives 72;
  // blue 128 stays.
  PaletteEntry e = Entry(1);  // (200, 100, 128) with contrast 2
  EXPECT_EQ(e.red, 255);
  EXPECT_EQ(e.green, 72);
  EXPECT_EQ(e.blue, 128);
  auto table = MemLock(CurrentDib);
  // The colour table starts after the 40-byte header, so entry 1 begins at byte 44; its third
  // byte, red in the table's blue-green-red order, must hold the new 255.
  EXPECT_EQ(table[40 + 4 + 2], 255) << "the colour table follows";
}

TEST_F(ChangePaletteTest, BackgroundModeShowsTheSwatchAndCancelKeepsIt) {
  // Starts from a known background brush with no image loaded: the background colour is chosen
  // without a picture.
  DeleteBrush(BackgroundBrush);
  BackgroundBrush = CreateSolidBrush(RgbColor(0, 128, 0));
  OnNextDialog([](WindowHandle dlg) {
    ProcessPendingMessages();
    EXPECT_EQ(GetWindowTitle(dlg), "Select Background Color");
    EXPECT_FALSE(IsControlVisible(dlg, kBrightness));
    EXPECT_FALSE(IsControlVisible(dlg, kContrast));
    EXPECT_EQ(IsDialogButtonChecked(dlg, kLock), 0);
    EXPECT_EQ(GetDialogItemText(dlg, kGreen), "128");
    EXPECT_EQ(SendDialogItemMessage(dlg, kGreenSpin, SPIN_GETRANGE, 0, 0), PackWords(0, 255));
    SendDialogItemMessage(dlg, kRedSpin, SPIN_SETPOS, 200, 0);
    SetDialogItemText(dlg, kBlue, "30");
    LoseFocus(dlg, kBlue);
    // The swatch shows the combined colour before OK: red from the spin, green kept from the
    // brush, blue from the typed field.
    EXPECT_EQ(ControlPixel(dlg, kSwatch, 10, 10), RgbColor(200, 128, 30));
    PressButton(dlg, 2);
  });
  EXPECT_EQ(Command(CMD_BACKGROUND_COLOR), 1);
  EXPECT_EQ(SolidBrushColor(BackgroundBrush) & 0xFFFFFF, RgbColor(200, 128, 30))
      << "Cancel keeps the colour last shown";
  EXPECT_EQ(SolidBrushColor(BackgroundBrush) >> 24, 2u) << "palette-relative while Solid Background is on";
}

TEST_F(ChangePaletteTest, GrayAndRestoreFromTheMenu) {
  Load();
  EXPECT_EQ(Command(CMD_GRAY_PALETTE), 1);
  // Gray Palette weights red, green and blue by 30, 59 and 11 per hundred. Entry 1 (200, 100, 128)
  // gives (6000 + 5900 + 1408) / 100 = 133 in integer division.
  EXPECT_EQ(Entry(1).red, (30 * 200 + 59 * 100 + 11 * 128) / 100);
  UpdateWindow(window_);
  // Pixel (0, 0) uses entry 0 (100, 50, 0), whose grey is (3000 + 2950) / 100 = 59.
  std::uint8_t g = std::uint8_t((30 * 100 + 59 * 50) / 100);
  EXPECT_EQ(WindowPixel(window_, 0, 0), RgbColor(g, g, g)) << "the picture shows the grey palette";
  EXPECT_EQ(Command(CMD_RESTORE_PALETTE), 1);
  UpdateWindow(window_);
  EXPECT_EQ(WindowPixel(window_, 0, 0), RgbColor(100, 50, 0));
  EXPECT_EQ(Command(CMD_RESTORE_PALETTE), 1) << "nothing to restore: nothing happens";
  EXPECT_EQ(Entry(0).red, 100);
}
}  // namespace
