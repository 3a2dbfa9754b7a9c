/*
 * Carries out the Move/Copy and Delete commands on image files. MoveCopyFile asks for a target
 * with the file dialog in move mode and hands the work to MoveCopyTo. When the file was renamed or
 * moved, it rewrites the caller's path and keeps CurrentFileName and the title in step.
 * DeleteCurrentFile confirms, then sends the file to the trash where its volume has one or deletes
 * it, and clears the image. MoveCopyPathParam and MoveCopyCommand share gGivenPath, so a command's
 * lparam is read as a path only when it equals the buffer noted last.
 */
#include "shell/ui/file_commands.h"

#include <filesystem>

#include "catalog/volumes.h"
#include "imaging/display_layout.h"
#include "imaging/packed_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/trash.h"
#include "platform/ui/cursors.h"
#include "platform/ui/window.h"
#include "shell/catalog_locations.h"
#include "shell/file_dialog_logic.h"
#include "shell/delete_question.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/move_copy_file.h"
#include "shell/ui/file_dialog.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kHelpConfirmDelete = 5011;
// Set by MoveCopyPathParam and cleared by each MoveCopyCommand.
std::string* gGivenPath = nullptr;  // noted by MoveCopyPathParam

// The title changes only while an image is loaded and its header can be read.
void ShowNewTitle(WindowHandle owner) {
  BitmapInfoHeader h;
  if (ImageLoaded && DibInfo(CurrentHeader, &h))
    SetWindowTitle(owner, ImageWindowTitle(CurrentFileName, h, FormatName, CoverShown != 0));
}

}  // namespace

void MoveCopyFile(WindowHandle owner, std::string& path) {
  if (!CanMoveCopySource(path)) return;
  // Full paths now: the dialog changes the current directory.
  std::string source = FileFullName(path);
  // The image on screen follows its file, whoever sent the command.
  const bool onScreen =
      &path == &CurrentFileName || (!CurrentFileName.empty() && FileFullName(CurrentFileName) == source);
  // patterns and target both start as the file's own name, so the dialog lists it and proposes it
  // as the target.
  const std::string name = fs::path(source).filename().string();
  std::string patterns = name, target = name;
  // Receives the Copy Only state: the dialog in move mode keeps 1 when it is checked, 0 otherwise.
  std::uint16_t copyOnly = 0;
  int result = RunFileDialog(owner, "Select Target Directory", FD_FLAGS_MOVE, patterns, target, &copyOnly);
  // 0 means Cancel, or a dialog that could not be shown.
  if (result == 0) return;
  // Repaints what the closed dialog covered before the move, which runs under a wait cursor.
  InvalidateWindowRect(owner, nullptr, true);
  UpdateWindow(owner);
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  MoveCopyOutcome outcome = MoveCopyTo(owner, source, MoveCopyChoice{target, result, copyOnly == 1});
  SetAppCursor(previous);
  // Copies and failures leave path and the title as they were.
  if (outcome != MoveCopyOutcome::Renamed && outcome != MoveCopyOutcome::Moved) return;
  path = source;
  if (onScreen) {
    CurrentFileName = source;
    ShowNewTitle(owner);
  }
}

void DeleteCurrentFile(WindowHandle owner) {
  const std::string path = FileFullName(CurrentFileName);
  {
    // A file that cannot be opened for reading is left alone without a message. The scope closes
    // it before the question and the deletion.
    ScopedFile file(FileOpenRead(path));
    if (!file.ok()) return;
  }
  // Where the volume has a trash directory, the question says the file goes there; otherwise it
  // says the file is removed for good.
  const bool toTrash = !TrashDirectoryFor(path).empty();
  if (ErrMsgHelp(owner, kHelpConfirmDelete, MB_SHOW_CANCEL, HelpFilePath.c_str(), "Confirm Delete", "%s",
                 DeleteQuestion(path, toTrash).c_str()) == IDCANCEL_RESULT)
    return;
  if (toTrash ? !MoveFileToTrash(path) : !FileDelete(path)) {
    ReportError(toTrash ? "Cannot move %s to the trash" : "Cannot delete %s", path.c_str());
    return;
  }
  // path is a local copy, so clearing the image and CurrentFileName does not affect the
  // FollowDelete arguments built from it.
  ClearImage();
  FollowDelete(fs::path(path).filename().string(), LocationOf(fs::path(path).parent_path().string()));
  SetWindowTitle(owner, "Kavelund");
  InvalidateWindowRect(owner, nullptr, true);
  CurrentFileName.clear();
}

LParam MoveCopyPathParam(std::string& path) {
  // The pointer value itself is the lparam, so the command can compare it with the noted one.
  gGivenPath = &path;
  return reinterpret_cast<LParam>(&path);
}

int MoveCopyCommand(WindowHandle window, LParam lparam) {
  // Any other lparam, including 0 or an accelerator's code, means CurrentFileName and is never
  // dereferenced.
  const bool given = lparam != 0 && lparam == reinterpret_cast<LParam>(gGivenPath);
  std::string* path = given ? gGivenPath : &CurrentFileName;
  // Cleared so each noted buffer serves at most one command.
  gGivenPath = nullptr;
  MoveCopyFile(window, *path);
  return 1;
}

int DeleteCommand(WindowHandle window, LParam) {
  DeleteCurrentFile(window);
  return 1;
}
