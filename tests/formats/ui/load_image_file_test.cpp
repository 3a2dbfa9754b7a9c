// LoadImageFile's own steps: the deep-colour question and the device bitmap.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "formats/ui/load_image_file.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

// Every ErrMsgHelp request LoadImageFile makes, in order. SetUp and each case clear it, so its
// size counts only the questions of one call.
std::vector<ErrMsgHelpRequest> gAsked;
// The answer the fake presenter gives to every question. Each case sets it before calling
// LoadImageFile.
int gAnswer = IDOK_RESULT;

// The presenter installed for each test: it records each error-help request and answers gAnswer.
// Plain error reports are dropped.
const MessagePresenter kAnswering = [] {
  MessagePresenter p;
  p.errMsgHelp = [](const ErrMsgHelpRequest& r) { gAsked.push_back(r); return gAnswer; };
  p.reportError = [](const std::string&) {};
  return p;
}();

class LoadImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("loadui");
    old_ = SetMessagePresenter(&kAnswering);
    // DibToScreen and DisplayWarnings are globals that the cases overwrite. TearDown puts these
    // two back in the same order.
    saved_ = {DibToScreen, DisplayWarnings};
    gAsked.clear();
  }
  void TearDown() override {
    // ClearImage runs before the globals are restored, so no DIB or device bitmap from one test
    // reaches the next.
    ClearImage();
    DibToScreen = saved_[0];
    DisplayWarnings = saved_[1];
    SetMessagePresenter(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string Write(int bits) {
    BmpFixture f;
    f.bits = bits;
    f.width = 4;
    f.height = 2;
    // Only indexed depths get a colour table, with 1 << bits entries, e.g. 256 for 8 bits.
    if (bits <= 8) f.palette = TestPalette(1 << bits);
    // The pixel bytes for the 4 x 2 picture: 24 bits takes 3 x 4 x 2 = 24 bytes and 8 bits takes 4
    // x 2 = 8. Every byte is 1.
    f.pixels.assign(bits == 24 ? 24 : 8, 1);
    std::string path = dir_ + "/" + std::to_string(bits) + ".bmp";
    EXPECT_TRUE(WriteFixture(path, BuildBmp(f)));
    return path;
  }
  std::string dir_;
  const MessagePresenter* old_ = nullptr;
  std::vector<int> saved_;
};

TEST_F(LoadImageFileTest, DeepColourQuestionDecidesTheDeviceBitmap) {
  struct Case { int bits; int dibToScreen; int warnings; int answer; bool asked; int result; bool bitmap; };
  const Case cases[] = {
      {24, 0, 1, IDOK_RESULT, true, 1, false},     // Yes: paint straight from the DIB
      {24, 0, 1, IDNO_RESULT, true, 1, true},      // No: make the device bitmap
      {24, 0, 1, IDCANCEL_RESULT, true, 0, false}, // Cancel: no image
      {24, 0, 0, IDOK_RESULT, false, 1, true},     // warnings off: no question
      {24, 1, 1, IDOK_RESULT, false, 1, false},    // painting from the DIB anyway
      {8, 0, 1, IDOK_RESULT, false, 1, true},      // 8 bits: no question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " answer " + std::to_string(c.answer));
    gAsked.clear();
    gAnswer = c.answer;
    DibToScreen = c.dibToScreen;
    DisplayWarnings = c.warnings;
    CurrentFileName = Write(c.bits);
    EXPECT_EQ(LoadImageFile(0), c.result);
    EXPECT_EQ(DeviceBitmap != 0, c.bitmap);
    EXPECT_EQ(ImageLoaded, c.result);
    // Only the first three cases ask: 24 bits with warnings on and DibToScreen 0. Cancel is the
    // only answer that gives 0.
    ASSERT_EQ(gAsked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(gAsked[0].helpContext, 5012u);
      EXPECT_EQ(gAsked[0].caption, "Warning!");
      EXPECT_EQ(gAsked[0].message, "This may take a while\nDo you want to paint directly to the screen?");
      EXPECT_EQ(gAsked[0].flags, 5);
    }
    if (!c.result) EXPECT_EQ(CurrentDib, 0u);
  }
}

TEST_F(LoadImageFileTest, FailuresReturnZeroAfterTellingTheUser) {
  // A file that does not exist: the user is told through one ErrMsgHelp with help context 5000,
  // and the result is 0.
  CurrentFileName = dir_ + "/missing.bmp";
  EXPECT_EQ(LoadImageFile(0), 0);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0].helpContext, 5000u);
}

}  // namespace
