/*
 * Lets the user pick files from one directory listing and build them into the current catalog. At
 * init the pattern list is listed by FillBuildList, which makes the listed directory current and
 * fills the list with drive items, directory items and matching files. gFileName mirrors the edit
 * box, and gPatterns keeps the last pattern part. Build either relists, when the box names a
 * directory or holds wildcards, or hands the selected file items to BuildCatalogFiles.
 * BuildCatalogFiles calls back LoadStep, CatalogueStep and DoneStep, which share one BuildRun.
 * While a build runs, DisplayWarnings follows Stop on Error; the value saved at init is put back
 * after the build and on Cancel.
 */
#include "catalog/ui/build_catalog_dialog.h"

#include <vector>

#include "catalog/build_catalog.h"
#include "catalog/catalog_registry.h"
#include "catalog/ui/catalog_combo.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "formats/load_pipeline.h"
#include "platform/core/drives.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "shell/change_directory.h"
#include "shell/file_lists.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/window_state.h"

namespace {
// The catalog combo's id, the same 3018 that catalog_combo's functions address through
// kCatalogComboId.
constexpr int kCatalogCombo = 3018;
// gFileName is kept to at most this many characters, whatever the edit box holds.
constexpr std::size_t kFileNameLimit = 127;

const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "Build &File Name:", 6, 6, 64, 9},
    {CTL_EDIT, IDC_BUILD_FILE_NAME, "", 70, 4, 150, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, -1, "Files in", 6, 22, 30, 9},
    {CTL_STATIC, IDC_BUILD_DIRECTORY, "", 38, 22, 182, 9, CTLS_NOPREFIX},
    {CTL_LISTBOX, IDC_BUILD_LIST, "", 6, 34, 140, 110,
     CTLS_BORDER | CTLS_VSCROLL | CTLS_SORT | CTLS_MULTISEL | CTLS_TABSTOP},
    {CTL_STATIC, -1, "&Catalog:", 152, 34, 68, 9},
    {CTL_COMBO_LIST, kCatalogCombo, "", 152, 44, 68, 80, CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_AUTOCHECK, IDC_BUILD_SELECT_ALL, "&Select all", 152, 64, 68, 12, CTLS_TABSTOP},
    {CTL_AUTOCHECK, IDC_BUILD_AUTO_UPDATE, "&Auto Update", 152, 78, 68, 12, CTLS_TABSTOP},
    {CTL_AUTOCHECK, IDC_BUILD_STOP_ON_ERROR, "Stop on &Error", 152, 92, 68, 12, CTLS_TABSTOP},
    {CTL_DEFPUSH, ID_OK, "&Build", 152, 112, 68, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, ID_CANCEL, "Cancel", 152, 130, 68, 14, CTLS_TABSTOP},
};
const DialogTemplate kBuildCatalog = {"BUILDCATALOG", 0, "Select Items to Catalog", 20, 20, 226, 150,
                                      DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};

// The last pattern part listed, put back into the box after each listing and reused when the box
// names a directory.
std::string gFileName;       // the text of 200
std::string gPatterns;       // the pattern part of the last listing
std::string gDirectory;      // the directory listed (202)
// DisplayWarnings as it was when the dialog opened; it is restored after every build and on
// Cancel.
int gSavedDisplayWarnings = 1;

WindowHandle List(WindowHandle dialog) { return GetDialogItem(dialog, IDC_BUILD_LIST); }

// "[-/media/usb-]" for a volume the user may want to build from: removable and declared ones.
std::string DriveItem(const VolumeInfo& v) { return "[-" + v.root + "-]"; }

// The size above 4 keeps the "[-" and "-]" ends from overlapping and leaves at least one character
// between them: "[-/-]" (size 5) qualifies and stands for "/".
bool IsDriveItem(const std::string& item) {
  return item.size() > 4 && item.compare(0, 2, "[-") == 0 && item.compare(item.size() - 2, 2, "-]") == 0;
}

// Lists the directory of a pattern list into 201 (drives and subdirectories first, then the
// matching files), makes it current and shows it in 202. Returns the pattern part.
std::string FillBuildList(WindowHandle dialog, const std::string& text) {
  // The wait cursor is shown for the whole listing; the previous cursor is put back before
  // returning.
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  BuildListing listing = ListBuildFiles(text);
  // The listed directory becomes the working directory, so a later Build that changes directory by
  // a relative name starts from here.
  ChangeDirectory(listing.directory);
  gDirectory = listing.directory;
  SetDialogItemText(dialog, IDC_BUILD_DIRECTORY, gDirectory);
  WindowHandle list = List(dialog);
  SendWindowMessage(list, LIST_RESETCONTENT, 0, 0);
  // Only removable volumes and declared ones get a drive item; every other volume is left out of
  // the list.
  for (const VolumeInfo& v : ListVolumes())
    if (v.type == DRIVE_REMOVABLE || v.declared) ListAddString(list, DriveItem(v));
  for (const std::string& item : DirectoryListItems(listing.directory)) ListAddString(list, item);
  for (const std::string& name : listing.files) ListAddString(list, name);
  InvalidateWindowRect(list, nullptr, true);
  SetAppCursor(previous);
  return listing.patterns;
}

// The name an item stands for in 200: a drive's root, a directory's name, a file's name.
std::string ItemFileName(const std::string& item) {
  // A drive item gives the text between its brackets: "[-/media/usb/-]" gives "/media/usb/", and
  // the loop below cuts it to "/media/usb". The size check keeps a lone "/" intact.
  std::string name = IsDriveItem(item) ? item.substr(2, item.size() - 4) : ListItemName(item);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

void ShowFileName(WindowHandle dialog, const std::string& name) {
  SetDialogItemText(dialog, IDC_BUILD_FILE_NAME, name);
  // The box shows the whole name, but gFileName, which Build reads, keeps only the first
  // kFileNameLimit characters.
  gFileName = name.substr(0, kFileNameLimit);
}

// Shared by the three build callbacks through the context pointer. items runs parallel to the
// names handed to BuildCatalogFiles, and next counts how many DoneStep calls have taken an item.
struct BuildRun {
  WindowHandle dialog = 0;
  bool automatic = false;
  std::vector<int> items;  // list positions of the names, in build order
  std::size_t next = 0;
};

// Turns the load result into the callback's code: 1 loaded, -1 cancelled, 0 for every other
// outcome.
int LoadStep(void* context) {
  auto* run = static_cast<BuildRun*>(context);
  switch (LoadImagePixels(run->dialog)) {
    case LoadResult::Ok: return 1;
    case LoadResult::Cancelled: return -1;
    default: return 0;
  }
}

// Catalogues CurrentFileName through the Catalog Image dialog. With Auto Update checked,
// kCatalogAutomatic makes that dialog post its own OK after the first thumbnail paint, so each
// file is stored without user input.
int CatalogueStep(void* context) {
  auto* run = static_cast<BuildRun*>(context);
  ImageLoaded = 0;  // the image is shown by nobody while it is catalogued
  std::string path = CurrentFileName;
  std::uint32_t mode = kCatalogCurrentImage | (run->automatic ? kCatalogAutomatic : 0);
  return RunCatalogImage(run->dialog, "Catalog an Image", mode, path);
}

// Takes the next list position in build order, scrolls it to the top and shows the file's name.
// Only an Updated or Catalogued file is deselected, so files that failed stay selected for another
// Build. Painting and pumping messages keeps the dialog responsive between files. Once every item
// is used, later calls only repaint. The return is always true.
bool DoneStep(void* context, const std::string& name, BuildFileResult result, const std::string&) {
  auto* run = static_cast<BuildRun*>(context);
  WindowHandle list = List(run->dialog);
  if (run->next < run->items.size()) {
    int item = run->items[run->next++];
    SendWindowMessage(list, LIST_SETTOPINDEX, WParam(item), 0);
    ShowFileName(run->dialog, name);
    if (result == BuildFileResult::Updated || result == BuildFileResult::Catalogued)
      SendWindowMessage(list, LIST_SETSEL, 0, item);
  }
  UpdateWindow(run->dialog);
  PumpWindowMessages(run->dialog);
  return true;
}

// Undoes what Build did to the main window: shows it again after it was hidden for the run and
// resets its title. An open slide view is closed and reopened so that it shows the newly built
// records.
void RefreshAfterBuild() {
  if (MainWindow) {
    ShowAppWindow(MainWindow, SHOW_SHOW);
    SetWindowTitle(MainWindow, "Kavelund");
    InvalidateWindowRect(MainWindow, nullptr, true);
  }
  if (Hooks.slideViewActive && Hooks.slideViewActive() && MainWindow) {
    if (Hooks.closeSlides) Hooks.closeSlides();
    if (Hooks.openSlides) Hooks.openSlides(MainWindow, false);
  }
}

void Build(WindowHandle dialog) {
  // Trailing slashes are dropped except for a lone "/", so "/photos/" and "/photos" act the same.
  std::string text = gFileName.substr(0, kFileNameLimit);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // When the text names a directory, changing into it succeeds and the text becomes the saved
  // pattern part. When that part has wildcards, the new current directory is then listed with the
  // same patterns instead of being built.
  if (!text.empty() && ChangeDirectory(text)) text = gPatterns;
  // Wildcards mean the box holds a pattern list: the directory is relisted and nothing is built.
  if (HasWildcards(text)) {
    gPatterns = FillBuildList(dialog, text);
    ShowFileName(dialog, gPatterns);
    return;
  }
  BuildRun run;
  run.dialog = dialog;
  run.automatic = IsDialogButtonChecked(dialog, IDC_BUILD_AUTO_UPDATE);
  std::vector<std::string> names;
  WindowHandle list = List(dialog);
  // Items are taken in list order, which the sorted list makes alphabetical. items keeps each
  // name's position, so DoneStep can find its row again.
  for (int i = 0, n = ListGetCount(list); i < n; ++i) {
    if (SendWindowMessage(list, LIST_GETSEL, WParam(i), 0) != 1) continue;
    std::string item = ListGetText(list, i);
    if (!item.empty() && item[0] == '[') continue;  // drives and directories stay selected
    names.push_back(item);
    run.items.push_back(i);
  }
  bool stopOnError = IsDialogButtonChecked(dialog, IDC_BUILD_STOP_ON_ERROR);
  DisplayWarnings = stopOnError ? 1 : 0;
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  // The main window stays hidden for the whole run; RefreshAfterBuild shows it again.
  if (MainWindow) ShowAppWindow(MainWindow, SHOW_HIDE);
  BuildSteps steps;
  steps.context = &run;
  steps.load = LoadStep;
  steps.catalogue = CatalogueStep;
  steps.done = DoneStep;
  BuildSummary summary = BuildCatalogFiles(gDirectory, names, stopOnError, steps);
  // After a full run the checks and every selection are cleared (SETSEL with 0 and -1 deselects
  // all). A stopped run leaves the unbuilt files selected.
  if (!summary.stopped) {
    CheckDialogButton(dialog, IDC_BUILD_AUTO_UPDATE, 0);
    CheckDialogButton(dialog, IDC_BUILD_SELECT_ALL, 0);
    SendWindowMessage(list, LIST_SETSEL, 0, -1);
    InvalidateWindowRect(list, nullptr, true);
  }
  SetAppCursor(previous);
  RefreshAfterBuild();
  DisplayWarnings = gSavedDisplayWarnings;
}

// Selects or deselects every item, drive and directory items included; Build skips those itself.
void SelectAll(WindowHandle dialog) {
  WindowHandle list = List(dialog);
  bool on = IsDialogButtonChecked(dialog, IDC_BUILD_SELECT_ALL);
  SendWindowMessage(list, LIST_SETSEL, on ? 1 : 0, -1);
  // The first file's name (a directory's name in the box would make Build list it).
  for (int i = 0, n = ListGetCount(list); i < n; ++i) {
    std::string item = ListGetText(list, i);
    if (!item.empty() && item[0] != '[') {
      ShowFileName(dialog, item);
      break;
    }
  }
}

// Uses the caret item, the one last clicked, rather than some selected item; a negative caret
// means the list is empty, and nothing changes.
void ListClicked(WindowHandle dialog) {
  WindowHandle list = List(dialog);
  int caret = int(SendWindowMessage(list, LIST_GETCARETINDEX, 0, 0));
  if (caret < 0) return;
  ShowFileName(dialog, ItemFileName(ListGetText(list, caret)));
}
}  // namespace

// Registers the template under "BUILDCATALOG", the name RunBuildCatalog passes to RunDialogByName.
KV_REGISTER_DIALOG(kBuildCatalog);

MsgResult BLDFNCATALOG(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_INITDIALOG: {
      // lparam is the address of the caller's pattern string (RunBuildCatalog); with none, the
      // current catalog's ExtensionList is listed.
      std::string patterns = lparam ? *reinterpret_cast<const std::string*>(lparam) : ExtensionList;
      gPatterns = FillBuildList(dialog, patterns);
      ShowFileName(dialog, gPatterns);
      CheckDialogButton(dialog, IDC_BUILD_AUTO_UPDATE, 0);
      // Stop on Error starts checked exactly when warnings are on.
      CheckDialogButton(dialog, IDC_BUILD_STOP_ON_ERROR, DisplayWarnings ? 1 : 0);
      FillCatalogCombo(dialog);
      gSavedDisplayWarnings = DisplayWarnings;
      return 1;
    }
    case MSG_COMMAND: {
      int code = CommandCode(lparam);
      switch (wparam) {
        case IDC_BUILD_LIST:
          // A double click builds at once. Build acts on whatever gFileName holds: a directory
          // name makes it list that directory, otherwise the selected files are built.
          if (code == NOTIFY_LIST_SELCHANGE) ListClicked(dialog);
          else if (code == NOTIFY_LIST_DBLCLK) Build(dialog);
          return 1;
        case IDC_BUILD_FILE_NAME:
          if (code == NOTIFY_EDIT_CHANGE)
            gFileName = GetDialogItemText(dialog, IDC_BUILD_FILE_NAME).substr(0, kFileNameLimit);
          return 1;
        case IDC_BUILD_SELECT_ALL:
          SelectAll(dialog);
          return 1;
        case kCatalogCombo:
          if (code == NOTIFY_COMBO_SELCHANGE) SelectCatalogFromCombo(dialog);
          return 1;
        case ID_OK:
          Build(dialog);
          return 1;
        case ID_CANCEL:
          DisplayWarnings = gSavedDisplayWarnings;
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

// The pattern string's address travels as lparam; it stays valid because the dialog is modal and
// ends before this call returns.
int RunBuildCatalog(WindowHandle owner, const std::string& patterns) {
  return RunDialogByName("BUILDCATALOG", owner, BLDFNCATALOG, LParam(&patterns));
}

// Ignores lparam and the dialog's result and always reports the command handled.
int BuildCatalogCommand(WindowHandle window, LParam) {
  RunBuildCatalog(window, ExtensionList);
  return 1;
}
