// The decisions of the file dialog that need no display: what OK does with the name typed
// or chosen. The dialog (shell/ui/file_dialog.cpp) carries them out on its controls.
#pragma once
#include <cstdint>
#include <string>

// Mode flags of RunFileDialog (the high word of its flags argument).
constexpr std::uint32_t FD_MUST_EXIST = 0x0001;     // OK on a name that cannot be found beeps
constexpr std::uint32_t FD_EMPTY_NAME = 0x0002;     // name box starts empty; file title after a cd
constexpr std::uint32_t FD_SAVE = 0x0004;           // save mode
constexpr std::uint32_t FD_OPEN_TEXT = 0x0008;      // OK reads "&Open"
constexpr std::uint32_t FD_NO_FORMAT = 0x0010;      // "&Format>>" disabled
constexpr std::uint32_t FD_MOVE = 0x0020;           // move mode
constexpr std::uint32_t FD_ASK_OVERWRITE = 0x0040;  // ask before an existing file is chosen

// The three uses: flags arguments of RunFileDialog (mode in the high word, open mode low).
constexpr std::uint32_t FD_FLAGS_OPEN = 0x114000;
constexpr std::uint32_t FD_FLAGS_SAVE = 0x464000;
constexpr std::uint32_t FD_FLAGS_MOVE = 0x704000;

struct FileDialogState {
  std::uint32_t mode = 0;      // FD_* bits
  std::string patterns;        // the pattern list ("*.BMP; *.GIF")
  std::string fileTitle;       // file part of the caller's name
  std::uint16_t saveFlags = 0;
};

enum class OkAction {
  Refill,          // list `listSpec` (FillFileLists), keep its pattern part, show nameBox; stay
  Beep,            // the file must exist and does not: beep and stay
  AskOverwrite,    // ask "Overwrite existing file?"; OK ends with result 1 and `path`
  End,             // end the dialog with `result` and `path`
};

struct OkOutcome {
  OkAction action = OkAction::End;
  int result = 0;                 // 1: an existing file; -1: a new one
  std::string path;               // the chosen file, full path
  std::string listSpec;           // Refill: the pattern list to list
  bool refreshFreeSpace = false;  // Refill: the directory changed in save or move mode
};

// OK with the name box's text (at most 128 characters are taken). May change the current
// directory (a directory name was typed). Updates state.patterns for a new plain name.
OkOutcome FileDialogOk(FileDialogState& state, const std::string& typed);

// What the name box shows after a Refill: the pattern list, or the file title with
// FD_EMPTY_NAME.
std::string NameBoxAfterRefill(const FileDialogState& state);
