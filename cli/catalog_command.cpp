// kavelund-cli catalog: the registered catalogs and the records of one of them. The
// subcommands and their options are the table at the end of this file.
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/catalog_registry.h"
#include "catalog/match_query.h"
#include "catalog/rebuild_index.h"
#include "cli/catalog_export.h"
#include "cli/catalog_build.h"
#include "cli/cli_command.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/change_directory.h"
#include "shell/startup_settings.h"

namespace {

// Writes the detail after a space only when there is a detail, and returns kExitFailed so callers
// can return or store it directly.
int Fail(const char* message, const std::string& detail = "") {
  std::fprintf(stderr, "kavelund-cli catalog: %s%s%s\n", message, detail.empty() ? "" : " ", detail.c_str());
  return kExitFailed;
}

// The --backup values as the search's backup state (0 no backup, 1 a backup, 2 either).
int BackupState(const std::string& value) { return value == "yes" ? 1 : value == "no" ? 0 : 2; }

// Makes the chosen catalog current; false (after a message) when it cannot be.
bool ChooseCatalog(const std::string& title, const std::string& file) {
  // A non-empty title that matches no registered catalog is an error; an empty title takes the
  // default catalog. --file is applied after the startup catalog, so its path replaces the chosen
  // catalog's paths.
  StartupSettings s = ReadStartupSettings(title, CurrentDirectory());
  if (!title.empty() && s.catalogNotFound) {
    Fail("no catalog titled", title);
    return false;
  }
  ApplyStartupCatalog(s);
  if (!file.empty()) SetCatalogPaths(file);
  return true;
}

// Applies the startup settings to find the default catalog. Each registered catalog prints as
// number, title, data path and patterns, and the one equal to currentCatalogNumber gets
// "(default)".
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
  // The files are closed again right away; the loop then reads entries through IndexWord and
  // GetIndexEntry.
  if (!OpenCatalogFiles()) return Fail("cannot open the catalog", CatalogPath);
  CloseCatalogFiles(0, 0);
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
    IndexEntry e = GetIndexEntry(i);
    // Entries with a blank key are skipped; every other entry prints key, offset, slot size and
    // used length.
    if (IsBlankKey(e.key)) continue;
    std::printf("%s\t%u\t%u\t%u\n", e.key, e.offset, e.slotSize, e.usedLength);
  }
  return 0;
}

// ReadCatalogRecord both returns the record and sets CurrentEntry. A record whose used length is 0
// is reported as not catalogued. Each early return closes the catalog files first.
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
  // The thumbnail is read, and CurrentEntry is copied, before CloseCatalogFiles, so the Slot line
  // shows this record's entry.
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
  // The description prints with the record's stored length through %.*s, not up to a NUL.
  std::printf("%-16s%.*s\n", "Description:", static_cast<int>(desc), reinterpret_cast<const char*>(p + kRecDescription));
  std::uint16_t thumbLength = GetU16LE(p + kRecThumbLength);
  auto t = MemLock(thumb.get());
  if (thumbLength == 0) {
    std::printf("%-16snone\n", "Thumbnail:");
  } else if (t.size() >= 16 && GetU32LE(t.data()) == 40) {
    std::printf("%-16s%u bytes, %d x %d, %u bits\n", "Thumbnail:", thumbLength, static_cast<std::int32_t>(GetU32LE(t.data() + 4)),
                static_cast<std::int32_t>(GetU32LE(t.data() + 8)), GetU16LE(t.data() + 14));
  } else {
    // Otherwise only the recorded length prints; "(unreadable)" is added when no thumbnail bytes
    // came back.
    std::printf("%-16s%u bytes%s\n", "Thumbnail:", thumbLength, t.empty() ? " (unreadable)" : "");
  }
  std::printf("%-16soffset %u, slot %u, used %u\n", "Slot:", entry.offset, entry.slotSize, entry.usedLength);
  return 0;
}

// Marks the current catalog's index with the search; -1 when it cannot be opened.
int MarkSearch(const CliArgs& args) {
  // --backup defaults to "any", which BackupState turns into 2 (either state).
  return SearchCatalog(args.Get("--keywords"), args.Get("--format"), args.Get("--special"),
                       BackupState(args.Get("--backup", "any")));
}

// Prints the names the last search selected, each after `prefix`.
void PrintSelected(const std::string& prefix) {
  // Selected means a non-blank key that the last SearchCatalog left not excluded.
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (!IsBlankKey(e.key) && !e.excluded) std::printf("%s%s\n", prefix.c_str(), e.key);
  }
}

// Without --all-catalogs, SearchCommand has already chosen the catalog through OnChosenCatalog.
int Search(const CliArgs& args) {
  if (!args.Has("--all-catalogs")) {
    if (MarkSearch(args) < 0) return Fail("cannot open the catalog", CatalogPath);
    PrintSelected("");
    return 0;
  }
  // Every registered catalog in turn; a catalog that cannot be opened is told and skipped,
  // and makes the exit status 1 once the others are searched.
  StartupSettings s = ReadStartupSettings("", CurrentDirectory());
  ApplyStartupCatalog(s);
  int status = 0;
  for (const CatalogComboItem& item : CatalogComboItems()) {
    if (!SelectCatalogNumber(item.number)) {
      status = Fail("cannot read the registered catalog", item.title);
      continue;
    }
    if (MarkSearch(args) < 0) {
      status = Fail("cannot open the catalog", CatalogPath);
      continue;
    }
    // Each line is prefixed with the catalog's title and a tab. After every searched catalog the
    // files are closed with CloseCatalogFiles(0, 1), unlike the (0, 0) used elsewhere in this
    // file.
    PrintSelected(item.title + "\t");
    CloseCatalogFiles(0, 1);
  }
  return status;
}

// UncatalogCurrent acts on the entry that ReadCatalogRecord made current, so the read must come
// first. A missing record and one with used length 0 give the same message; a negative result
// exits 1.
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

// Prints the state line when there is one, then every problem. "no problems" prints only when the
// files were read and nothing was found. The exit status depends on the problem list alone.
int Check() {
  std::vector<std::string> problems;
  std::string state;
  bool read = CheckCatalogFiles(CatalogPath, IndexPath, problems, &state);
  if (!state.empty()) std::printf("%s\n", state.c_str());
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (read && problems.empty()) std::printf("no problems\n");
  return problems.empty() ? 0 : 1;
}

// Runs a subcommand on the catalog --catalog or --file chooses.
template <int (*Body)(const CliArgs&)>
int OnChosenCatalog(const CliArgs& args) {
  // Body is a compile-time parameter, so each instantiation is a plain function with the signature
  // the table's run field takes.
  if (!ChooseCatalog(args.Get("--catalog"), args.Get("--file"))) return kExitFailed;
  return Body(args);
}

int ListCommand(const CliArgs&) { return List(); }
int RecordsCommand(const CliArgs&) { return Records(); }
// operands[0] exists because the table gives show and uncatalog minOperands 1, which the parser
// enforces.
int ShowCommand(const CliArgs& args) { return Show(args.operands[0]); }
int UncatalogCommand(const CliArgs& args) { return Uncatalog(args.operands[0]); }
int RebuildCommand(const CliArgs&) { return RebuildCatalogFiles() ? 0 : kExitFailed; }
int CheckCommand(const CliArgs&) { return Check(); }
int ExportCommand(const CliArgs& args) {
  // JSON is the default, so only --csv changes the format; ExportChecked rejects the two together.
  return ExportCatalog(args.Has("--csv") ? ExportFormat::Csv : ExportFormat::Json);
}
int SearchCommand(const CliArgs& args) {
  // --all-catalogs selects each registered catalog itself, so it cannot be combined with a chosen
  // catalog.
  if (args.Has("--all-catalogs") && (args.Has("--catalog") || args.Has("--file")))
    return UsageError("kavelund-cli catalog search", "--all-catalogs searches every catalog: leave out --catalog and --file");
  return args.Has("--all-catalogs") ? Search(args) : OnChosenCatalog<Search>(args);
}
int ExportChecked(const CliArgs& args) {
  if (args.Has("--json") && args.Has("--csv")) return UsageError("kavelund-cli catalog export", "choose one of --json and --csv");
  return OnChosenCatalog<ExportCommand>(args);
}

const CliCommand& CatalogCommand() {
  // Function-local static: built on the first call, and the returned reference stays valid for the
  // program's life. --catalog and --file are options of the group, so RunCliCommand passes them on
  // to every subcommand as inherited options.
  static const CliCommand command{
      .name = "catalog",
      .summary = "list, search, show, export and repair catalogs",
      .options = {{.name = "--catalog", .value = "TITLE", .help = "the registered catalog of that title (default: the default catalog)"},
                  {.name = "--file", .value = "PATH", .help = "the catalog data file PATH (.CAT), registered or not"}},
      .notes = "Catalogs are registered in the [Kavelund] section of $XDG_CONFIG_HOME/kavelund/win.ini\n"
               "(KAVELUND_INI names another file).",
      .subcommands = {
          {.name = "list",
           .summary = "registered catalogs: number, title, data file, patterns",
           .run = ListCommand},
          {.name = "records",
           .summary = "one line per record: name, slot offset, slot size, used length",
           .run = OnChosenCatalog<RecordsCommand>},
          {.name = "show", .operands = "NAME", .minOperands = 1, .maxOperands = 1,
           .summary = "every field of a record and its thumbnail's size",
           .run = OnChosenCatalog<ShowCommand>},
          {.name = "search",
           .summary = "names of the records the queries select",
           .options = {{.name = "--keywords", .value = "QUERY", .help = "words to find among the title and keywords"},
                       {.name = "--format", .value = "QUERY", .help = "words to find in the format name (GIF*, PCX)"},
                       {.name = "--special", .value = "QUERY", .help = "conditions such as @W>640 @C=16 @D>12-31-1991"},
                       {.name = "--backup", .value = "STATE", .choices = {"yes", "no", "any"},
                        .help = "records with a backup, without one, or either (default: any)"},
                       {.name = "--all-catalogs", .help = "search every registered catalog; each line is TITLE<tab>NAME"}},
           .notes = "A query is a list of alternative words: '?' takes any one character, '*' ends the\n"
                    "word with a match, '_' takes a space. Conditions: '@', a letter, an operator\n"
                    "('=' '#' '<' '>') and a number: @S size, @W width, @H height, @C colours,\n"
                    "@D date (MM-DD-YYYY), @B backup volume, @P primary path.",
           .run = SearchCommand},
          {.name = "export",
           .summary = "every record with all its fields, as JSON (default) or CSV",
           .options = {{.name = "--json", .help = "a JSON array of records; the thumbnail as base64 DIB bytes"},
                       {.name = "--csv", .help = "CSV with a header line (RFC 4180); the thumbnail's length only"}},
           .notes = "Fields: name, title, keywords, format, width, height, bits_per_pixel, file_size,\n"
                    "file_date, file_time, primary_path, primary_volume, backup_path, backup_volume,\n"
                    "description, thumbnail_bytes (and thumbnail in JSON). Text is written as UTF-8.",
           .run = ExportChecked},
          {.name = "uncatalog", .operands = "NAME", .minOperands = 1, .maxOperands = 1,
           .summary = "remove a record",
           .run = OnChosenCatalog<UncatalogCommand>},
          {.name = "rebuild",
           .summary = "compact the catalog (Rebuild Index)",
           .run = OnChosenCatalog<RebuildCommand>},
          {.name = "build", .operands = "DIR", .minOperands = 1, .maxOperands = 1,
           .summary = "catalogue the files of DIR automatically (Build Catalog with Auto Update)",
           .options = {{.name = "--pattern", .value = "LIST",
                        .help = "file patterns separated by ';' (default: the catalog's own list)"}},
           .notes = "One line per file (catalogued, updated or failed, and what was said), then a\n"
                    "summary. Exit status: 0 every file catalogued or updated, 1 any failed.",
           .run = OnChosenCatalog<RunCatalogBuild>},
          {.name = "check",
           .summary = "stale entries, overlapping slots, damaged records; exit 1 when there are any",
           .notes = "A rebuild stopped between its renames is not damage: the first line then says\n"
                    "\"interrupted rebuild, finished at next open\", and the files checked are the\n"
                    "ones the next open puts in place.",
           .run = OnChosenCatalog<CheckCommand>},
      }};
  return command;
}

// Registers at static initialisation by passing the factory, so the table is only built when
// CatalogCommand is called.
const CliCommandRegistration kCatalog(CatalogCommand);

}  // namespace
