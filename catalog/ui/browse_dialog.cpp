/*
 * Runs the Browse / Search dialog. It lists the catalogued names the loaded index does not exclude
 * and shows the selected record's path and volume. It acts on the selected file (view, move or
 * copy, delete, uncatalog) and runs searches whose query strings and backup state live in globals,
 * so they last between runs. The dialog switches between a compact and a full width, measured from
 * two hidden marker controls. RunBrowse points gPath at the caller's string, and the view commands
 * end the dialog with the result of MakeAvailable after storing the file's full path there.
 * Handlers that read a record close the catalog files again with CloseCatalogFiles before they
 * return.
 */
#include "catalog/ui/browse_dialog.h"

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/catalog_registry.h"
#include "catalog/match_query.h"
#include "catalog/ui/catalog_combo.h"
#include "catalog/ui/catalog_commands.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "catalog/volumes.h"
#include "platform/core/drives.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/save_query.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/file_commands.h"
#include "shell/ui/window_state.h"

// These globals hold the queries between runs. QueriesEmpty treats a BackupState of 2 as no backup
// condition.
std::string KeywordQuery;
std::string FormatQuery;
std::string SpecialQuery;
int BackupState = 2;

namespace {
// Labels of the search area, addressed only to hide and show them with it.
constexpr int kKeywordsLabel = 4001;
constexpr int kFormatLabel = 4002;
constexpr int kSpecialLabel = 4003;
// The widths of the dialog: compact up to the marker 3026, full up to the marker 3024.
constexpr int kCompactWidth = 200;
constexpr int kFullWidth = 372;

// Positions are in dialog units. The two hidden 1 x 1 statics hold no content: only their x
// positions matter, since Marker turns them into the compact and full widths.
const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "File&name:", 8, 6, 36, 9},
    {CTL_EDIT, IDC_BROWSE_NAME, "", 46, 4, 80, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_LISTBOX, IDC_BROWSE_LIST, "", 8, 20, 118, 116, CTLS_BORDER | CTLS_VSCROLL | CTLS_SORT | CTLS_TABSTOP},
    {CTL_STATIC_RIGHT, IDC_BROWSE_ITEMS, "", 8, 140, 22, 9},
    {CTL_STATIC, -1, "items", 32, 140, 24, 9},
    {CTL_STATIC_RIGHT, IDC_BROWSE_SELECTED, "", 56, 140, 22, 9},
    {CTL_STATIC, -1, "items selected", 80, 140, 60, 9},
    {CTL_STATIC, -1, "Path:", 8, 152, 22, 9},
    {CTL_STATIC, IDC_BROWSE_PATH, "", 32, 152, 164, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Volume:", 8, 162, 30, 9},
    {CTL_STATIC, IDC_BROWSE_VOLUME, "", 40, 162, 80, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "&Catalog:", 8, 177, 34, 9},
    {CTL_COMBO_LIST, 3018, "", 44, 175, 110, 80, CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_DEFPUSH, ID_OK, "Ok", 134, 20, 60, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, IDC_BROWSE_VIEW_IMAGE, "&View Image", 134, 37, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_MOVE_COPY, "&Move/Copy", 134, 54, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_DELETE, "&Delete File", 134, 71, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_UNCATALOG, "&Uncatalog", 134, 88, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, ID_CANCEL, "Cancel", 134, 105, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_OPTIONS, "&Options >>", 134, 122, 60, 14, CTLS_TABSTOP},
    {CTL_STATIC, IDC_BROWSE_COMPACT_MARK, "", kCompactWidth, 0, 1, 1, CTLS_HIDDEN},
    {CTL_STATIC, kKeywordsLabel, "Search &Keywords:", 206, 6, 100, 9},
    {CTL_EDIT, IDC_BROWSE_KEYWORDS, "", 206, 16, 160, 12,
     CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL | CTLS_UPPERCASE},
    {CTL_STATIC, kFormatLabel, "&Format:", 206, 34, 60, 9},
    {CTL_EDIT, IDC_BROWSE_FORMAT, "", 206, 44, 80, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL | CTLS_UPPERCASE},
    {CTL_STATIC, kSpecialLabel, "S&pecial Conditions:", 206, 62, 100, 9},
    {CTL_EDIT, IDC_BROWSE_SPECIAL, "", 206, 72, 160, 12,
     CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL | CTLS_UPPERCASE},
    {CTL_AUTO3STATE, IDC_BROWSE_BACKUP, "&Backup Exists on Floppy Disk", 206, 90, 150, 12, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_SEARCH, "&Search", 206, 110, 60, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_BROWSE_SHOW_ALL, "Show &All", 272, 110, 60, 14, CTLS_TABSTOP},
    {CTL_STATIC, IDC_BROWSE_FULL_MARK, "", kFullWidth, 0, 1, 1, CTLS_HIDDEN},
};
// Registered by name so that RunBrowse can create the dialog as "CatDlgBrowse".
const DialogTemplate kBrowse = {"CatDlgBrowse", 0, "Kavelund - Browse / Search", 20, 20, kFullWidth, 192,
                                DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kBrowse);

namespace {

constexpr std::uint32_t kEmptyCatalogHelp = 5014;
constexpr std::uint32_t kVerifyUncatalogHelp = 5017;
constexpr std::size_t kKeywordLimit = 87;
constexpr std::size_t kFormatLimit = 29;
constexpr std::size_t kSpecialLimit = 87;
// The controls that SetWidth hides at the compact width and shows at the full width.
constexpr int kSearchAreaIds[] = {kKeywordsLabel,  IDC_BROWSE_KEYWORDS, kFormatLabel,      IDC_BROWSE_FORMAT,
                                  kSpecialLabel,   IDC_BROWSE_SPECIAL,  IDC_BROWSE_BACKUP, IDC_BROWSE_SEARCH,
                                  IDC_BROWSE_SHOW_ALL};

// Null outside RunBrowse. ViewEntry and ViewImage write the chosen file's full path through it.
std::string* gPath = nullptr;  // the running dialog's path buffer

WindowHandle List(WindowHandle dlg) { return GetDialogItem(dlg, IDC_BROWSE_LIST); }

void Enable(WindowHandle dlg, int id, bool on) { EnableAppWindow(GetDialogItem(dlg, id), on); }

// Converts the control's x from dialog units to pixels. Returns 0 for an id not in the template.
int Marker(int id) {
  for (const ControlTemplate& c : kControls)
    if (c.id == id) return DialogUnitsToPixels(&kBrowse, c.x, 0).x;
  return 0;
}

void SetWidth(WindowHandle dlg, bool full) {
  Rect r = GetWindowRect(dlg);
  // Keeps the window's position and height and sets its width to the marker's pixel x.
  MoveAppWindow(dlg, r.left, r.top, Marker(full ? IDC_BROWSE_FULL_MARK : IDC_BROWSE_COMPACT_MARK), r.height(), true);
  for (int id : kSearchAreaIds) ShowAppWindow(GetDialogItem(dlg, id), full ? SHOW_SHOW : SHOW_HIDE);
}

bool QueriesEmpty() {
  return KeywordQuery.empty() && FormatQuery.empty() && SpecialQuery.empty() && BackupState == 2;
}

void UpdateSearchButton(WindowHandle dlg) { Enable(dlg, IDC_BROWSE_SEARCH, !QueriesEmpty()); }

// Show All is offered while the search leaves some record out. (The counters cannot tell:
// records catalogued after the index was loaded raise ActiveCount but not SelectedCount.)
void UpdateShowAll(WindowHandle dlg) {
  // The loop stops at the first excluded entry that has a name. Excluded entries with a blank key
  // do not count.
  bool excluded = false;
  const int count = IndexWord(kIndexEntryCount);
  for (int i = 0; i < count && !excluded; ++i) {
    IndexEntry e = GetIndexEntry(i);
    excluded = e.excluded && !IsBlankKey(e.key);
  }
  Enable(dlg, IDC_BROWSE_SHOW_ALL, excluded);
}

void RefreshSlides(bool reopen) {
  // Any of the hooks may be unset. Nothing happens unless the slide view is open, and with reopen
  // false the view stays closed.
  if (Hooks.slideViewActive && Hooks.slideViewActive()) {
    if (Hooks.closeSlides) Hooks.closeSlides();
    if (reopen && Hooks.openSlides) Hooks.openSlides(MainWindow, true);
  }
}

std::string SelectedName(WindowHandle dlg) {
  int sel = ListGetCurSel(List(dlg));
  return sel < 0 ? std::string() : ListGetText(List(dlg), sel);
}

// Selects item pos, or the last one when pos is past the end.
void Reselect(WindowHandle dlg, int pos) {
  int count = ListGetCount(List(dlg));
  if (count == 0) return;
  // Example: after the last of five items is deleted, pos 4 with count 4 selects item 3.
  ListSetCurSel(List(dlg), pos < count ? pos : count - 1);
}

void SelectFirst(WindowHandle dlg) {
  Reselect(dlg, 0);
  ShowBrowseSelection(dlg);
}

void ShowWindows(WindowHandle dlg, bool show) {
  ShowAppWindow(dlg, show ? SHOW_SHOW : SHOW_HIDE);
  if (MainWindow) ShowAppWindow(MainWindow, show ? SHOW_SHOW : SHOW_HIDE);
}

// The selected file made available: its volume present (asked for when removable), the file
// opened once. Nonzero with the file's full path in *full; 0 when the user gave up or the file
// is not there.
int MakeAvailable(WindowHandle dlg, std::string* full) {
  const std::string name = GetDialogItemText(dlg, IDC_BROWSE_NAME);
  const std::string stored = GetDialogItemText(dlg, IDC_BROWSE_PATH);
  if (name.empty()) return 0;
  std::string dir = stored;
  std::string file = name;
  // The volume shown in the dialog is what InsertVolume looks for. dir and file are passed so it
  // can work on them, and *full gets file as it comes back.
  int r = InsertVolume(dlg, GetDialogItemText(dlg, IDC_BROWSE_VOLUME), dir, file);
  if (!r) {
    Beep();
    // No disk question was asked for a fixed directory: say why nothing happens.
    if (!stored.empty() && stored[0] == '/' && DriveTypeOf(stored) != DRIVE_REMOVABLE)
      ReportError("Cannot find %s/%s", stored.c_str(), name.c_str());
    return 0;
  }
  *full = file;
  return r;
}

// An empty backup path, or one starting with a space, counts as no backup.
bool HasBackup(const std::uint8_t* rec) {
  std::string backup = GetRecordText(rec, kRecBackupPath);
  return !backup.empty() && backup[0] != ' ';
}

void ViewEntry(WindowHandle dlg) {
  const std::string name = GetDialogItemText(dlg, IDC_BROWSE_NAME);
  if (name.empty()) return;
  std::string path = GetDialogItemText(dlg, IDC_BROWSE_PATH) + "/" + name;
  // Both the dialog and the main window are hidden while the Catalog Image dialog runs. The main
  // window is shown again as soon as that dialog returns.
  ShowWindows(dlg, false);
  int result = RunCatalogImage(dlg, "View Catalog Entry", kCatalogBrowse, path);
  if (MainWindow) ShowAppWindow(MainWindow, SHOW_SHOW);
  SendWindowMessage(List(dlg), LIST_SELECTSTRING, static_cast<WParam>(-1), reinterpret_cast<LParam>(path.c_str()));
  // Result 2 keeps the browse dialog open: the catalog files are opened again and the selection is
  // shown again.
  if (result == 2) {
    ShowWindows(dlg, true);
    OpenCatalogFiles();
    ShowBrowseSelection(dlg);
    return;
  }
  ShowBrowseSelection(dlg);
  std::string full;
  int available = MakeAvailable(dlg, &full);
  // Unlike ViewImage, a file that cannot be made available ends the dialog with 0 instead of
  // leaving it open.
  if (!available) {
    ShowWindows(dlg, true);
    EndDialog(dlg, 0);
    return;
  }
  *gPath = full;
  EndDialog(dlg, available);
}

void ViewImage(WindowHandle dlg) {
  std::string full;
  int available = MakeAvailable(dlg, &full);
  if (!available) return;  // the command is abandoned; the dialog stays
  // If the user cancels saving the current image, nothing happens and the dialog stays open.
  if (!QuerySaveChanges(MainWindow)) return;
  *gPath = full;
  EndDialog(dlg, available);
}

void MoveCopy(WindowHandle dlg) {
  int pos = ListGetCurSel(List(dlg));
  std::string full;
  if (pos < 0 || !MakeAvailable(dlg, &full)) return;
  SendMainWindowCommand(CMD_MOVE_COPY, MoveCopyPathParam(full));
  if (!OpenCatalogFiles()) return;
  std::string name = ListGetText(List(dlg), pos);
  // The record is read again after the move or copy, because its paths may have changed.
  MemHandle rec = ReadCatalogRecord(name);
  if (rec) {
    // A search for files without a backup no longer lists a file that now has one.
    const int i = CurrentEntry.usedLength ? FindIndexEntry(CurrentEntry.key) : -1;
    // Only a search for files without a backup (BackupState 0) drops the item. SelectedCount is
    // lowered once, and only if the entry was not already excluded.
    if (IndexWord(kIndexSearchActive) && BackupState == 0 && i >= 0 && HasBackup(MemLock(rec).data())) {
      SendWindowMessage(List(dlg), LIST_DELETESTRING, static_cast<WParam>(pos), 0);
      IndexEntry e = GetIndexEntry(i);
      if (!e.excluded) SetIndexWord(kIndexSelectedCount, IndexWord(kIndexSelectedCount) - 1);
      e.excluded = 1;
      SetIndexEntry(i, e);
    }
  }
  // Called even when rec is null, so the files opened by the read are closed on every path.
  CloseCatalogFiles(rec, 0);
  Reselect(dlg, pos);
  ShowBrowseSelection(dlg);
}

void DeleteFile(WindowHandle dlg) {
  int pos = ListGetCurSel(List(dlg));
  std::string full;
  if (pos < 0 || !MakeAvailable(dlg, &full)) return;
  const std::string name = ListGetText(List(dlg), pos);
  // The Delete command works on the main window's current file name. When the user does not
  // delete after all (the name is still there), the image on screen gets its own name back.
  const std::string previous = CurrentFileName;
  CurrentFileName = full;
  SendMainWindowCommand(CMD_DELETE, 0);
  if (CurrentFileName == full) CurrentFileName = previous;
  std::string key = name;
  MemHandle rec = ReadCatalogRecord(key);
  // A usedLength of 0 after the read means the name no longer has a catalogued record, as
  // Uncatalog also treats it, so its list item goes.
  if (rec && CurrentEntry.usedLength == 0) SendWindowMessage(List(dlg), LIST_DELETESTRING, static_cast<WParam>(pos), 0);
  CloseCatalogFiles(rec, 0);
  Reselect(dlg, pos);
  ShowBrowseSelection(dlg);
}

void Uncatalog(WindowHandle dlg) {
  int pos = ListGetCurSel(List(dlg));
  if (pos < 0) return;
  std::string name = ListGetText(List(dlg), pos);
  MemHandle rec = ReadCatalogRecord(name);
  if (!rec || CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(rec, 0);
    return;
  }
  // The item is removed only after a yes answer and a non-negative result from UncatalogCurrent.
  // The record is closed in every case.
  if (ErrMsgHelp(dlg, kVerifyUncatalogHelp, MB_YES_NO, HelpFilePath.c_str(), "Verify Uncatalog",
                 "Do you want to uncatalog %s?", name.c_str()) == IDOK_RESULT &&
      UncatalogCurrent() >= 0)
    SendWindowMessage(List(dlg), LIST_DELETESTRING, static_cast<WParam>(pos), 0);
  CloseCatalogFiles(rec, 0);
  Reselect(dlg, pos);
  ShowBrowseSelection(dlg);
}

void Search(WindowHandle dlg) {
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  // Only the backup state is read here. The three query strings are already stored by the
  // edit-change notices.
  BackupState = IsDialogButtonChecked(dlg, IDC_BROWSE_BACKUP);
  // A negative result leaves the list and the slides as they were.
  if (SearchCatalog(KeywordQuery, FormatQuery, SpecialQuery, BackupState) < 0) {
    SetAppCursor(previous);
    return;
  }
  FillBrowseList(dlg);
  SelectFirst(dlg);
  SetAppCursor(previous);
  // The slides are reopened only when the search selected at least one record. Otherwise they stay
  // closed.
  RefreshSlides(IndexWord(kIndexSelectedCount) != 0);
  // Enabled after any successful search, without checking what was excluded.
  Enable(dlg, IDC_BROWSE_SHOW_ALL, true);
}

void ShowAll(WindowHandle dlg) {
  // The same close with a second argument of 1 is what InitBrowse uses to start again from the
  // whole catalog. Here the files are then opened and closed again before the search flag is
  // cleared and the list refilled.
  CloseCatalogFiles(0, 1);
  OpenCatalogFiles();
  CloseCatalogFiles(0, 0);
  SetIndexWord(kIndexSearchActive, 0);
  FillBrowseList(dlg);
  SelectFirst(dlg);
  RefreshSlides(true);
  Enable(dlg, IDC_BROWSE_SHOW_ALL, false);
}

void CatalogChanged(WindowHandle dlg) {
  SelectCatalogFromCombo(dlg);
  // Switching to a catalog with nothing to list ends the dialog with 0.
  if (FillBrowseList(dlg) > 0) SelectFirst(dlg);
  else EndDialog(dlg, 0);
}

void QueryChanged(WindowHandle dlg, int id) {
  // Each change is stored in its global at once. Any id other than keywords and format goes to
  // SpecialQuery.
  std::string text = GetDialogItemText(dlg, id);
  if (id == IDC_BROWSE_KEYWORDS) KeywordQuery = text;
  else if (id == IDC_BROWSE_FORMAT) FormatQuery = text;
  else SpecialQuery = text;
  UpdateSearchButton(dlg);
}

void InitBrowse(WindowHandle dlg) {
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  // Every run opens compact. The Options button switches the width.
  SetWidth(dlg, false);
  int listed = FillBrowseList(dlg);
  if (listed == 0 && IndexWord(kIndexSearchActive) && IndexWord(kIndexActiveCount) > 0) {
    // The last search selected nothing: start from the whole catalog rather than refusing to
    // open (the dialog is the only way back to Show All).
    CloseCatalogFiles(0, 1);
    listed = FillBrowseList(dlg);
  }
  SetAppCursor(previous);
  // The dialog is ended before the message, and the message box is owned by the dialog's parent.
  if (listed == 0) {
    EndDialog(dlg, 0);
    ErrMsgHelp(GetParentWindow(dlg), kEmptyCatalogHelp, 0, HelpFilePath.c_str(), "Empty Catalog",
               "The selected catalog is empty or there are no selected items!");
    return;
  }
  FillCatalogCombo(dlg);
  SelectFirst(dlg);
  SendDialogItemMessage(dlg, IDC_BROWSE_KEYWORDS, EDIT_LIMITTEXT, kKeywordLimit, 0);
  SendDialogItemMessage(dlg, IDC_BROWSE_FORMAT, EDIT_LIMITTEXT, kFormatLimit, 0);
  SendDialogItemMessage(dlg, IDC_BROWSE_SPECIAL, EDIT_LIMITTEXT, kSpecialLimit, 0);
  // Setting the boxes sends change notices that would store what they hold: keep the copies.
  const std::string k = KeywordQuery, f = FormatQuery, s = SpecialQuery;
  SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, k);
  SetDialogItemText(dlg, IDC_BROWSE_FORMAT, f);
  SetDialogItemText(dlg, IDC_BROWSE_SPECIAL, s);
  KeywordQuery = k;
  FormatQuery = f;
  SpecialQuery = s;
  CheckDialogButton(dlg, IDC_BROWSE_BACKUP, BackupState);
  UpdateSearchButton(dlg);
  UpdateShowAll(dlg);
  // The whole file name is selected, so typing replaces it.
  EditSetSel(GetDialogItem(dlg, IDC_BROWSE_NAME), 0, -1);
}

// Returns 1 for the commands it handles and 0 otherwise. List and edit notices other than the ones
// tested are taken without any action.
MsgResult CATDLGFNOPEN(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  if (msg == MSG_INITDIALOG) {
    InitBrowse(dlg);
    return 1;
  }
  if (msg != MSG_COMMAND) return 0;
  const int code = CommandCode(lparam);
  switch (static_cast<int>(wparam)) {
    case IDC_BROWSE_LIST:
      if (code == NOTIFY_LIST_SELCHANGE) ShowBrowseSelection(dlg);
      else if (code == NOTIFY_LIST_DBLCLK) ViewEntry(dlg);
      return 1;
    case ID_OK:
      ViewEntry(dlg);
      return 1;
    case IDC_BROWSE_VIEW_IMAGE:
      ViewImage(dlg);
      return 1;
    case IDC_BROWSE_MOVE_COPY:
      MoveCopy(dlg);
      return 1;
    case IDC_BROWSE_DELETE:
      DeleteFile(dlg);
      return 1;
    case IDC_BROWSE_UNCATALOG:
      Uncatalog(dlg);
      return 1;
    case IDC_BROWSE_KEYWORDS:
    case IDC_BROWSE_FORMAT:
    case IDC_BROWSE_SPECIAL:
      if (code == NOTIFY_EDIT_CHANGE) QueryChanged(dlg, static_cast<int>(wparam));
      return 1;
    case IDC_BROWSE_BACKUP:
      BackupState = IsDialogButtonChecked(dlg, IDC_BROWSE_BACKUP);
      UpdateSearchButton(dlg);
      return 1;
    case IDC_BROWSE_OPTIONS:
      // Switches to full when the client area is narrower than the full marker, otherwise back to
      // compact.
      SetWidth(dlg, GetClientRect(dlg).width() < Marker(IDC_BROWSE_FULL_MARK));
      return 1;
    case 3018:
      if (code == NOTIFY_COMBO_SELCHANGE) CatalogChanged(dlg);
      return 1;
    case IDC_BROWSE_SEARCH:
      // A Search command is acted on only while the button is enabled, that is, while some query
      // is set.
      if (IsWindowEnabledNow(GetDialogItem(dlg, IDC_BROWSE_SEARCH))) Search(dlg);
      return 1;
    case IDC_BROWSE_SHOW_ALL:
      ShowAll(dlg);
      return 1;
    case ID_CANCEL:
      EndDialog(dlg, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Clears the list and adds each named, non-excluded entry whose slot still starts with its key,
// compared without regard to case. Slots that cannot be read are skipped. Returns the number
// added, and 0 when the files do not open. The items label shows ActiveCount, not that number.
int FillBrowseList(WindowHandle dialog) {
  WindowHandle list = List(dialog);
  SendWindowMessage(list, LIST_RESETCONTENT, 0, 0);
  if (!OpenCatalogFiles()) return 0;
  const int count = IndexWord(kIndexEntryCount);
  int added = 0;
  for (int i = 0; i < count; ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (IsBlankKey(e.key) || e.excluded) continue;
    // Only entries whose slot still starts with their name.
    char stored[kRecName.width + 1] = {};
    if (FileSeek(CatalogDataFile(), e.offset, 0) < 0 ||
        FileRead(CatalogDataFile(), stored, kRecName.width) != static_cast<long long>(kRecName.width))
      continue;
    if (CompareNoCase(stored, e.key) != 0) continue;
    ListAddString(list, e.key);
    ++added;
  }
  // Checked because the dialog passed in may not have the items label.
  if (GetDialogItem(dialog, IDC_BROWSE_ITEMS))
    SetDialogItemInt(dialog, IDC_BROWSE_ITEMS, IndexWord(kIndexActiveCount), false);
  CloseCatalogFiles(0, 0);
  return added;
}

// The selected count is the number of list items. With no selection, the first item is selected.
// The path and volume come from the primary fields when the primary path is set, and from the
// backup fields otherwise. Returns the item count.
int ShowBrowseSelection(WindowHandle dialog) {
  WindowHandle list = List(dialog);
  const int count = ListGetCount(list);
  SetDialogItemInt(dialog, IDC_BROWSE_SELECTED, count, false);
  SetDialogItemInt(dialog, IDC_BROWSE_ITEMS, IndexWord(kIndexActiveCount), false);
  if (count == 0) {
    SetDialogItemText(dialog, IDC_BROWSE_NAME, "");
    SetDialogItemText(dialog, IDC_BROWSE_PATH, "");
    SetDialogItemText(dialog, IDC_BROWSE_VOLUME, "");
    return 0;
  }
  if (ListGetCurSel(list) < 0) ListSetCurSel(list, 0);
  std::string name = SelectedName(dialog);
  MemHandle rec = ReadCatalogRecord(name);
  if (rec) {
    const std::uint8_t* p = MemLock(rec).data();
    SetDialogItemText(dialog, IDC_BROWSE_NAME, GetRecordText(p, kRecName));
    const std::string primary = GetRecordText(p, kRecPrimaryPath);
    const bool usePrimary = !primary.empty() && primary[0] != ' ';
    SetDialogItemText(dialog, IDC_BROWSE_PATH, usePrimary ? primary : GetRecordText(p, kRecBackupPath));
    SetDialogItemText(dialog, IDC_BROWSE_VOLUME,
                      GetRecordText(p, usePrimary ? kRecPrimaryVolume : kRecBackupVolume));
  }
  CloseCatalogFiles(rec, 0);
  SetDialogItemInt(dialog, IDC_BROWSE_ITEMS, IndexWord(kIndexActiveCount), false);
  return count;
}

int RunBrowse(WindowHandle owner, std::string& path) {
  // The previous pointer is saved and restored, so a run inside another run leaves the outer one's
  // pointer in place.
  std::string* outer = gPath;
  gPath = &path;
  int result = RunDialogByName("CatDlgBrowse", owner, CATDLGFNOPEN);
  gPath = outer;
  CloseCatalogFiles(0, 0);
  // A negative dialog result is reported as 0.
  return result < 0 ? 0 : result;
}

int BrowseCatalogHook(WindowHandle window) {
  std::string path;
  int result = RunBrowse(window, path);
  // Only a positive result makes the chosen path the current file name.
  if (result > 0) CurrentFileName = path;
  return result;
}
