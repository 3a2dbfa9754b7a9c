// Entry point of the UI tests: the Qt application runs offscreen, messages show the window
// program's dialogs, and modal dialogs that a test does not handle end by themselves instead
// of waiting for a user. Started with --catalog-window-worker, the program plays the window
// program in the catalog sharing test instead of running the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "shell/ui/message_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/catalog/ui/catalog_window_worker.h"

// The system's font configuration library keeps a cache it never frees; under the leak
// checker of sanitizer builds that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program's settings (recent files and the like) go to a scratch file, never to the
  // settings of the user running the tests; without a runtime folder Qt makes one in the
  // temporary folder and leaves it, so the scratch folder serves as that too. It goes when
  // the tests end.
  const TempDir scratch("ui");
  if (!std::getenv("KAVELUND_INI") && !scratch.path().empty())
    setenv("KAVELUND_INI", (scratch / "win.ini").c_str(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR") && !scratch.path().empty()) setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  AppInit(argc, argv);
  StartTestDriver();
  InstallMessageDialogs();
  if (argc > 1 && std::strcmp(argv[1], kCatalogWindowWorkerFlag) == 0) return RunCatalogWindowWorker(argc - 2, argv + 2);
  return RUN_ALL_TESTS();
}
