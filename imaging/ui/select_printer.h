// Select Printer: the PRINTSETUP dialog listing the installed printers as "NAME on PORT"
// (at most 32, sorted, the default printer selected), with "&Setup..." for the selected
// printer's own page setup. OK stores the choice in [windows] device= and tells the main
// window that the settings changed.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/window_messages.h"

// The names of the listed printers in the order of the dialog's sorted list.
extern std::vector<std::string> PrinterNames;

// Runs the dialog over `window`; 1 after OK, 0 after Cancel.
int RunPrinterSetup(WindowHandle window);
MsgResult DLGFNSELECTPRINTER(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);

int SelectPrinterCommand(WindowHandle window, LParam lparam);
