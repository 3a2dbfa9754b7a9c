/*
 * Sets up the program's main window for a test and takes it down again. Open reads and keeps the
 * current message presenter, points resources at the source tree, installs the message dialogs,
 * classes and program parts, and swaps EndMessageLoop for a no-op before creating the window.
 * Close does nothing unless Open succeeded, and it restores the loop end and the presenter. It
 * then checks the dialog driver against the count Open recorded.
 */
#include "tests/shell/ui/main_window_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "catalog/catalog_files.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"

bool MainWindowSession::Open() {
  setenv("KAVELUND_RESOURCES", KV_SOURCE_DIR "/resources", 1);
  // SetMessagePresenter returns the presenter it replaces, so setting null and at once setting it
  // back reads the current presenter without changing it.
  const MessagePresenter* previous = SetMessagePresenter(nullptr);
  SetMessagePresenter(previous);
  previousPresenter_ = previous;
  InstallMessageDialogs();
  EXPECT_TRUE(RegisterKavelundClasses());
  RegisterProgramParts();
  HelpFilePath = BuildHelpPath(ModuleFileName());
  ClearImage();
  // Close compares the count against this, so dialogs ended by the driver before Open are not
  // blamed on the session.
  endedBefore_ = DialogsEndedByDriver();
  oldEnd_ = EndMessageLoop;
  EndMessageLoop = [](int) {};  // closing the window must not end the tests' loop
  open_ = true;
  window_ = CreateMainWindow(SHOW_NORMAL);
  EXPECT_NE(window_, 0u);
  ProcessPendingMessages();
  return window_ != 0;
}

void MainWindowSession::Close() {
  if (!open_) return;
  open_ = false;
  ImageModified = 0;
  ClearImage();
  CurrentFileName.clear();
  if (IsAppWindow(window_)) DestroyAppWindow(window_);
  window_ = 0;
  ProcessPendingMessages();
  EndMessageLoop = oldEnd_;
  CloseCatalogFiles(0, 1);
  SetMessagePresenter(previousPresenter_);
  EXPECT_EQ(ClearDialogHandlers(), 0) << "a dialog that was expected did not open";
  EXPECT_EQ(DialogsEndedByDriver(), endedBefore_) << "a dialog was left open";
}
