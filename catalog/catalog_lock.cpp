#include "catalog/catalog_lock.h"

#include "shell/messages.h"
#include "platform/core/file_io.h"
#include "shell/help_topics.h"

namespace {
// The catalog whose lock the outermost CatalogLock of this process holds, and how many
// CatalogLock objects share it.
std::string gHeldPath;
int gDepth = 0;
int gWaitMs = kCatalogLockWaitMs;
bool gGaveUp = false;
}  // namespace

CatalogLock::CatalogLock(const std::string& dataPath, bool create) {
  // The same catalog may be named by a relative path before its first open.
  const std::string path = FileFullName(dataPath);
  gGaveUp = false;
  if (gDepth > 0 && gHeldPath == path) {
    nested_ = held_ = true;
    ++gDepth;
    return;
  }
  for (;;) {
    LockOutcome got = own_.Take(path, gWaitMs, create);
    if (got == LockOutcome::Locked) break;
    // A file that cannot be opened for writing cannot be changed either: the operation
    // goes on unlocked and its writes fail with their own messages.
    if (got == LockOutcome::NotLockable) return;
    int answer = ErrMsgHelp(0, kCatalogInUseHelp, MB_SHOW_CANCEL | MB_SHOW_RETRY | MB_ICON_EXCLAMATION,
                            HelpFilePath.c_str(), "Catalog in use", "Catalog is in use by another program");
    if (answer != IDNO_RESULT) {  // anything but Retry gives up
      busy_ = gGaveUp = true;
      return;
    }
  }
  held_ = true;
  if (gDepth == 0) gHeldPath = path;
  ++gDepth;
}

CatalogLock::~CatalogLock() {
  if (!held_) return;
  if (--gDepth == 0) gHeldPath.clear();
  own_.Release();
}

bool CatalogLockGaveUp() { return gGaveUp; }
void ClearCatalogLockGaveUp() { gGaveUp = false; }

bool CatalogLockHeld(const std::string& dataPath) { return gDepth > 0 && gHeldPath == FileFullName(dataPath); }

void SetCatalogLockWait(int milliseconds) { gWaitMs = milliseconds; }
