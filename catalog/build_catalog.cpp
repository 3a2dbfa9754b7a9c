/*
 * Runs Build Catalog over a list of names. Each file either has the location in its existing
 * record brought up to date, or is loaded and catalogued through the caller's BuildSteps
 * callbacks, and the outcome is tallied in a BuildSummary. Without stopOnError, KeptMessages swaps
 * the message presenter for one that collects errors and questions into gKeptMessages. BuildOne
 * reads that text and the loop copies it for each file; the failures are logged once the batch has
 * ended. The loop runs between BeginCatalogBatch and EndCatalogBatch. The file also holds the
 * wildcard test and the listing of matching files used for the build's name text.
 */
#include "catalog/build_catalog.h"

#include <filesystem>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "platform/core/byte_order.h"
#include "platform/core/drives.h"
#include "platform/core/memory.h"
#include "shell/file_lists.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {
// What was said about the file being built while messages are kept instead of shown.
std::string gKeptMessages;

// Messages are joined with "; ", so two errors read "a; b".
void KeepMessage(const std::string& text) {
  if (!gKeptMessages.empty()) gKeptMessages += "; ";
  gKeptMessages += text;
}
void KeepError(const std::string& text) { KeepMessage(text); }
// Each question is answered with IDOK_RESULT, so the build goes on without waiting for anyone.
int KeepQuestion(const ErrMsgHelpRequest& request) {
  KeepMessage(request.message);
  return IDOK_RESULT;  // the first answer, as nobody is asked
}

// Keeps the messages of one file instead of showing them (the progress box still shows).
class KeptMessages {
 public:
  // The kept text is cleared even when not keeping, so BuildOne's own fallback messages cover only
  // the current file.
  explicit KeptMessages(bool keep) : keep_(keep) {
    gKeptMessages.clear();
    if (!keep_) return;
    // The quiet presenter copies the current one, or defaults when there is none, and replaces
    // only the error and question handlers.
    previous_ = SetMessagePresenter(nullptr);
    quiet_ = previous_ ? *previous_ : MessagePresenter{};
    quiet_.reportError = KeepError;
    quiet_.errMsgHelp = KeepQuestion;
    SetMessagePresenter(&quiet_);
  }
  ~KeptMessages() {
    if (keep_) SetMessagePresenter(previous_);
  }
  // The installed presenter points at this object's quiet_, and each copy's destructor would
  // restore it again.
  KeptMessages(const KeptMessages&) = delete;
  KeptMessages& operator=(const KeptMessages&) = delete;

 private:
  bool keep_;
  const MessagePresenter* previous_ = nullptr;
  MessagePresenter quiet_;
};

// The location update comes first; only a name the catalog does not hold (0) is loaded and
// catalogued.
BuildFileResult BuildOne(const std::string& directory, const std::string& name, const BuildSteps& steps) {
  int update = UpdateCatalogLocation(directory, name);
  if (update > 0) return BuildFileResult::Updated;
  if (update < 0) return BuildFileResult::Failed;
  // The load step reads CurrentFileName.
  CurrentFileName = PathInDirectory(directory, name);
  // A missing load step counts as a failure (0), and a missing catalogue step as -1, also a
  // failure.
  int loaded = steps.load ? steps.load(steps.context) : 0;
  if (loaded < 0) return BuildFileResult::Cancelled;
  if (loaded == 0) {
    // The generic message is added only when nothing more specific was kept.
    if (gKeptMessages.empty()) KeepMessage("cannot be loaded");
    return BuildFileResult::Failed;
  }
  ImageModified = 0;
  int catalogued = steps.catalogue ? steps.catalogue(steps.context) : -1;
  // The image is cleared whatever the cataloguing returned, so each file starts without one.
  ClearImage();
  if (catalogued > 0) return BuildFileResult::Catalogued;
  if (catalogued == 0) return BuildFileResult::Stopped;
  if (gKeptMessages.empty()) KeepMessage("cannot be catalogued");
  return BuildFileResult::Failed;
}
}  // namespace

BuildSummary BuildCatalogFiles(const std::string& directory, const std::vector<std::string>& names,
                               bool stopOnError, const BuildSteps& steps) {
  BuildSummary summary;
  std::vector<std::string> failures;
  // One flush to the disk for the whole build, not three per file.
  const std::string dataPath = CatalogPath, indexPath = IndexPath;
  BeginCatalogBatch();
  for (const std::string& name : names) {
    // Directory and drive items are skipped but still counted as built.
    if (!name.empty() && name[0] == '[') {
      ++summary.built;
      continue;
    }
    BuildFileResult result;
    std::string message;
    {
      // The scope ends before steps.done, so the caller's callback reports through the original
      // presenter.
      KeptMessages kept(!stopOnError);
      result = BuildOne(directory, name, steps);
      message = gKeptMessages;
    }
    if (result == BuildFileResult::Updated) ++summary.updated;
    if (result == BuildFileResult::Catalogued) ++summary.catalogued;
    if (result == BuildFileResult::Failed) {
      ++summary.failed;
      failures.push_back(name + ": " + message);
    }
    bool goOn = steps.done ? steps.done(steps.context, name, result, message) : true;
    bool ends = result == BuildFileResult::Stopped || result == BuildFileResult::Cancelled ||
                (result == BuildFileResult::Failed && stopOnError);
    // Failures without stopOnError count as built; Stopped, Cancelled and a stopping failure do
    // not. With 10 names and Cancel on the 4th, built is 3 and stopped is true. If done returns
    // false on the last name, built equals the count and stopped stays false.
    if (!ends) ++summary.built;
    if (ends || !goOn) {
      summary.stopped = summary.built < int(names.size());
      break;
    }
  }
  EndCatalogBatch(dataPath, indexPath);
  if (CatalogPath != dataPath) {  // another catalog was chosen during the build: flush it too
    BeginCatalogBatch();
    EndCatalogBatch(CatalogPath, IndexPath);
  }
  // Failures are logged only after the batch has ended.
  for (const std::string& line : failures) TechInfoPrintf("Build: %s\r\n", line.c_str());
  return summary;
}

int UpdateCatalogLocation(const std::string& directory, const std::string& name) {
  if (!OpenCatalogFiles()) return -1;
  std::string key = name;
  ScopedMem record(ReadCatalogRecord(key));
  if (!record.get()) {
    CloseCatalogFiles(0, 0);
    return -1;
  }
  if (CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(0, 0);
    return 0;
  }
  std::uint8_t* r = MemLock(record.get()).data();
  // The record is written again whole: its stored thumbnail must come along.
  ScopedMem thumbnail(ReadThumbnail(record.get(), CatalogDataFile()));
  // A nonzero thumbnail length with nothing read means the thumbnail could not be read.
  if (GetU16LE(r + kRecThumbLength) != 0 && !thumbnail.get()) {
    ReportError("Error reading Catalog");
    CloseCatalogFiles(0, 0);
    return -1;
  }
  std::string stored = StoredDirectory(directory);
  std::string label = DriveVolumeLabel(directory);
  bool ok;
  if (DriveTypeOf(directory) == DRIVE_REMOVABLE) {
    ok = StoreRecordText(r, kRecBackupPath, stored) && StoreRecordText(r, kRecBackupVolume, label);
    // The primary location is emptied when the file is not found at the primary path.
    if (ok && !FileExistsIn(GetRecordText(r, kRecPrimaryPath), name)) {
      SetRecordText(r, kRecPrimaryPath, "");
      SetRecordText(r, kRecPrimaryVolume, "");
    }
  } else {
    ok = StoreRecordText(r, kRecPrimaryPath, stored) && StoreRecordText(r, kRecPrimaryVolume, label);
  }
  if (!ok) {
    CloseCatalogFiles(0, 0);
    return -1;
  }
  return WriteCatalogRecord(nullptr, thumbnail.get(), record.get()) ? 1 : -1;
}

int HasWildcards(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos ? 1 : 0;
}

BuildListing ListBuildFiles(const std::string& text) {
  BuildListing listing;
  SplitPatternList(text, listing.directory, listing.patterns);
  // Records keep absolute directories: a relative one is taken from the current directory.
  std::error_code ec;
  // lexically_normal drops "." and ".." parts; on error the directory is kept as it was.
  std::filesystem::path absolute = std::filesystem::absolute(listing.directory, ec).lexically_normal();
  if (!ec) listing.directory = absolute.string();
  while (listing.directory.size() > 1 && listing.directory.back() == '/') listing.directory.pop_back();
  listing.files = MatchingFileNames(listing.directory, listing.patterns);
  return listing;
}
