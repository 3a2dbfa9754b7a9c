// The catalog lock: one catalog shared by several processes (the window program, several
// of them, kavelund-cli in a script).
//
// Every read-modify-write of a catalog (a record written or uncatalogued, an index loaded
// and repaired, a rebuild, a deletion) holds an exclusive advisory lock on the catalog's
// data file (platform/core/file_lock.h) from the moment it reads the index to its last
// rename, and works from an index that matches the files on disk (catalog_files.h reloads
// the index when either file changed since it was loaded). The data file is the one locked
// because it outlives every index write; a rebuild that renames a new data file over it
// holds the lock on the old one until the renames are done, and waiters then lock the new.
//
// A lock that another program keeps for longer than the wait is told: "Catalog is in use by
// another program", with Retry and Cancel in the window program (without a presenter, as in
// kavelund-cli, the message goes to standard error and the operation gives up). An
// operation that gives up has changed nothing.
//
// The lock is reentrant within a process: an operation that takes it while an outer one of
// the same catalog holds it (a rebuild opening the catalog) goes on under the outer lock.
#pragma once
#include <string>

#include "platform/core/file_lock.h"

// How long to wait for the lock before telling the user, in milliseconds.
constexpr int kCatalogLockWaitMs = 3000;
// Help context of the "Catalog in use" message.
constexpr int kCatalogInUseHelp = 5022;

class CatalogLock {
 public:
  // Takes the lock of the catalog whose data file is dataPath (created when missing unless
  // create is false), asking Retry/Cancel while another program keeps it.
  explicit CatalogLock(const std::string& dataPath, bool create = true);
  ~CatalogLock();
  CatalogLock(const CatalogLock&) = delete;
  CatalogLock& operator=(const CatalogLock&) = delete;

  // The lock is held (by this object or an outer one of the same catalog).
  bool held() const { return held_; }
  // The user gave up waiting for another program: the operation must change nothing.
  bool busy() const { return busy_; }

 private:
  FileLock own_;       // the lock, when this object is the outermost holder
  bool nested_ = false;
  bool held_ = false;
  bool busy_ = false;
};

// True when the last CatalogLock taken in this process gave up on a busy catalog (the
// operation that took it changed nothing and may be tried again as it was).
// ClearCatalogLockGaveUp forgets an earlier one, before an operation that may fail for
// other reasons before it takes the lock.
bool CatalogLockGaveUp();
void ClearCatalogLockGaveUp();

// True while this process holds the lock of the catalog whose data file is dataPath.
bool CatalogLockHeld(const std::string& dataPath);

// Test hook: the wait before asking (kCatalogLockWaitMs when never set).
void SetCatalogLockWait(int milliseconds);
