/*
 * Starts the window program. KavelundMain initializes the application and installs the message
 * dialogs, then PrepareStartup registers the window class and program parts, checks the control
 * classes, reads the command line and start-up settings, fixes relative image paths and changes
 * directory. After that the main window is created at half the screen size and the message loop
 * runs with the accelerators. Any failing step returns 0 before the loop starts. MSG_CREATE later
 * reads CurrentFileName and CatalogNotFound, which PrepareStartup sets.
 */
#include "shell/ui/startup.h"

#include "catalog/catalog_registry.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "resources/main_menu.h"
#include "shell/change_directory.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/save_query.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/window_state.h"

// Kept for the rest of the run after PrepareStartup fills it.
StartupSettings StartupResult;

namespace {
void PostCommand(WindowHandle window, int command) {
  PostWindowMessage(window, MSG_COMMAND, WParam(command), 0);
}
}  // namespace

bool RegisterKavelundClasses() {
  // Set on every call, including when the class is already registered.
  PostCommandToWindow = PostCommand;
  // An existing class is not registered again, but RegisterProgramParts still runs on every call.
  if (!IsWindowClassRegistered("Kavelund")) {
    WindowClass wc;
    wc.name = "Kavelund";
    wc.procedure = WNDPROC;
    wc.style = CLASS_DBLCLKS;
    wc.iconName = "SHOWICON";
    wc.cursor = CURSOR_ARROW;
    wc.background = RgbColor(128, 128, 128);
    wc.menu = kKavelundMenu;
    if (!RegisterWindowClass(wc)) return false;
  }
  RegisterProgramParts();
  return true;
}

bool PrepareStartup(const std::vector<std::string>& args) {
  ProtectedMode = 1;
  Selection = Rect{};
  StretchRect = Rect{};
  if (!RegisterKavelundClasses()) return false;

  // Captured before either ChangeDirectory call below moves the working directory.
  const std::string startupDirectory = CurrentDirectory();
  HelpFilePath = BuildHelpPath(ModuleFileName());
  HelpCursor = LoadCursorResource("HelpCursor");

  // The "meter" and "spin" control classes stand for the two control libraries: without
  // them the program ends silently.
  if (!ControlClassRegistered("meter") || !ControlClassRegistered("spin")) return false;

  CommandLineArgs cl = ParseCommandLine(args);
  CurrentFileName = cl.imageFile;
  CommandLineCatalogTitle = cl.catalogTitle;

  StartupResult = ReadStartupSettings(cl.catalogTitle, startupDirectory);
  ApplyStartupCatalog(StartupResult);
  CatalogNotFound = StartupResult.catalogNotFound;
  DisplayWarnings = StartupResult.displayWarnings;
  // A relative image name keeps meaning the file in the start-up directory after the
  // directory changes below.
  if (!CurrentFileName.empty() && CurrentFileName[0] != '/')
    CurrentFileName = startupDirectory + "/" + CurrentFileName;
  // The catalog directory is entered first and the default directory second, so the default
  // directory wins when both are set.
  if (!StartupResult.catalogDirectory.empty()) ChangeDirectory(StartupResult.catalogDirectory);
  if (!StartupResult.defaultDirectory.empty()) ChangeDirectory(StartupResult.defaultDirectory);

  BackgroundBrush =
      CreateSolidBrush(SolidBackground ? PaletteRgb(0, 255, 0) : RgbColor(0, 255, 0));
  return true;
}

WindowHandle CreateMainWindow(int showCommand) {
  Rect screen = ScreenRect();
  WindowHandle w = CreateAppWindow("Kavelund", "Kavelund", WSTYLE_OVERLAPPED, USE_DEFAULT,
                                   USE_DEFAULT, screen.width() / 2, screen.height() / 2, 0, 0, 0);
  if (!w) return 0;
  MainWindow = w;
  ShowAppWindow(w, showCommand);
  return w;
}

int KavelundMain(int argc, char** argv) {
  if (!AppInit(argc, argv)) return 0;
  InstallMessageDialogs();
  // argv[0] is skipped when present, so args holds only the user's arguments.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!PrepareStartup(args)) return 0;
  AccelHandle accelerators = LoadAcceleratorTable(MainAccelerators());
  SetAppCursor(0);
  if (!CreateMainWindow(SHOW_NORMAL)) return 0;
  int code = RunMessageLoop(MainWindow, accelerators);
  DeleteAcceleratorTable(accelerators);
  return code;
}
