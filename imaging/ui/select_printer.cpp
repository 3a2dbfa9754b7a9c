/*
 * Runs the printer-selection dialog. On open it fills a sorted list box with the known printers,
 * keeps PrinterNames in the same order as the list, and selects the current printer. OK maps the
 * selected row back to a name, looks up that printer's driver and port, stores device= and
 * notifies the main window. Setup runs the selected printer's own setup, and a double-click is
 * routed through OK.
 */
#include "imaging/ui/select_printer.h"

#include <algorithm>

#include "imaging/printer_devices.h"
#include "imaging/ui/print_image.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printer.h"
#include "shell/ui/window_state.h"

std::vector<std::string> PrinterNames;

namespace {
constexpr int kPrinterList = 127;
constexpr int kSetupButton = 130;

// The [devices] entry of the selected printer; false when nothing is selected.
bool SelectedPrinter(WindowHandle dlg, PrinterDevice* out) {
  // The list index doubles as the PrinterNames index, which holds only while FillPrinterList kept
  // both in the same order. A selection whose [devices] entry does not parse counts as no
  // selection.
  int sel = ListGetCurSel(GetDialogItem(dlg, kPrinterList));
  if (sel < 0 || sel >= int(PrinterNames.size())) return false;
  std::optional<DriverPort> dp =
      ParseDriverAndPort(ProfileGetString(kDevicesSection, PrinterNames[sel], ""));
  if (!dp) return false;
  *out = PrinterDevice{PrinterNames[sel], dp->driver, dp->port};
  return true;
}

void FillPrinterList(WindowHandle dlg) {
  WindowHandle list = GetDialogItem(dlg, kPrinterList);
  SendWindowMessage(list, LIST_RESETCONTENT, 0, 0);
  PrinterNames.clear();
  std::vector<SystemQueue> queues = SyncPrinterDevices();
  for (const PrinterDevice& p : ListedPrinters()) {
    int at = ListAddString(list, PrinterListLabel(p.name, p.port));
    if (at < 0) continue;
    // The sorted list reports where each label landed, so the name is inserted at that same index.
    // The clamp keeps the insert in range if the list reports an index past the names held, and a
    // failed add leaves no name behind.
    PrinterNames.insert(PrinterNames.begin() + std::min<std::size_t>(at, PrinterNames.size()), p.name);
  }
  // The current printer: device=, or the printer used without one.
  std::string setting = ProfileGetString(kWindowsSection, kDeviceKey, "");
  // The name is the part before the first comma, or the whole value when there is none.
  std::string current = setting.substr(0, setting.find(','));
  if (setting.empty()) {
    PrinterChoice choice = ChoosePrinter("", queues);
    if (choice.device) current = choice.device->name;
  }
  // A current printer that is not listed leaves the list with no selection.
  auto it = std::find(PrinterNames.begin(), PrinterNames.end(), current);
  if (it != PrinterNames.end()) ListSetCurSel(list, int(it - PrinterNames.begin()));
}
}  // namespace

MsgResult DLGFNSELECTPRINTER(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  switch (msg) {
    case MSG_INITDIALOG:
      FillPrinterList(dlg);
      return 1;
    case MSG_COMMAND: {
      PrinterDevice p;
      if (wparam == ID_OK) {
        // With no usable selection, OK ends the dialog like Cancel and writes nothing.
        if (!SelectedPrinter(dlg, &p)) {
          EndDialog(dlg, 0);
          return 1;
        }
        ProfileWriteString(kWindowsSection, kDeviceKey, DeviceSettingText(p));
        if (MainWindow) PostWindowMessage(MainWindow, MSG_SETTINGCHANGE, 0, 0);
        EndDialog(dlg, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dlg, 0);
        return 1;
      }
      if (wparam == kSetupButton) {
        if (SelectedPrinter(dlg, &p)) RunPrinterDeviceSetup(dlg, p.driver, p.name, p.port);
        return 1;
      }
      if (wparam == kPrinterList && CommandCode(lparam) == NOTIFY_LIST_DBLCLK) {
        PostWindowMessage(dlg, MSG_COMMAND, ID_OK, 0);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

int RunPrinterSetup(WindowHandle window) {
  // Any result other than 1, including a failed dialog, is reported as 0.
  return RunDialogByName("PRINTSETUP", window, DLGFNSELECTPRINTER) == 1 ? 1 : 0;
}

int SelectPrinterCommand(WindowHandle window, LParam) {
  RunPrinterSetup(window);
  return 1;
}
