// The program's main window made for a test, offscreen: the window program's message
// dialogs, its window classes and command actions, and a message loop that closing the
// window does not end. Close() destroys the window, checks that every dialog the test
// expected opened and none was left open, and puts back what Open() changed.
#pragma once
#include "platform/core/handles.h"

struct MessagePresenter;

class MainWindowSession {
 public:
  // Makes the window; false (with a test failure) when it cannot be made.
  bool Open();
  void Close();
  WindowHandle window() const { return window_; }

 private:
  WindowHandle window_ = 0;
  const MessagePresenter* previousPresenter_ = nullptr;
  int endedBefore_ = 0;
  void (*oldEnd_)(int) = nullptr;
  bool open_ = false;
};
