// Catalog loading and reading on hostile files. The input holds both files of a catalog:
// a 16-bit little-endian length L, L bytes of index file, then the data file. The target
// loads the catalog (with its repairs), checks it, reads every record and thumbnail,
// searches it, writes and uncatalogs a record and rebuilds it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/match_query.h"
#include "catalog/rebuild_index.h"
#include "fuzz/fuzz_memory_limit.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {
void Quiet(const std::string&) {}
int QuietAsk(const ErrMsgHelpRequest&) { return IDOK_RESULT; }

const std::string& Folder() {
  static std::string folder = [] {
    // Memory-backed when the system has it: replacing files is much faster there.
    char shm[] = "/dev/shm/catalog_fuzz.XXXXXX";
    char tmp[] = "/tmp/catalog_fuzz.XXXXXX";
    const char* d = ::mkdtemp(shm);
    if (!d) d = ::mkdtemp(tmp);
    static char made[64] = {};
    if (d) {
      std::snprintf(made, sizeof made, "%s", d);
      std::atexit([] { std::error_code ec; std::filesystem::remove_all(made, ec); });
    }
    return std::string(d ? d : "/tmp");
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  static MessagePresenter quiet = [] {
    MessagePresenter p;
    p.reportError = Quiet;
    p.errMsgHelp = QuietAsk;
    return p;
  }();
  SetMessagePresenter(&quiet);
  SetCatalogDurable(false);

  std::size_t indexLength = size >= 2 ? GetU16LE(data) : 0;
  std::size_t at = size >= 2 ? 2 : size;
  if (indexLength > size - at) indexLength = size - at;
  const std::string dataPath = Folder() + "/f.cat", indexPath = Folder() + "/f.CIX";
  CloseCatalogFiles(0, 1);
  FileDelete(PendingDataPath(dataPath));
  FileDelete(PendingIndexPath(indexPath));
  WriteWholeFile(indexPath, std::span<const std::uint8_t>(data + at, indexLength));
  WriteWholeFile(dataPath, std::span<const std::uint8_t>(data + at + indexLength, size - at - indexLength));

  std::vector<std::string> problems;
  CheckCatalogFiles(dataPath, indexPath, problems);
  SetCatalogPaths(dataPath);
  if (OpenCatalogFiles()) {
    CloseCatalogFiles(0, 0);
    std::vector<std::string> names;
    for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
      IndexEntry e = GetIndexEntry(i);
      if (!IsBlankKey(e.key)) names.push_back(e.key);
    }
    for (std::string name : names) {
      ScopedMem rec(ReadCatalogRecord(name));
      if (rec.get() && CurrentEntry.usedLength) {
        ScopedMem thumb(ReadThumbnail(rec.get(), CatalogDataFile()));
        MatchQuery("CAT* @W>10 @D>01-01-1990 @B=X", "?", MemLock(rec.get()).data());
      }
      CloseCatalogFiles(0, 0);
    }
    SearchCatalog("A*", "GIF*", "@C=256", 2);
    std::string name = "FUZZ.BMP";
    ScopedMem rec(ReadCatalogRecord(name));
    if (rec.get()) {
      StoreRecordText(MemLock(rec.get()).data(), kRecName, "fuzz.bmp");
      WriteCatalogRecord("fuzz", 0, rec.get());
    }
    if (!names.empty()) {
      std::string first = names.front();
      ScopedMem r(ReadCatalogRecord(first));
      if (r.get() && CurrentEntry.usedLength) UncatalogCurrent();
      CloseCatalogFiles(0, 0);
    }
    RebuildCatalogFiles();
  }
  CloseCatalogFiles(0, 1);
  SetMessagePresenter(nullptr);
  return 0;
}
