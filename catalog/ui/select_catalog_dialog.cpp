/*
 * Lets the user select, rename, delete or create a catalog in one dialog, and the four radio
 * buttons choose which action OK performs. SetMode records that choice in the file-level gMode and
 * enables only the controls the action needs. UpdateSelectCatalogOk runs after every mode, combo,
 * edit or directory change and enables OK only when the action has its inputs; checking the path
 * also changes the process's current directory. OnOk dispatches on gMode to the registry calls,
 * and Handle turns their results into beeps, messages or focus moves. The dialog closes with 1
 * after a completed action and 0 after Cancel.
 */
#include "catalog/ui/select_catalog_dialog.h"

#include <filesystem>

#include "catalog/catalog_registry.h"
#include "catalog/ui/catalog_combo.h"
#include "platform/core/file_io.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "shell/change_directory.h"
#include "shell/file_lists.h"
#include "shell/help_topics.h"
#include "shell/messages.h"
#include "shell/path_names.h"

// The dialog template, kept with its procedure so that it is linked in whenever the
// procedure is.
namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, 122, "Catalog &Title:", 8, 8, 74, 10},
    {CTL_COMBO_LIST, 3018, "", 84, 6, 124, 80, CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_STATIC, 123, "N&ew Catalog Title:", 8, 24, 74, 10},
    {CTL_EDIT, 159, "", 84, 22, 124, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, 124, "Catalog &File Name:", 8, 40, 74, 10},
    {CTL_EDIT, 1160, "", 84, 38, 60, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, 145, "Default &Extensions:", 8, 56, 74, 10},
    {CTL_EDIT, 147, "", 84, 54, 124, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, 125, "&Path:", 8, 72, 74, 10},
    {CTL_EDIT, 1155, "", 84, 70, 124, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, 126, "D&irectory:", 8, 88, 74, 10},
    {CTL_LISTBOX, 154, "", 84, 86, 124, 60, CTLS_BORDER | CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_RADIO, 120, "&Select as Current Catalog", 214, 8, 110, 12, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_RADIO, 157, "&Change Catalog Name/Ext", 214, 22, 110, 12},
    {CTL_RADIO, 151, "&Delete Catalog", 214, 36, 110, 12},
    {CTL_RADIO, 156, "Create &New Catalog", 214, 50, 110, 12},
    {CTL_DEFPUSH, 1, "OK", 220, 110, 44, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, 2, "Cancel", 270, 110, 44, 14, CTLS_TABSTOP},
};
// RunSelectCatalog finds the template by the name "OpenCatalog".
const DialogTemplate kSelectCatalog = {"OpenCatalog", 0, "Select Catalog", 20, 20, 330, 152,
                                       DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kSelectCatalog);

namespace {

// Shared by SetMode, UpdateSelectCatalogOk and OnOk; it outlives a single run, but MSG_INITDIALOG
// resets it through SetMode.
int gMode = IDC_SELCAT_SELECT;  // the checked action

// A lone "/" is kept so that the root survives: "/data//" becomes "/data", and "/" stays "/".
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Shows a catalog's folder, file name without extension and patterns.
void ShowCatalogParts(WindowHandle dlg, int number) {
  CatalogEntryFields f;
  // When the entry cannot be read, the three fields keep their previous text.
  if (!ReadCatalogEntry(number, f)) return;
  // The path is cut at its first dot and split at the last slash before it: "/cat/PHOTOS.CAT"
  // shows "/cat" and "PHOTOS", "/X.CAT" shows "/" and "X", and a path with no slash shows an empty
  // folder.
  std::string beforeDot = f.path.substr(0, f.path.find('.'));
  std::size_t slash = beforeDot.rfind('/');
  SetDialogItemText(dlg, IDC_SELCAT_PATH, slash == std::string::npos ? "" : (slash == 0 ? "/" : beforeDot.substr(0, slash)));
  SetDialogItemText(dlg, IDC_SELCAT_FILE_NAME, slash == std::string::npos ? beforeDot : beforeDot.substr(slash + 1));
  // A catalog with no patterns of its own shows the global ExtensionList.
  SetDialogItemText(dlg, IDC_SELCAT_PATTERNS, f.patterns.empty() ? ExtensionList : f.patterns);
}

// Rebuilds the list from the current directory, so it has to run again after every directory
// change.
void FillDirectoryList(WindowHandle dlg) {
  WindowHandle list = GetDialogItem(dlg, IDC_SELCAT_DIR_LIST);
  SendWindowMessage(list, LIST_RESETCONTENT, 0, 0);
  for (const std::string& item : DirectoryListItems(".")) ListAddString(list, item);
}

void Enable(WindowHandle dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableAppWindow(GetDialogItem(dlg, id), on);
}

bool HasText(WindowHandle dlg, int id) { return !GetDialogItemText(dlg, id).empty(); }

void UpdateSelectCatalogOk(WindowHandle dlg) {
  bool directoryOk = false;
  std::string path = GetDialogItemText(dlg, IDC_SELCAT_PATH);
  // Checking the directory is done by actually changing into it, so a valid path typed here also
  // moves the current directory.
  if (!path.empty()) directoryOk = ChangeDirectory(WithoutTrailingSlash(path)) == 1;
  const bool titleShown = SelectedCatalogNumber(dlg) > 0;
  bool ok = false;
  // Select needs a chosen catalog; Create needs a new title, a file name and a reachable
  // directory; Delete needs a chosen catalog with more than one catalog in existence; Change needs
  // a new title and a chosen catalog.
  switch (gMode) {
    case IDC_SELCAT_SELECT: ok = titleShown; break;
    case IDC_SELCAT_CREATE:
      ok = HasText(dlg, IDC_SELCAT_NEW_TITLE) && HasText(dlg, IDC_SELCAT_FILE_NAME) && directoryOk;
      break;
    case IDC_SELCAT_DELETE: ok = titleShown && CatalogCount > 1; break;
    case IDC_SELCAT_CHANGE: ok = HasText(dlg, IDC_SELCAT_NEW_TITLE) && titleShown; break;
  }
  // Id 1 is the OK button.
  EnableAppWindow(GetDialogItem(dlg, 1), ok);
}

void SetMode(WindowHandle dlg, int mode) {
  gMode = mode;
  CheckRadioButtonInRange(dlg, IDC_SELCAT_SELECT, IDC_SELCAT_CREATE, mode);
  // Each of the four buttons is also checked or cleared by its own id, whatever ids the range call
  // covers.
  for (int id : {IDC_SELCAT_SELECT, IDC_SELCAT_CHANGE, IDC_SELCAT_DELETE, IDC_SELCAT_CREATE})
    CheckDialogButton(dlg, id, id == mode ? 1 : 0);
  // The ids of the new-title, file-name, patterns and path edits and the directory list, each with
  // its label.
  const std::initializer_list<int> all = {159, 123, 154, 126, 1160, 124, 1155, 125, 147, 145};
  if (mode == IDC_SELCAT_SELECT || mode == IDC_SELCAT_DELETE) {
    Enable(dlg, {kCatalogComboId, 122}, true);
    Enable(dlg, all, false);
    SetFocusWindow(GetDialogItem(dlg, kCatalogComboId));
  } else if (mode == IDC_SELCAT_CREATE) {
    Enable(dlg, all, true);
    Enable(dlg, {kCatalogComboId, 122}, false);
    SetDialogItemText(dlg, IDC_SELCAT_PATTERNS, StringTableText(1));
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, "");
    SetDialogItemText(dlg, IDC_SELCAT_FILE_NAME, "");
    if (ListGetCount(GetDialogItem(dlg, IDC_SELCAT_DIR_LIST)) == 0) FillDirectoryList(dlg);
    SetFocusWindow(GetDialogItem(dlg, IDC_SELCAT_NEW_TITLE));
  } else {
    Enable(dlg, {159, 123, kCatalogComboId, 122, 147, 145}, true);
    Enable(dlg, {154, 126, 1160, 124, 1155, 125}, false);
    WindowHandle combo = GetDialogItem(dlg, kCatalogComboId);
    int sel = ListGetCurSel(combo);
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, sel >= 0 ? ListGetText(combo, sel) : "");
    SetFocusWindow(GetDialogItem(dlg, IDC_SELCAT_NEW_TITLE));
    EditSetSel(GetDialogItem(dlg, IDC_SELCAT_NEW_TITLE), 0, -1);
  }
  // OK is re-evaluated because the new mode needs different inputs.
  UpdateSelectCatalogOk(dlg);
}

// Beeps, reports and keeps the caret after the first comma of the patterns.
void RefuseComma(WindowHandle dlg) {
  Beep();
  ReportError("%s", RegistryMessage(RegistryResult::CommaInPatterns));
  std::string text = GetDialogItemText(dlg, IDC_SELCAT_PATTERNS);
  // For "*.JPG,*.TIF" the comma is at index 5, so the caret goes to 6.
  int after = static_cast<int>(text.find(',')) + 1;
  WindowHandle edit = GetDialogItem(dlg, IDC_SELCAT_PATTERNS);
  SetFocusWindow(edit);
  EditSetSel(edit, after, after);
}

// Handles a registry result; true when the dialog may close.
bool Handle(WindowHandle dlg, RegistryResult r, int focusOnEmpty) {
  switch (r) {
    case RegistryResult::Done: return true;
    case RegistryResult::CommaInPatterns: RefuseComma(dlg); return false;
    case RegistryResult::EmptyField:
      Beep();
      SetFocusWindow(GetDialogItem(dlg, focusOnEmpty));
      return false;
    case RegistryResult::TitleTaken: Beep(); [[fallthrough]];
    default: ReportError("%s", RegistryMessage(r)); return false;
  }
}

// Deleting removes the catalog's files: the user confirms, told which catalog and files.
bool ConfirmDelete(WindowHandle dlg, int number) {
  CatalogEntryFields f;
  // With one catalog or an unreadable entry no question is asked, so DeleteCatalog runs and its
  // refusal comes back through Handle.
  if (CatalogCount <= 1 || !ReadCatalogEntry(number, f)) return true;  // the registry refuses
  // The question names the catalog's title, its catalog file and the .CIX file of the same name;
  // only IDOK_RESULT lets the delete go ahead.
  return ErrMsgHelp(dlg, 400, MB_YES_NO | MB_ICON_QUESTION, HelpFilePath.c_str(), "Delete Catalog",
                    "Delete the catalog %s?\nIts files %s and %s are removed.", f.title.c_str(),
                    FileNamePart(f.path).c_str(), FileNamePart(ReplaceExtension(f.path, ".CIX")).c_str()) ==
         IDOK_RESULT;
}

// Every failing branch returns without closing, so the user can correct the input and press OK
// again.
void OnOk(WindowHandle dlg) {
  if (gMode == IDC_SELCAT_SELECT) {
    if (SelectCatalogFromCombo(dlg)) EndDialog(dlg, 1);
    return;
  }
  const std::string newTitle = GetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE);
  const std::string patterns = GetDialogItemText(dlg, IDC_SELCAT_PATTERNS);
  if (gMode == IDC_SELCAT_CHANGE) {
    int number = SelectedCatalogNumber(dlg);
    // No selection moves focus to the combo, and an empty new title moves it to the title edit.
    if (number <= 0 || newTitle.empty()) {
      Beep();
      SetFocusWindow(GetDialogItem(dlg, number <= 0 ? kCatalogComboId : IDC_SELCAT_NEW_TITLE));
      return;
    }
    if (Handle(dlg, RenameCatalog(number, newTitle, patterns), IDC_SELCAT_NEW_TITLE)) EndDialog(dlg, 1);
    return;
  }
  if (gMode == IDC_SELCAT_DELETE) {
    if (!ConfirmDelete(dlg, SelectedCatalogNumber(dlg))) return;
    // The selection is read again after the confirmation, and it is the same catalog the question
    // named.
    RegistryResult r = DeleteCatalog(SelectedCatalogNumber(dlg));
    if (Handle(dlg, r, kCatalogComboId)) {
      // The combo is refilled so that it no longer lists the deleted catalog before the dialog
      // closes.
      FillCatalogCombo(dlg);
      EndDialog(dlg, 1);
    }
    return;
  }
  // Create New Catalog.
  if (newTitle.empty()) {
    Beep();
    SetFocusWindow(GetDialogItem(dlg, IDC_SELCAT_NEW_TITLE));
    return;
  }
  // A taken title is refused before the patterns or the directory are looked at, so nothing on
  // disk is touched.
  if (TitleTaken(newTitle)) {
    Handle(dlg, RegistryResult::TitleTaken, IDC_SELCAT_NEW_TITLE);
    return;
  }
  if (patterns.find(',') != std::string::npos) {
    RefuseComma(dlg);
    return;
  }
  // The path text is cut to kMaxCatalogDirectory characters before its trailing slashes go; an
  // empty path keeps the current directory.
  std::string dir = WithoutTrailingSlash(GetDialogItemText(dlg, IDC_SELCAT_PATH).substr(0, kMaxCatalogDirectory));
  if (!dir.empty() && !ChangeDirectory(dir)) {
    Beep();
    SetFocusWindow(GetDialogItem(dlg, IDC_SELCAT_PATH));
    return;
  }
  // The new catalog file lies in the directory just changed into, with the name typed in the File
  // Name box.
  std::string path = NewCatalogPath(CurrentDirectory(), GetDialogItemText(dlg, IDC_SELCAT_FILE_NAME));
  // An existing file is overwritten only after Yes; No leaves the dialog open.
  if (FileExists(path) &&
      ErrMsgHelp(dlg, 5016, MB_YES_NO, HelpFilePath.c_str(), "Warning", "%s already exists, is it OK?",
                 path.c_str()) != IDOK_RESULT)
    return;
  // CreateCatalog sets number to the new catalog's number, which is then used to find it in the
  // combo.
  int number = 0;
  if (!Handle(dlg, CreateCatalog(newTitle, path, patterns, number), IDC_SELCAT_NEW_TITLE)) return;
  FillCatalogCombo(dlg);
  if (ErrMsgHelp(dlg, 5015, MB_YES_NO, HelpFilePath.c_str(), "New Catalog Created",
                 "Do you want %s to be your current catalog?", newTitle.c_str()) == IDOK_RESULT) {
    // The new catalog is selected by its item data; the dialog then switches to Select mode and
    // runs OnOk again, so SelectCatalogFromCombo makes it current and closes the dialog.
    WindowHandle combo = GetDialogItem(dlg, kCatalogComboId);
    for (int i = 0; i < ListGetCount(combo); ++i)
      if (SendWindowMessage(combo, LIST_GETITEMDATA, static_cast<WParam>(i), 0) == number) ListSetCurSel(combo, i);
    SetMode(dlg, IDC_SELCAT_SELECT);
    OnOk(dlg);
    return;
  }
  // When the user answers No, the catalog is created but the current catalog is left as it was.
  EndDialog(dlg, 1);
}

MsgResult SelectCatalogProc(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  if (msg == MSG_INITDIALOG) {
    // Caps the new title at 30 characters and the file name at 8.
    SendDialogItemMessage(dlg, IDC_SELCAT_NEW_TITLE, EDIT_LIMITTEXT, 30, 0);
    SendDialogItemMessage(dlg, IDC_SELCAT_FILE_NAME, EDIT_LIMITTEXT, 8, 0);
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, "");
    SetDialogItemText(dlg, IDC_SELCAT_FILE_NAME, "");
    // The folder, name and patterns of the current catalog are shown before the combo is filled
    // and the mode is set.
    ShowCatalogParts(dlg, CurrentCatalogNumber);
    FillCatalogCombo(dlg);
    SetMode(dlg, IDC_SELCAT_SELECT);
    return 0;
  }
  if (msg != MSG_COMMAND) return 0;
  const int id = static_cast<int>(wparam);
  const int code = CommandCode(lparam);
  switch (id) {
    case 1: OnOk(dlg); return 1;
    case 2: EndDialog(dlg, 0); return 1;
    case IDC_SELCAT_SELECT:
    case IDC_SELCAT_CHANGE:
    case IDC_SELCAT_DELETE:
    case IDC_SELCAT_CREATE: SetMode(dlg, id); return 1;
    // 3018 is the catalog combo; choosing a catalog shows its parts and re-checks OK.
    case 3018:
      if (code == NOTIFY_COMBO_SELCHANGE) {
        ShowCatalogParts(dlg, SelectedCatalogNumber(dlg));
        UpdateSelectCatalogOk(dlg);
      }
      return 1;
    case IDC_SELCAT_NEW_TITLE:
    case IDC_SELCAT_PATH:
    case IDC_SELCAT_FILE_NAME:
      // Each keystroke re-checks OK, and for the path box that means another directory change.
      if (code == NOTIFY_EDIT_CHANGE) UpdateSelectCatalogOk(dlg);
      return 1;
    case IDC_SELCAT_DIR_LIST: {
      WindowHandle list = GetDialogItem(dlg, IDC_SELCAT_DIR_LIST);
      int sel = ListGetCurSel(list);
      // A single click resolves the item's name against the current directory into the Path box,
      // for example "/img" and ".." give "/"; resolution errors are caught in ec and not reported.
      if (code == NOTIFY_LIST_SELCHANGE && sel >= 0) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::weakly_canonical(
            std::filesystem::path(CurrentDirectory()) / ListItemName(ListGetText(list, sel)), ec);
        SetDialogItemText(dlg, IDC_SELCAT_PATH, WithoutTrailingSlash(p.string()));
      } else if (code == NOTIFY_LIST_DBLCLK) {
        ChangeDirectory(WithoutTrailingSlash(GetDialogItemText(dlg, IDC_SELCAT_PATH)));
        FillDirectoryList(dlg);
        UpdateSelectCatalogOk(dlg);
      }
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Returns 1 after a completed action and 0 after Cancel.
int RunSelectCatalog(WindowHandle owner) { return RunDialogByName("OpenCatalog", owner, SelectCatalogProc); }
