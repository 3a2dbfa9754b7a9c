// Command numbers of the main window's menu "Kavelund", its accelerators and the View
// window's menu. A command arrives as WM_COMMAND with this number and goes to DispatchCommand.
#pragma once

constexpr int CMD_CANCEL_SELECTION = 2;  // Escape
constexpr int CMD_SELECT_PRINTER = 131;
constexpr int CMD_OPEN = 1002;
constexpr int CMD_EXIT = 1003;
constexpr int CMD_ABOUT = 1004;
constexpr int CMD_DIB_TO_SCREEN = 1005;
constexpr int CMD_PRINT = 1010;
constexpr int CMD_COPY = 1012;
constexpr int CMD_SAVE = 1015;
constexpr int CMD_TRANSPARENT = 1016;
constexpr int CMD_MOVE_COPY = 1017;
constexpr int CMD_DELETE = 1018;
constexpr int CMD_PASTE_PALETTE = 1022;
constexpr int CMD_REBUILD_INDEX = 1023;
constexpr int CMD_CROP = 1024;
constexpr int CMD_SELECT_CATALOG = 1025;
constexpr int CMD_BUILD_CATALOG = 1026;
constexpr int CMD_SLIDE_VIEW = 1027;
constexpr int CMD_NORMAL_VIEW = 1028;
constexpr int CMD_CLEAR = 1030;
constexpr int CMD_EXPAND_IMAGE = 1031;
constexpr int CMD_CUT = 1032;
constexpr int CMD_PASTE = 1033;
constexpr int CMD_BACKGROUND_COLOR = 1034;
constexpr int CMD_HELP_INDEX = 1035;
constexpr int CMD_HELP_KEYBOARD = 1036;
constexpr int CMD_USING_HELP = 1037;
constexpr int CMD_DISPLAY_MAIN = 1038;  // View window only
constexpr int CMD_UNDO = 1039;
constexpr int CMD_DISPLAY_WARNINGS = 1040;
constexpr int CMD_SOLID_BACKGROUND = 1041;
constexpr int CMD_GRAY_PALETTE = 1042;
constexpr int CMD_TECH_INFO = 1043;
constexpr int CMD_RESIZE_IMAGE = 1044;
constexpr int CMD_DEFAULT_OPTIONS = 1045;
constexpr int CMD_PLAY_IMAGE = 1052;
constexpr int CMD_SINGLE_STEP_PLAY = 1053;
constexpr int CMD_SET_PLAY_RATE = 1054;
constexpr int CMD_CHANGE_PALETTE = 2000;
constexpr int CMD_RESTORE_PALETTE = 2001;
constexpr int CMD_CATALOG_IMAGE = 3000;
constexpr int CMD_BROWSE_CATALOG = 3010;

// The desktop's usual viewer commands: full screen, the next and previous image of the
// current image's folder, and the recently opened files (CMD_RECENT_FILE + 0..3).
constexpr int CMD_FULL_SCREEN = 1060;
constexpr int CMD_NEXT_IMAGE = 1061;
constexpr int CMD_PREVIOUS_IMAGE = 1062;
// Zoom of the main window: one step in or out, the image's own size, and Fit to Window (a
// checked mode that shrinks large images to the window).
constexpr int CMD_ZOOM_IN = 1063;
constexpr int CMD_ZOOM_OUT = 1064;
constexpr int CMD_ACTUAL_SIZE = 1065;
constexpr int CMD_FIT_TO_WINDOW = 1066;
constexpr int CMD_RECENT_FILE = 1070;
constexpr int kRecentFileCount = 4;

// Command of the Shift+F1 accelerator: enters context-help mode.
constexpr int CMD_CONTEXT_HELP_MODE = 1098;
