// The file dialog "DlgOpenBox" in its three uses: open an image, save the image (with the
// format panel), and choose the target of a move or copy.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"
#include "platform/ui/window_messages.h"
#include "shell/file_dialog_logic.h"

// Runs the dialog modally. flags: mode bits (FD_*) in the high word, the open mode in the
// low word (FD_FLAGS_OPEN / FD_FLAGS_SAVE / FD_FLAGS_MOVE). patterns: the pattern list,
// optionally led by a directory; it receives the final list except in save and move modes.
// fileName: the caller's name in, the chosen full path out. saveFlags (may be nullptr: 0):
// SaveFlags in and out; in move mode 1 for "Copy Only", else 0.
// Returns 0 when cancelled; otherwise 1 for an existing file (accepted for overwriting in
// save and move modes) or -1 for a new one.
int RunFileDialog(WindowHandle owner, const std::string& caption, std::uint32_t flags,
                  std::string& patterns, std::string& fileName, std::uint16_t* saveFlags);

// The dialog procedure.
MsgResult DLGFNOPEN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);

// The Open command's dialog: "Select an Image to Display"; > 0 when CurrentFileName now
// names the image to load. It lists the current catalog's patterns; a list typed in the
// dialog is kept for the next Open until another catalog (or list) becomes current.
int ChooseImageToOpen(WindowHandle window);

// The pattern list Open and Save start from: the current catalog's ExtensionList, or the
// built-in list (string 1) when the catalog has none.
std::string ImagePatterns();
