// kavelund-cli catalog: the registered catalogs and the records of one of them.
//
//   catalog list                      registered catalogs (number, title, data file, patterns)
//   catalog [SELECT] records          one line per record: name, slot offset, slot size, used
//   catalog [SELECT] show NAME        every field of a record and its thumbnail's size
//   catalog [SELECT] search [--keywords Q] [--format Q] [--special Q] [--backup yes|no|any]
//                                     names of the records the queries select
//   catalog [SELECT] uncatalog NAME   removes a record
//   catalog [SELECT] rebuild          compacts the catalog (Rebuild Index)
//   catalog [SELECT] build DIR [--pattern LIST]
//                                     catalogues the files of DIR automatically (Build
//                                     Catalog with Auto Update): one line per file and a
//                                     summary; exit 1 when any file failed
//   catalog [SELECT] check            stale entries, overlapping slots, records that do not
//                                     start with their name ...; exit 1 when there are any
// SELECT: --catalog TITLE (a registered catalog; default: the default catalog) or
//         --file PATH (a data file, registered or not).
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/catalog_registry.h"
#include "catalog/match_query.h"
#include "catalog/rebuild_index.h"
#include "cli/catalog_build.h"
#include "cli/cli_command.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/change_directory.h"
#include "shell/startup_settings.h"

namespace {

int Fail(const char* message, const std::string& detail = "") {
  std::fprintf(stderr, "kavelund-cli catalog: %s%s%s\n", message, detail.empty() ? "" : " ", detail.c_str());
  return 1;
}

// Makes the chosen catalog current; false (after a message) when it cannot be.
bool ChooseCatalog(const std::string& title, const std::string& file) {
  StartupSettings s = ReadStartupSettings(title, CurrentDirectory());
  if (!title.empty() && s.catalogNotFound) {
    Fail("no catalog titled", title);
    return false;
  }
  ApplyStartupCatalog(s);
  if (!file.empty()) SetCatalogPaths(file);
  return true;
}

int List() {
  StartupSettings s = ReadStartupSettings("", CurrentDirectory());
  ApplyStartupCatalog(s);
  for (const CatalogComboItem& item : CatalogComboItems()) {
    CatalogEntryFields f;
    ReadCatalogEntry(item.number, f);
    std::printf("%d\t%s\t%s\t%s%s\n", item.number, f.title.c_str(), f.path.c_str(), f.patterns.c_str(),
                item.number == s.currentCatalogNumber ? "\t(default)" : "");
  }
  return 0;
}

int Records() {
  if (!OpenCatalogFiles()) return Fail("cannot open the catalog", CatalogPath);
  CloseCatalogFiles(0, 0);
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (IsBlankKey(e.key)) continue;
    std::printf("%s\t%u\t%u\t%u\n", e.key, e.offset, e.slotSize, e.usedLength);
  }
  return 0;
}

int Show(std::string name) {
  if (!OpenCatalogFiles()) return Fail("cannot open the catalog", CatalogPath);
  ScopedMem rec(ReadCatalogRecord(name));
  if (!rec.get()) {
    CloseCatalogFiles(0, 0);
    return Fail("cannot read the record of", name);
  }
  if (CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(0, 0);
    return Fail("not catalogued:", name);
  }
  std::uint8_t* p = MemLock(rec.get()).data();
  ScopedMem thumb(ReadThumbnail(rec.get(), CatalogDataFile()));
  const IndexEntry entry = CurrentEntry;
  CloseCatalogFiles(0, 0);
  const bool legacy = ConvertLegacyFormat(p);  // shown as the program shows older records
  auto field = [&](const char* label, RecordField f) { std::printf("%-16s%s\n", label, GetRecordText(p, f).c_str()); };
  field("Name:", kRecName);
  field("Title:", kRecTitle);
  field("Keywords:", kRecKeywords);
  std::printf("%-16s%s%s\n", "Format:", GetRecordText(p, kRecFormat).c_str(), legacy ? " (older record)" : "");
  std::printf("%-16s%u x %u, %u bits per pixel\n", "Size:", GetU16LE(p + kRecWidth), GetU16LE(p + kRecHeight),
              GetU16LE(p + kRecBitsPerPixel));
  field("File size:", kRecFileSize);
  field("File date:", kRecFileDate);
  field("File time:", kRecFileTime);
  field("Primary path:", kRecPrimaryPath);
  field("Primary volume:", kRecPrimaryVolume);
  field("Backup path:", kRecBackupPath);
  field("Backup volume:", kRecBackupVolume);
  std::uint16_t desc = GetU16LE(p + kRecDescLength);
  std::printf("%-16s%.*s\n", "Description:", static_cast<int>(desc), reinterpret_cast<const char*>(p + kRecDescription));
  std::uint16_t thumbLength = GetU16LE(p + kRecThumbLength);
  auto t = MemLock(thumb.get());
  if (thumbLength == 0) {
    std::printf("%-16snone\n", "Thumbnail:");
  } else if (t.size() >= 16 && GetU32LE(t.data()) == 40) {
    std::printf("%-16s%u bytes, %d x %d, %u bits\n", "Thumbnail:", thumbLength, static_cast<std::int32_t>(GetU32LE(t.data() + 4)),
                static_cast<std::int32_t>(GetU32LE(t.data() + 8)), GetU16LE(t.data() + 14));
  } else {
    std::printf("%-16s%u bytes%s\n", "Thumbnail:", thumbLength, t.empty() ? " (unreadable)" : "");
  }
  std::printf("%-16soffset %u, slot %u, used %u\n", "Slot:", entry.offset, entry.slotSize, entry.usedLength);
  return 0;
}

int Search(const std::vector<std::string>& args, std::size_t at) {
  std::string keywords, format, special;
  int backup = 2;
  for (; at < args.size(); ++at) {
    const std::string& a = args[at];
    if (at + 1 >= args.size()) return Fail("missing value after", a);
    const std::string& v = args[++at];
    if (a == "--keywords") keywords = v;
    else if (a == "--format") format = v;
    else if (a == "--special") special = v;
    else if (a == "--backup") backup = v == "yes" ? 1 : v == "no" ? 0 : 2;
    else return Fail("unknown search option", a);
  }
  if (SearchCatalog(keywords, format, special, backup) < 0) return Fail("cannot open the catalog", CatalogPath);
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (!IsBlankKey(e.key) && !e.excluded) std::printf("%s\n", e.key);
  }
  return 0;
}

int Uncatalog(std::string name) {
  if (!OpenCatalogFiles()) return Fail("cannot open the catalog", CatalogPath);
  ScopedMem rec(ReadCatalogRecord(name));
  if (!rec.get() || CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(0, 0);
    return Fail("not catalogued:", name);
  }
  int r = UncatalogCurrent();
  CloseCatalogFiles(0, 0);
  return r >= 0 ? 0 : 1;
}

int Check() {
  std::vector<std::string> problems;
  bool read = CheckCatalogFiles(CatalogPath, IndexPath, problems);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (read && problems.empty()) std::printf("no problems\n");
  return problems.empty() ? 0 : 1;
}

int RunCatalog(const std::vector<std::string>& args) {
  std::string title, file;
  std::size_t at = 0;
  while (at + 1 < args.size() && (args[at] == "--catalog" || args[at] == "--file")) {
    (args[at] == "--catalog" ? title : file) = args[at + 1];
    at += 2;
  }
  if (at >= args.size()) return Fail("missing subcommand (list, records, show, search, uncatalog, rebuild, build, check)");
  const std::string sub = args[at++];
  if (sub == "list") return List();
  if (!ChooseCatalog(title, file)) return 1;
  if (sub == "records") return Records();
  if (sub == "search") return Search(args, at);
  if (sub == "rebuild") return RebuildCatalogFiles() ? 0 : 1;
  if (sub == "check") return Check();
  if (sub == "build") return RunCatalogBuild(args, at);
  if (sub == "show" || sub == "uncatalog") {
    if (at >= args.size()) return Fail("missing record name after", sub);
    return sub == "show" ? Show(args[at]) : Uncatalog(args[at]);
  }
  return Fail("unknown subcommand", sub);
}

CliCommandRegistration registration(
    "catalog", "catalog [--catalog TITLE | --file PATH] list|records|show NAME|search ...|uncatalog NAME|rebuild|build DIR [--pattern LIST]|check",
    RunCatalog);

}  // namespace
