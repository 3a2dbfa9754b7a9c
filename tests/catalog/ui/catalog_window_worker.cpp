// One window program sharing a catalog with others: pictures loaded and catalogued through
// the Catalog Image dialog (a new record or a rewrite), or uncatalogued with its Uncatalog
// button, at random, until the time is up. The user it plays answers "Catalog is in use by
// another program" with Retry and "Do you want to uncatalog" with Yes; any other message
// means the operation did not finish.
#include "tests/catalog/ui/catalog_window_worker.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/catalog_lock.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "formats/ui/load_image_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/sharing_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

// The short wait before the in-use message, so that it and its Retry come up often.
constexpr int kWorkerLockWaitMs = 20;

long gMessages = 0;  // messages other than the two the user expects

int Answer(const ErrMsgHelpRequest& r) {
  if (r.caption == "Catalog in use") return IDNO_RESULT;  // Retry
  if (r.caption == "Verify Uncatalog") return IDOK_RESULT;
  ++gMessages;
  std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.message.c_str());
  return IDCANCEL_RESULT;
}

void Report(const std::string& text) {
  ++gMessages;
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Runs the dialog on the picture at path with the handler given; true when it ended with 1
// and told nothing unexpected.
bool RunDialog(const std::string& path, std::function<void(WindowHandle)> handler) {
  ClearImage();
  CurrentFileName = path;
  DisplayWarnings = 0;  // no deep-colour question
  if (LoadImageFile(0) != 1) return false;
  const long before = gMessages;
  const int ended = DialogsEndedByDriver();
  OnNextDialog(std::move(handler));
  std::string p = path;
  const int result = RunCatalogImage(0, "Catalog an Image", kCatalogCurrentImage, p);
  ClearDialogHandlers();
  return result == 1 && gMessages == before && DialogsEndedByDriver() == ended;
}

}  // namespace

int RunCatalogWindowWorker(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string dataPath = argv[0], folder = argv[1], outcomePath = argv[4];
  std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));

  const MessagePresenter* shown = SetMessagePresenter(nullptr);
  MessagePresenter user = shown ? *shown : MessagePresenter{};
  user.errMsgHelp = Answer;
  user.reportError = Report;
  SetMessagePresenter(&user);
  SetCatalogLockWait(kWorkerLockWaitMs);
  // No crash is part of this test: flushes to the disk would only slow the worker down.
  SetCatalogDurable(false);
  SetCatalogPaths(dataPath);

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  if (names.empty()) return 2;
  WorkerOutcome state;
  long ops = 0, refused = 0;
  int seq = 0;
  while (Clock::now() < deadline) {
    const std::string name = names[rng() % names.size()];
    const bool present = state.count(name) && state[name] >= 0;
    bool done;
    if (!present || rng() % 5 < 3) {
      const int version = ++seq;
      done = RunDialog(folder + "/" + name, [&](WindowHandle dlg) {
        SetDialogItemText(dlg, IDC_CATIMG_TITLE, std::to_string(version));
        SetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION, VersionDescription(name, version));
        PressButton(dlg, 1);
      });
      if (done) state[name] = version;
    } else {
      done = RunDialog(folder + "/" + name, [](WindowHandle dlg) { PressButton(dlg, IDC_CATIMG_UNCATALOG); });
      if (done) state[name] = -1;
    }
    if (!done) ++refused;
    ++ops;
  }
  ClearImage();
  CloseCatalogFiles(0, 1);
  SetMessagePresenter(shown);
  WriteWorkerOutcome(outcomePath, state, ops, refused);
  return 0;
}
