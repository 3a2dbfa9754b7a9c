// A session with a real picture driven through the main window's menu: open, crop, resize
// and mirror, undo, mirror the other way, grey, and save; the written file is read back by
// ImageMagick and compared pixel by pixel with the same edits made on ImageMagick's own
// decoding of the original.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/format_contract.h"
#include "imaging/packed_dib.h"
#include "imaging/palette_adjust.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kResizePercentX = 138, kMirrorX = 135, kMirrorY = 136;
constexpr int kFileName = 101, kFileOk = 1;
constexpr int Radio(std::uint16_t bit) { return 0xE000 + bit; }

// Copies a w x h block whose top-left corner is (left, top) out of a top-down picture of three
// bytes a pixel; the caller keeps the block inside the picture.
RgbImage Crop(const RgbImage& in, int left, int top, int w, int h) {
  RgbImage out{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &in.rgb[std::size_t((top + y) * in.width + left + x) * 3];
      out.rgb.insert(out.rgb.end(), p, p + 3);
    }
  return out;
}

// Reads row height - 1 - y for output row y, so output row 0 is the input's last row. Each pixel's
// GrayOfPixel value is put in all three channels, as the vertical mirror and Gray Palette do.
RgbImage MirrorTopToBottomAndGrey(const RgbImage& in) {
  RgbImage out{in.width, in.height, {}};
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const std::uint8_t* p = &in.rgb[std::size_t((in.height - 1 - y) * in.width + x) * 3];
      std::uint8_t g = GrayOfPixel(p[0], p[1], p[2]);
      out.rgb.insert(out.rgb.end(), {g, g, g});
    }
  return out;
}

// The first resize is undone, so the expected picture comes only from the crop, the vertical
// mirror and the grey.
TEST(EditMenuSession, CropResizeMirrorUndoGreyAndSaveARealPicture) {
  const std::string source = std::string(KV_CORPUS_DIR) + "/bmpsuite/g/pal8rle.bmp";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus picture " << source;
  RgbImage original;
  ASSERT_TRUE(DecodeWithImageMagick(source, original));
  ASSERT_GE(original.width, 100);
  ASSERT_GE(original.height, 60);
  const TempDir temp("edit-session");
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  const std::string saved = dir + "/EDITED.BMP";

  EndMessageLoop = nullptr;
  ASSERT_TRUE(RegisterKavelundClasses());
  RegisterProgramParts();
  ClearImage();
  CurrentFileName = source;
  WindowHandle window = CreateMainWindow(SHOW_NORMAL);  // loads the file named
  ASSERT_NE(window, 0u);
  ASSERT_EQ(ImageLoaded, 1);

  // The selection's right and bottom are inclusive: 89 - 10 + 1 = 80 columns and 54 - 5 + 1 = 50
  // rows, which the asserted minimum size of 100 x 60 keeps inside the picture.
  Selection = Rect{10, 5, 89, 54};  // 80 x 50
  ASSERT_TRUE(ChooseMenuItem(window, CMD_CROP));
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  EXPECT_EQ(h.biWidth, 80);
  EXPECT_EQ(h.biHeight, 50);

  // The handler runs when the next dialog opens. Button 1 is OK.
  OnNextDialog([](WindowHandle dlg) {  // half as wide, mirrored left to right
    SetDialogItemText(dlg, kResizePercentX, "50");
    PressButton(dlg, kMirrorX);
    PressButton(dlg, 1);
  });
  ASSERT_TRUE(ChooseMenuItem(window, CMD_RESIZE_IMAGE));
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  // 50 percent of the cropped width: 80 / 2 = 40.
  EXPECT_EQ(h.biWidth, 40);

  // Undo must restore the 80-wide crop, or the later comparison would see the halved, left-right
  // mirrored picture.
  ASSERT_TRUE(ChooseMenuItem(window, CMD_UNDO));  // back to the crop
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  EXPECT_EQ(h.biWidth, 80);

  OnNextDialog([](WindowHandle dlg) {  // same size, mirrored top to bottom
    PressButton(dlg, kMirrorY);
    PressButton(dlg, 1);
  });
  ASSERT_TRUE(ChooseMenuItem(window, CMD_RESIZE_IMAGE));
  ASSERT_TRUE(ChooseMenuItem(window, CMD_GRAY_PALETTE));

  OnNextDialog([&](WindowHandle dlg) {
    // Emptied first so the typed path replaces whatever name the box offers.
    SetDialogItemText(dlg, kFileName, "");
    TypeText(dlg, kFileName, saved);
    PressButton(dlg, Radio(SF_BMP));
    PressButton(dlg, Radio(SF_DEPTH_24));
    PressButton(dlg, kFileOk);
  });
  ASSERT_TRUE(ChooseMenuItem(window, CMD_SAVE));
  // Every queued handler was used, and no dialog was left for the driver to close.
  EXPECT_EQ(ClearDialogHandlers(), 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  EXPECT_EQ(ImageModified, 0) << "saved";

  RgbImage written;
  ASSERT_TRUE(DecodeWithImageMagick(saved, written)) << saved;
  // The same edits made on ImageMagick's decoding of the source, so both sides come from one
  // decoder.
  const RgbImage expected = MirrorTopToBottomAndGrey(Crop(original, 10, 5, 80, 50));
  EXPECT_EQ(FirstDifference(written, expected), "");

  ClearImage();
  DestroyAppWindow(window);
  ProcessPendingMessages();
  // The window is gone before its folder is removed.
  RunCommand("rm -rf " + ShellQuote(dir));
}
}  // namespace
