// Which items of the main window's menu are enabled, greyed and checked, as a function of
// the program's state (applied on every WM_INITMENU).
#pragma once
#include <vector>

struct MenuState {
  bool imageLoaded = false;
  bool clipboardHasDib = false;      // CF_DIB or CF_BITMAP
  bool clipboardHasPalette = false;  // CF_PALETTE
  bool viewWindow = false;           // a View window exists
  bool techInfoLog = false;
  bool selection = false;            // Selection is not empty
  bool undoDib = false;
  bool deviceBitmap = false;
  bool paletteDevice = true;         // the display is palette-based
  bool savedPalette = false;
  int bitCount = 0;                  // of the current image
  bool slideView = false;            // a slide view is active
  bool gifFrameList = false;
  // Whether the part that does a command's work is there (its action or hook is set);
  // nullptr: every part is there.
  bool (*workAvailable)(int command) = nullptr;
};

struct MenuItemState {
  int id;
  bool enabled;  // a disabled item is also greyed
};

// The state of every item whose enabling depends on the program's state. A command whose
// work another part of the program does (not the shell itself: see CommandOfOtherPart) is
// also greyed while state.workAvailable says that part is missing, so no item does nothing.
std::vector<MenuItemState> MenuEnableStates(const MenuState& state);

// Whether another part of the program carries out the command (printing, editing, palettes,
// files, catalogs, slides, playback), rather than the shell's own dispatcher.
bool CommandOfOtherPart(int command);

// The items that carry check marks and whether each is checked now, from the options
// (DibToScreen, BackgroundMode, SolidBackground, DisplayWarnings, SingleStepPlay, ZoomToFit).
std::vector<MenuItemState> MenuCheckStates();

// The state of the program now (the clipboard, the View window, the display and the slide
// view are filled in by the window program).
MenuState CurrentMenuState();

// Top-level items are disabled while a View window exists.
inline bool TopLevelMenuEnabled(const MenuState& state) { return !state.viewWindow; }
