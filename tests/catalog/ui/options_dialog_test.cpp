// The Options dialog driven as a user would: it shows the settings and writes them on OK.
#include "catalog/ui/options_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "catalog/catalog_registry.h"
#include "platform/core/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_driver.h"
#include "shell/image_state.h"
#include "tests/support/reference_tools.h"

namespace {

// Points KAVELUND_INI at a win.ini in a temporary folder and seeds it with three catalogs,
// Catalog2 as the default, extensions and a directory. TearDown restores the variable and removes
// the folder.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("options");
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    // Catalogs holds the entry count. Each CatalogN entry holds a title, a data file and patterns,
    // separated by commas.
    ProfileWriteString("Kavelund", "Catalogs", std::string("3"));
    ProfileWriteString("Kavelund", "Catalog1", "Default," + dir_ + "/a.cat,*.bmp");
    ProfileWriteString("Kavelund", "Catalog2", "Holidays," + dir_ + "/b.cat,*.gif");
    ProfileWriteString("Kavelund", "Catalog3", "Work," + dir_ + "/c.cat,*.pcx");
    ProfileWriteString("Kavelund", "Default Catalog", std::string("Catalog2"));
    ProfileWriteString("Kavelund", "Extensions", std::string("*.BMP; *.GIF"));
    ProfileWriteString("Kavelund", "Default Directory", std::string("/tmp"));
    // The globals are set to agree with the three entries written above.
    CatalogCount = 3;
    CurrentCatalogNumber = 1;
  }
  void TearDown() override {
    ClearDialogHandlers();
    // The variable is restored when it was set before and removed otherwise, so later tests see
    // the environment they started with.
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    std::filesystem::remove_all(dir_);
  }
  std::string Value(const char* key) { return ProfileGetString("Kavelund", key, "<none>"); }
  std::string dir_, old_;
  bool hadOld_ = false;
};

TEST_F(OptionsDialogTest, ShowsSettingsAndWritesThemOnOk) {
  OnNextDialog([](WindowHandle dlg) {
    WindowHandle combo = GetDialogItem(dlg, 3018);
    EXPECT_EQ(ListGetCount(combo), 3);
    EXPECT_EQ(ListGetCurSel(combo), 1);  // "Default Catalog" = Catalog2
    EXPECT_EQ(ListGetText(combo, 2), "Work");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_OPTIONS_EXTENSIONS), "*.BMP; *.GIF");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_OPTIONS_DIRECTORY), "/tmp");
    EXPECT_EQ(IsDialogButtonChecked(dlg, IDC_OPTIONS_WARNINGS), 1);
    // Item 2 (Work) is written back as Catalog3, so combo index k stands for CatalogN with N = k +
    // 1. Likewise, Catalog2 shows as index 1.
    SelectListItem(dlg, 3018, 2);
    SetDialogItemText(dlg, IDC_OPTIONS_EXTENSIONS, "*.PCX");
    // Pressing the box turns it from checked to unchecked. OK then writes No and clears
    // DisplayWarnings.
    PressButton(dlg, IDC_OPTIONS_WARNINGS);
    PressButton(dlg, 1);
  });
  // DisplayWarnings starts on so that the test can see OK turn it off.
  DisplayWarnings = 1;
  EXPECT_EQ(RunOptionsDialog(0), 1);
  EXPECT_EQ(Value("Default Catalog"), "Catalog3");
  EXPECT_EQ(Value("Extensions"), "*.PCX");
  EXPECT_EQ(Value("Display Warnings"), "No");
  EXPECT_EQ(DisplayWarnings, 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// A comma in Extensions is refused. OK beeps and shows an error box, which the inner handler
// closes, and the dialog stays open.
TEST_F(OptionsDialogTest, CommaInExtensionsKeepsTheDialogOpen) {
  int beeps = BeepCount();
  OnNextDialog([](WindowHandle dlg) {
    SetDialogItemText(dlg, IDC_OPTIONS_EXTENSIONS, "*.GIF, *.PCX");
    OnNextDialog([](WindowHandle box) {  // the error message
      PressButton(box, 1);
    });
    PressButton(dlg, 1);
    // Still open: the caret stands after the comma; Cancel closes it.
    int start = 0, end = 0;
    EditGetSel(GetDialogItem(dlg, IDC_OPTIONS_EXTENSIONS), &start, &end);
    // In "*.GIF, *.PCX" the comma is at index 5, so the caret after it is at 6.
    EXPECT_EQ(start, 6);
    PressButton(dlg, 2);
  });
  // Cancel returns 0 and leaves the stored extensions as SetUp wrote them. Exactly one beep came
  // from the refused OK.
  EXPECT_EQ(RunOptionsDialog(0), 0);
  EXPECT_EQ(Value("Extensions"), "*.BMP; *.GIF");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

}  // namespace

// "Display Warnings" is read as start-up reads it: a value beginning with y or Y is on, so
// OK without a change writes "Yes" back.
TEST_F(OptionsDialogTest, WarningsValueIsReadAsStartUpReadsIt) {
  // "yes" and "Y" are on, while "no" and "N" are off. OK without a change writes the value back
  // normalised to Yes or No.
  for (const char* stored : {"yes", "Y", "Yes", "no", "N"}) {
    ProfileWriteString("Kavelund", "Display Warnings", std::string(stored));
    const bool on = stored[0] == 'y' || stored[0] == 'Y';
    EXPECT_EQ(DisplayWarningsValueOn(stored), on) << stored;
    int checked = -1;
    OnNextDialog([&](WindowHandle dlg) {
      checked = IsDialogButtonChecked(dlg, IDC_OPTIONS_WARNINGS);
      PressButton(dlg, 1);
    });
    EXPECT_EQ(RunOptionsDialog(0), 1);
    EXPECT_EQ(checked, on ? 1 : 0) << stored;
    EXPECT_EQ(Value("Display Warnings"), on ? "Yes" : "No") << stored;
  }
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}
