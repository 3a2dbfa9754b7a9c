/*
 * Decides what the file dialog's OK does. An existing file ends the dialog or asks to overwrite
 * it. A directory name changes the current directory and refills the lists, and a wildcard pattern
 * refills them. A new plain name first gets the chosen format's extension, then goes through the
 * must-exist and overwrite checks.
 */
#include "shell/file_dialog_logic.h"

#include "platform/core/file_io.h"
#include "shell/change_directory.h"
#include "shell/file_lists.h"
#include "shell/save_formats.h"

OkOutcome FileDialogOk(FileDialogState& state, const std::string& typed) {
  OkOutcome out;
  std::string name = typed.substr(0, 128);
  std::string here = CurrentDirectory();
  bool exists = !name.empty() && FileExists(PathInDirectory(here, name));
  if (!exists) {
    std::string dir = name;
    // A trailing slash is stripped only from names longer than three characters: "pics/" becomes
    // "pics", but "/" or "ab/" are passed on as typed.
    if (dir.size() > 3 && dir.back() == '/') dir.pop_back();
    bool changed = !dir.empty() && dir != "." && ChangeDirectory(dir) == 1;
    if (changed || name.find_first_of("*?") != std::string::npos) {
      out.action = OkAction::Refill;
      out.listSpec = changed ? state.patterns : name;
      out.refreshFreeSpace = changed && (state.mode & (FD_SAVE | FD_MOVE));
      return out;
    }
    // A new plain name: it gets the extension of the chosen format.
    state.patterns = "*" + NewNameExtension(name, state.saveFlags);
    ApplyExtension(name, state.patterns, false);
    here = CurrentDirectory();
  }
  std::string path = PathInDirectory(here, name);
  bool found = FileExists(path);
  // -1 marks a name that does not exist yet; with FD_MUST_EXIST it turns into a beep below.
  out.result = found ? 1 : -1;
  out.path = found ? FileFullName(path) : path;
  if ((state.mode & FD_ASK_OVERWRITE) && found) {
    out.action = OkAction::AskOverwrite;
    return out;
  }
  if ((state.mode & FD_MUST_EXIST) && out.result <= 0) {
    out.action = OkAction::Beep;
    return out;
  }
  out.action = OkAction::End;
  return out;
}

std::string NameBoxAfterRefill(const FileDialogState& state) {
  return (state.mode & FD_EMPTY_NAME) ? state.fileTitle : state.patterns;
}
