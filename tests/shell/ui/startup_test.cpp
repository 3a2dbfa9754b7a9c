// Start-up offscreen: the command line and the settings decide the image, the catalog and
// the "not found" message of the main window.
#include "shell/ui/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "catalog/catalog_registry.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/change_directory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "tests/support/reference_tools.h"

namespace {
class StartupTest : public ::testing::Test {
 protected:
  // The settings file that KAVELUND_INI points to defines two catalogs, with Catalog1 as the
  // default. The variable's old value is kept so TearDown can restore it.
  void SetUp() override {
    EndMessageLoop = nullptr;
    dir_ = MakeTempDir("startup-ui");
    ini_ = dir_ + "/win.ini";
    cwd_ = CurrentDirectory();
    const char* old = std::getenv("KAVELUND_INI");
    if (old) oldIni_ = old, hadOld_ = true;
    setenv("KAVELUND_INI", ini_.c_str(), 1);
    std::ofstream(ini_) << "[Kavelund]\nCatalogs=2\nDefault Catalog=Catalog1\n"
                           "Catalog1=Default," << dir_ << "/k.cat,*.BMP\n"
                           "Catalog2=Holidays," << dir_ << "/hol.cat,*.GIF\n";
    // The presenter returned by the call is put straight back and kept so TearDown can restore it;
    // InstallMessageDialogs then sets up this test's dialogs.
    current_ = SetMessagePresenter(nullptr);
    SetMessagePresenter(current_);
    InstallMessageDialogs();
  }
  void TearDown() override {
    // Start-up changes the current directory and global file and catalog state, so each is reset
    // here before the temporary folder is removed.
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    ClearImage();
    CurrentFileName.clear();
    CatalogNotFound = 0;
    ChangeDirectory(cwd_);
    if (hadOld_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    SetMessagePresenter(current_);
    RunCommand("rm -rf " + ShellQuote(dir_));
    EXPECT_EQ(ClearDialogHandlers(), 0);
  }
  std::string dir_, ini_, cwd_, oldIni_;
  bool hadOld_ = false;
  const MessagePresenter* current_ = nullptr;
  WindowHandle window_ = 0;
};
}  // namespace

TEST_F(StartupTest, CatalogTitleFromCommandLine) {
  // ",holidays" in lower case still selects catalog 2, titled "Holidays", along with that
  // catalog's *.GIF list.
  ASSERT_TRUE(PrepareStartup({",holidays"}));
  EXPECT_EQ(CurrentFileName, "");
  EXPECT_EQ(CatalogNotFound, 0);
  EXPECT_EQ(CurrentCatalogNumber, 2);
  EXPECT_EQ(ExtensionList, "*.GIF");
  window_ = CreateMainWindow(SHOW_NORMAL);
  ASSERT_NE(window_, 0u);
  EXPECT_EQ(CoverShown, 1) << "no image named: the cover is shown";
}

TEST_F(StartupTest, UnknownCatalogIsReportedAndDefaultUsed) {
  // An unknown title falls back to catalog 1 and moves into its folder, but the error box only
  // appears when the main window is created below.
  ASSERT_TRUE(PrepareStartup({",Nowhere"}));
  EXPECT_EQ(CatalogNotFound, 1);
  EXPECT_EQ(CurrentCatalogNumber, 1);
  EXPECT_EQ(CurrentDirectory(), dir_) << "the default catalog's folder becomes current";
  std::string said;
  OnNextDialog([&](WindowHandle d) {
    said = GetWindowTitle(d) + "|" + GetDialogItemText(d, 103);
    EndDialog(d, 1);
  });
  window_ = CreateMainWindow(SHOW_NORMAL);
  ASSERT_NE(window_, 0u);
  EXPECT_EQ(said, "Kavelund Error|Catalog Nowhere not found!");
}

TEST_F(StartupTest, RelativeImageNameKeepsStartupDirectory) {
  // A relative image name is joined to the directory current at start-up, and the second argument
  // selects the catalog by title.
  ASSERT_TRUE(PrepareStartup({"sub/cat.gif", "Holidays"}));
  EXPECT_EQ(CurrentFileName, cwd_ + "/sub/cat.gif");
  EXPECT_EQ(CatalogNotFound, 0);
  EXPECT_EQ(CurrentCatalogTitle, "Holidays");
}
