/*
 * Runs the shared file dialog "DlgOpenBox" for opening, saving and choosing a move target.
 * RunFileDialog keeps a FileDialogRun on its stack and points gRun at it for the dialog procedure,
 * restoring any outer run afterwards. It copies the name, flags and patterns back only when OK
 * ended the dialog. The procedure turns notifications into changes of the FileDialogState: typing
 * a name re-picks the save format in save mode, and list clicks fill the name box. OK goes through
 * FileDialogOk, which chooses between refilling the lists, beeping, asking about overwriting or
 * ending. Depth and format buttons have the id ID_FLAG_BASE plus their flag bit, so one id space
 * maps back to saveFlags.
 */
#include "shell/ui/file_dialog.h"

#include "catalog/catalog_registry.h"
#include "formats/format_contract.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "shell/change_directory.h"
#include "shell/file_lists.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/path_names.h"
#include "shell/save_formats.h"

namespace {

constexpr int ID_NAME = 101;
constexpr int ID_FILES = 102;
constexpr int ID_DIRS = 103;
constexpr int ID_PATH = 104;
constexpr int ID_FORMAT_PANEL = 106;
constexpr int ID_UNFOLDED_MARK = 107;
constexpr int ID_FOLDED_MARK = 108;
constexpr int ID_COPY_ONLY = 121;
constexpr int ID_FREE_SPACE = 133;
constexpr int ID_FLAG_BASE = 0xE000;   // + a SaveFlags bit of the low twelve
constexpr int ID_COMPRESS = 0xF000;
// The name box accepts at most this many characters, and RunFileDialog trims the incoming name to
// the same length.
constexpr int kNameLimit = 128;

// One running dialog: what the caller gave and what the dialog has chosen so far.
struct FileDialogRun {
  std::string caption;
  std::uint32_t flags = 0;
  std::string name;
  FileDialogState state;
  bool unfolded = false;
  // Stays false for Cancel, so RunFileDialog returns 0 whatever RunDialogByName gave.
  bool chosen = false;  // ended by OK with a name (not cancelled, not failed)
};
// Null outside a run; DLGFNOPEN then handles nothing.
FileDialogRun* gRun = nullptr;

const std::uint16_t kDepthBits[] = {SF_DEPTH_1, SF_DEPTH_4, SF_DEPTH_8, SF_DEPTH_24};

// mode is the high 16 bits of the caller's flags (see RunFileDialog).
bool IsSaveMode() { return gRun->state.mode & FD_SAVE; }
bool IsMoveMode() { return gRun->state.mode & FD_MOVE; }

void SetFreeSpaceLine(WindowHandle dialog) {
  SetDialogItemText(dialog, ID_FREE_SPACE, FreeSpaceLine(CurrentDirectory()));
}

// Lists the directory of a pattern list (making it current) and its matching files; returns
// the pattern part.
std::string FillFileLists(WindowHandle dialog, const std::string& list) {
  std::string directory, patterns;
  SplitPatternList(list, directory, patterns);
  // The directory is made current first, so listing "." and showing CurrentDirectory both refer to
  // it.
  ChangeDirectory(directory);
  WindowHandle dirs = GetDialogItem(dialog, ID_DIRS);
  SendWindowMessage(dirs, LIST_RESETCONTENT, 0, 0);
  for (const std::string& item : DirectoryListItems(".")) ListAddString(dirs, item);
  SetDialogItemText(dialog, ID_PATH, CurrentDirectory());
  WindowHandle files = GetDialogItem(dialog, ID_FILES);
  SendWindowMessage(files, LIST_RESETCONTENT, 0, 0);
  for (const std::string& name : MatchingFileNames(".", patterns)) ListAddString(files, name);
  return patterns;
}

// Radio buttons, Compress and the depths allowed, all from the flags.
void ShowFlags(WindowHandle dialog) {
  std::uint16_t flags = gRun->state.saveFlags;
  const SaveFormat* format = SaveFormatOfFlags(flags);
  // With no format bit set, every depth stays enabled.
  std::uint16_t notAllowed = format ? format->depthsNotAllowed : 0;
  for (std::uint16_t bit : kDepthBits) {
    CheckDialogButton(dialog, ID_FLAG_BASE + bit, (flags & bit) ? 1 : 0);
    EnableAppWindow(GetDialogItem(dialog, ID_FLAG_BASE + bit), !(notAllowed & bit));
  }
  // Format buttons are checked from their own bits; Compress is shown only for a format whose
  // compressShown is set.
  for (const SaveFormat& f : SaveFormats()) CheckDialogButton(dialog, ID_FLAG_BASE + f.bit, (flags & f.bit) ? 1 : 0);
  CheckDialogButton(dialog, ID_COMPRESS, (flags & SF_COMPRESS) ? 1 : 0);
  ShowAppWindow(GetDialogItem(dialog, ID_COMPRESS), format && format->compressShown ? SHOW_SHOW : SHOW_HIDE);
}

// The flags as the buttons show them.
std::uint16_t FlagsFromButtons(WindowHandle dialog) {
  // Only depth, format and Compress bits are read back; Finish replaces saveFlags with this value,
  // so any other bit is dropped.
  std::uint16_t flags = 0;
  for (std::uint16_t bit : kDepthBits) {
    if (IsDialogButtonChecked(dialog, ID_FLAG_BASE + bit)) flags |= bit;
  }
  for (const SaveFormat& f : SaveFormats()) {
    if (IsDialogButtonChecked(dialog, ID_FLAG_BASE + f.bit)) flags |= f.bit;
  }
  if (IsDialogButtonChecked(dialog, ID_COMPRESS)) flags |= SF_COMPRESS;
  return flags;
}

// Folds the dialog to the left edge of a marker.
void FoldTo(WindowHandle dialog, int marker) {
  Rect outer = GetWindowRect(dialog);
  Rect client = GetClientRect(dialog);
  int frame = outer.width() - client.width();
  int width = GetWindowRect(GetDialogItem(dialog, marker)).left + frame;
  // Keeps the dialog's position and height; only the width changes.
  MoveAppWindow(dialog, outer.left, outer.top, width, outer.height(), true);
}

void SelectAllOfName(WindowHandle dialog) {
  // The selection from 0 to -1 covers the whole text, so typing replaces the name.
  SendDialogItemMessage(dialog, ID_NAME, EDIT_SETSEL, 0, PackWords(0, -1));
}

void InitDialog(WindowHandle dialog) {
  FileDialogState& s = gRun->state;
  if (!gRun->caption.empty()) SetWindowTitle(dialog, gRun->caption);
  // The OK button's label is set by save, then open-text, then move mode; a later match wins.
  if (IsSaveMode()) SetDialogItemText(dialog, 1, "&Save");
  if (s.mode & FD_OPEN_TEXT) SetDialogItemText(dialog, 1, "&Open");
  if (IsMoveMode()) {
    SetDialogItemText(dialog, 1, "&Move");
    EnableAppWindow(GetDialogItem(dialog, ID_COPY_ONLY), true);
    CheckDialogButton(dialog, ID_COPY_ONLY, 0);
    // In move mode saveFlags carries only the Copy Only state, starting unchecked at 0.
    s.saveFlags = 0;
  }
  s.fileTitle = FileNamePart(gRun->name);
  SetFreeSpaceLine(dialog);
  if (s.mode & FD_NO_FORMAT) EnableAppWindow(GetDialogItem(dialog, ID_FORMAT_PANEL), false);
  FoldTo(dialog, ID_FOLDED_MARK);
  gRun->unfolded = false;
  SendDialogItemMessage(dialog, ID_NAME, EDIT_LIMITTEXT, kNameLimit, 0);
  s.patterns = FillFileLists(dialog, s.patterns);

  // Save with a name: the name box shows the file title, the format follows its extension, and the
  // file is selected in the list if present (-1 searches the whole list).
  if (IsSaveMode() && !gRun->name.empty()) {
    SetDialogItemText(dialog, ID_NAME, s.fileTitle);  // its change notice picks the format
    s.saveFlags = FormatFromExtension(s.fileTitle, s.saveFlags);
    SendDialogItemMessage(dialog, ID_FILES, LIST_SELECTSTRING, WParam(-1), LParam(s.fileTitle.c_str()));
  } else {
    // Otherwise the name box shows the pattern part, unless FD_EMPTY_NAME asks for it empty.
    SetDialogItemText(dialog, ID_NAME, (s.mode & FD_EMPTY_NAME) ? "" : s.patterns);
  }
  SelectAllOfName(dialog);
  // PCX starts with Compress on.
  if (!IsMoveMode() && (s.saveFlags & SF_PCX)) s.saveFlags |= SF_COMPRESS;
  if (!IsMoveMode()) ShowFlags(dialog);
  else ShowAppWindow(GetDialogItem(dialog, ID_COMPRESS), SHOW_HIDE);
}

void Finish(WindowHandle dialog, int result, const std::string& path) {
  gRun->name = path;
  gRun->chosen = true;
  // In move mode saveFlags keeps the Copy Only value set by its check box instead of the buttons.
  if (!IsMoveMode()) gRun->state.saveFlags = FlagsFromButtons(dialog);
  EndDialog(dialog, result);
}

void OkCommand(WindowHandle dialog) {
  // A greyed OK (empty name box) ignores both the button and list double-clicks.
  if (!IsWindowEnabledNow(GetDialogItem(dialog, 1))) return;
  FileDialogState& s = gRun->state;
  OkOutcome out = FileDialogOk(s, GetDialogItemText(dialog, ID_NAME));
  switch (out.action) {
    // Refill: the lists show the new directory or patterns, and the name box is reset instead of
    // ending.
    case OkAction::Refill:
      if (out.refreshFreeSpace) SetFreeSpaceLine(dialog);
      s.patterns = FillFileLists(dialog, out.listSpec);
      SetDialogItemText(dialog, ID_NAME, NameBoxAfterRefill(s));
      SelectAllOfName(dialog);
      return;
    case OkAction::Beep:
      Beep();
      return;
    case OkAction::AskOverwrite:
      // Cancel leaves the dialog open; only OK ends it, with result 1.
      if (ErrMsgHelp(dialog, 5010, MB_SHOW_CANCEL, HelpFilePath.c_str(), "Kavelund - Warning", "Overwrite existing file?") ==
          IDOK_RESULT)
        Finish(dialog, 1, out.path);
      return;
    case OkAction::End:
      Finish(dialog, out.result, out.path);
      return;
  }
}

void ListSelection(WindowHandle dialog, int list) {
  WindowHandle control = GetDialogItem(dialog, list);
  int index = ListGetCurSel(control);
  if (index < 0) return;
  std::string name = ListItemName(ListGetText(control, index));
  // A directory item loses its trailing '/', but a lone "/" stays whole.
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  SetDialogItemText(dialog, ID_NAME, name);  // its change notice runs the save-mode rules
}

void FormatChosen(WindowHandle dialog, const SaveFormat& format) {
  FileDialogState& s = gRun->state;
  // The pattern becomes "*" followed by the format's extension.
  s.patterns = std::string("*") + format.extension;
  s.saveFlags = ChooseFormat(format, s.saveFlags);
  if (IsSaveMode()) {
    std::string name = GetDialogItemText(dialog, ID_NAME);
    ApplyExtension(name, s.patterns, true);
    SetDialogItemText(dialog, ID_NAME, name);
  }
  ShowFlags(dialog);
}

void Command(WindowHandle dialog, int id, int code) {
  FileDialogState& s = gRun->state;
  switch (id) {
    case ID_NAME:
      if (code != NOTIFY_EDIT_CHANGE) return;
      {
        std::string text = GetDialogItemText(dialog, ID_NAME);
        // OK is enabled only while the name box holds text.
        EnableAppWindow(GetDialogItem(dialog, 1), !text.empty());
        if (IsSaveMode()) {
          s.saveFlags = FormatFromExtension(text, s.saveFlags);
          ShowFlags(dialog);
        }
      }
      return;
    case ID_FILES:
    case ID_DIRS:
      if (code == NOTIFY_LIST_SELCHANGE) ListSelection(dialog, id);
      if (code == NOTIFY_LIST_DBLCLK) {
        // A double-click selects the item, then acts as if OK were pressed.
        ListSelection(dialog, id);
        OkCommand(dialog);
      }
      return;
    case ID_FORMAT_PANEL:
      gRun->unfolded = !gRun->unfolded;
      FoldTo(dialog, gRun->unfolded ? ID_UNFOLDED_MARK : ID_FOLDED_MARK);
      return;
    case ID_COPY_ONLY:
      // The label switches between Copy and Move with the saved 1 or 0.
      s.saveFlags = IsDialogButtonChecked(dialog, ID_COPY_ONLY) ? 1 : 0;
      SetDialogItemText(dialog, 1, s.saveFlags ? "&Copy" : "&Move");
      return;
    case ID_COMPRESS:
      // Toggled in the state rather than read from the button, then all buttons are redrawn from
      // it.
      s.saveFlags ^= SF_COMPRESS;
      ShowFlags(dialog);
      return;
    case 1:
      OkCommand(dialog);
      return;
    case 2:
      // chosen stays false, so RunFileDialog returns 0.
      EndDialog(dialog, 0);
      return;
    default:
      break;
  }
  for (std::uint16_t bit : kDepthBits) {
    if (id == ID_FLAG_BASE + bit) {
      // Choosing a depth clears every other depth bit and sets this one, keeping exactly one
      // depth.
      s.saveFlags = std::uint16_t((s.saveFlags & ~SF_DEPTH_MASK) | bit);
      ShowFlags(dialog);
      return;
    }
  }
  for (const SaveFormat& f : SaveFormats()) {
    if (id == ID_FLAG_BASE + f.bit) {
      FormatChosen(dialog, f);
      return;
    }
  }
}

// The Open dialog's pattern list, kept from one use to the next while the catalog's list
// stays the same.
std::string& OpenPatterns() {
  static std::string catalogList, patterns;
  // Reset to the current image patterns when empty or when ImagePatterns has changed.
  // RunFileDialog writes the user's last open patterns back through the returned reference.
  if (patterns.empty() || catalogList != ImagePatterns()) patterns = catalogList = ImagePatterns();
  return patterns;
}

}  // namespace

MsgResult DLGFNOPEN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam) {
  if (!gRun) return 0;
  switch (message) {
    case MSG_INITDIALOG:
      InitDialog(dialog);
      return 1;
    case MSG_COMMAND:
      // CommandCode takes the notification code (such as NOTIFY_EDIT_CHANGE) from lparam.
      Command(dialog, int(wparam), CommandCode(lparam));
      return 1;
    default:
      return 0;
  }
}

int RunFileDialog(WindowHandle owner, const std::string& caption, std::uint32_t flags,
                  std::string& patterns, std::string& fileName, std::uint16_t* saveFlags) {
  FileDialogRun run;
  run.caption = caption;
  run.flags = flags;
  run.name = fileName.substr(0, kNameLimit);
  // The high 16 bits of flags become the FD_ mode bits tested by IsSaveMode and IsMoveMode.
  run.state.mode = flags >> 16;
  run.state.patterns = patterns;
  run.state.saveFlags = saveFlags ? *saveFlags : 0;
  // The outer run is restored afterwards, so a dialog opened from inside another leaves the first
  // one's gRun intact.
  FileDialogRun* outer = gRun;
  gRun = &run;
  int result = RunDialogByName("DlgOpenBox", owner, DLGFNOPEN);
  gRun = outer;
  if (!run.chosen) return 0;  // cancelled, or the dialog could not be shown
  fileName = run.name;
  if (saveFlags) *saveFlags = run.state.saveFlags;
  // Only open-style runs hand back the patterns; save and move leave the caller's patterns
  // unchanged.
  if (!(run.state.mode & (FD_SAVE | FD_MOVE))) patterns = run.state.patterns;
  return result;
}

// With no ExtensionList, string-table entry 1 supplies the patterns.
std::string ImagePatterns() { return ExtensionList.empty() ? StringTableText(1) : ExtensionList; }

int ChooseImageToOpen(WindowHandle window) {
  // On OK, CurrentFileName receives the chosen name, and a result above 0 tells the caller to show
  // it.
  return RunFileDialog(window, "Select an Image to Display", FD_FLAGS_OPEN, OpenPatterns(), CurrentFileName, nullptr);
}
