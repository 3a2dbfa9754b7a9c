// The main window's Move/Copy and Delete commands (shell/move_copy_file.h does the work).
#pragma once
#include <string>

#include "platform/core/handles.h"
#include "platform/ui/window_messages.h"

// Asks for the target of path ("Select Target Directory", with "Copy Only"), then moves or
// copies the file with the catalog in step under a wait cursor. After a move, path names the
// file at its new place; when it was the image on screen, CurrentFileName and the window
// title follow, whoever sent the command.
void MoveCopyFile(WindowHandle owner, std::string& path);

// Asks "Confirm Delete" for CurrentFileName, saying whether the file goes to the trash or,
// on a volume without one, is removed for good; then deletes it, clears the image and
// forgets the file's location in its record.
void DeleteCurrentFile(WindowHandle owner);

// The Move/Copy command's lparam: 0 for CurrentFileName, or the caller's path as a text (the
// c_str() of its buffer). Senders make it with this call, which also notes the buffer: the
// command takes an lparam as a path only when it is the text of the buffer noted last, so any
// other value (an accelerator's notification code) means CurrentFileName and is never
// followed as a pointer. After a move the noted buffer names the file at its new place.
LParam MoveCopyPathParam(std::string& path);

// The command actions (CMD_MOVE_COPY, CMD_DELETE).
int MoveCopyCommand(WindowHandle window, LParam lparam);
int DeleteCommand(WindowHandle window, LParam lparam);
