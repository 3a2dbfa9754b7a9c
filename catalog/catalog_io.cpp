/*
 * Routes every catalog write, flush and rename through a step counter so that a test can make one
 * chosen step fail, and builds whole-file replacement and batched flushing on top of those calls.
 * gSteps counts every step and gFaultAt names the one that fails. gDurable and gBatchDepth
 * together decide whether fsync really runs: flushes are skipped while durability is off or a
 * batch is open, and the outermost EndCatalogBatch makes up for them.
 */
#include "catalog/catalog_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {
long gFaultAt = 0;  // step number that fails, 0 = none
long gSteps = 0;
bool gDurable = true;
int gBatchDepth = 0;  // open batches: flushes are put off until the outermost one ends

// Counts a step; true when this step is the one to fail.
bool StepFails() {
  // Counted even when no fault is set, so CatalogStepCount reports how many steps an operation
  // made.
  ++gSteps;
  return gFaultAt != 0 && gSteps == gFaultAt;
}

// A bare file name has no parent folder, so "." stands for the working folder that holds it.
std::string FolderOf(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}
}  // namespace

void SetCatalogFault(long nth) {
  gFaultAt = nth;
  gSteps = 0;
}

long CatalogStepCount() { return gSteps; }

void SetCatalogDurable(bool durable) { gDurable = durable; }

long long CatalogWrite(FileHandle file, const void* buffer, std::size_t count) {
  if (StepFails()) {
    // A failed write stores half its bytes (187 of 374) and then reports -1, so callers see a
    // failure and not a short count.
    FileWrite(file, buffer, count / 2);
    return -1;
  }
  return FileWrite(file, buffer, count);
}

bool CatalogWriteAt(FileHandle file, std::uint64_t offset, const void* buffer, std::size_t count) {
  // A failed seek returns before any step is counted.
  if (FileSeek(file, static_cast<long long>(offset), 0) < 0) return false;
  return CatalogWrite(file, buffer, count) == static_cast<long long>(count);
}

bool CatalogSync(FileHandle file) {
  if (StepFails()) return false;
  // The fault check comes first, so a chosen flush fails even when flushes are off or put off;
  // fsync runs only when durable and no batch is open.
  return file != kNoFile && (!gDurable || gBatchDepth > 0 || ::fsync(file) == 0);
}

bool CatalogRename(const std::string& from, const std::string& to) {
  if (StepFails()) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolderOf(const std::string& path) {
  if (!gDurable || gBatchDepth > 0) return;
  // Flushing the opened folder makes a finished rename in it last through a machine stop; failures
  // here are ignored.
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  // mkstemp fills in the six X's with a unique suffix, so the temporary file sits in path's folder
  // and the rename stays within one file system.
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  struct stat st;
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  bool ok = CatalogWrite(fd, bytes.data(), bytes.size()) == static_cast<long long>(bytes.size());
  ok = ok && CatalogSync(fd);
  // The descriptor is closed on every path, and an error from close also fails the replacement.
  ok = (::close(fd) == 0) && ok;
  ok = ok && CatalogRename(name.data(), path);
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

void BeginCatalogBatch() { ++gBatchDepth; }

void EndCatalogBatch(const std::string& dataPath, const std::string& indexPath) {
  // Only the outermost End flushes: at depth 2 the first End drops it to 1 and returns. An End
  // without a Begin does nothing.
  if (gBatchDepth == 0 || --gBatchDepth > 0 || !gDurable) return;
  for (const std::string& path : {dataPath, indexPath}) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
  // One folder flush covers both files, since the index path is the data path with another
  // extension.
  SyncFolderOf(dataPath);
}
