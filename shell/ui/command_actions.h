// The work that DispatchCommand hands to other parts of the program.
//
// DispatchCommand (shell/ui/main_window.h) carries out the commands of the shell itself and
// refuses the commands that need an image while none is loaded. Everything else it does
// through the entries below, which the part that does the work sets once at start-up, in
// RegisterProgramParts (command_actions.cpp: one line per entry). An entry left unset makes
// its command do nothing (the command is still enabled or greyed by the menu rules).
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/ui/window_messages.h"

// A command's action: window is the main window or the View window; lparam as the command
// came (Move/Copy may carry a path). Returns what DispatchCommand returns (1 = handled).
using CommandAction = int (*)(WindowHandle window, LParam lparam);

// Sets or replaces the action of a command id (nullptr removes it).
void SetCommandAction(int command, CommandAction action);
CommandAction FindCommandAction(int command);

// Steps of the shell's own commands that other parts provide.
struct ShellHooks {
  // Loads CurrentFileName into the window (the load pipeline); 1 on success.
  int (*loadImageFile)(WindowHandle window) = nullptr;
  // Runs the Open dialog; > 0 when CurrentFileName now names the file to show.
  int (*chooseImageToOpen)(WindowHandle window) = nullptr;
  // Runs the Browse Catalog dialog; > 0 when CurrentFileName names an image to show.
  int (*runBrowse)(WindowHandle window) = nullptr;
  // The slide view: whether one is active, closing it, opening it (from the first entry when
  // fromFirst), and a size change of the main window while it is active.
  bool (*slideViewActive)() = nullptr;
  void (*closeSlides)() = nullptr;
  void (*openSlides)(WindowHandle window, bool fromFirst) = nullptr;
  void (*slideViewResized)(WindowHandle window) = nullptr;
  // The main window's vertical scroll bar while the slide view is active (SCROLL_ code and
  // thumb position).
  void (*slideViewScroll)(WindowHandle window, int code, int thumbPosition) = nullptr;
  // The clipboard holds a picture (a DIB or a bitmap) / a palette.
  bool (*clipboardHasDib)() = nullptr;
  bool (*clipboardHasPalette)() = nullptr;
  // A pending paste is placed with its top-left at the click (image coordinates).
  void (*pasteClipboardDib)(WindowHandle window, Point imagePoint) = nullptr;
  // The window is going away with the image: clipboard formats announced but not yet
  // rendered are rendered now, while the image they show still exists.
  void (*renderClipboardBeforeExit)() = nullptr;
  // The right button went down at a client point (stretch rectangle).
  void (*rightButtonDown)(WindowHandle window, Point clientPoint) = nullptr;
  // GIF playback input: MSG_LBUTTONUP, MSG_CHAR or MSG_TIMER arrived for a window showing
  // the image; the playback decides whether it advances.
  void (*gifPlaybackInput)(WindowHandle window, std::uint32_t message, WParam wparam) = nullptr;
  // The default printer may have changed (window creation, MSG_SETTINGCHANGE): sets the
  // Print item from the printer's abilities.
  void (*printerChanged)(WindowHandle window) = nullptr;
};
extern ShellHooks Hooks;

// Fills the command table and the hooks, and registers the window classes of other parts
// ("Slides", "View"), from the parts that exist. Called once at start-up, after the class
// "Kavelund" is registered, and by tests that need the real actions, so every line must be
// safe to run more than once (register a class only when IsWindowClassRegistered says no).
void RegisterProgramParts();
