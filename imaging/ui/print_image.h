// Printing the current image, or the selected part of it, on the default printer, with the
// Cancel Printing box that keeps the program responsive while the page is drawn and sent.
//
// The default printer is [windows] device= ("NAME,DRIVER,PORT"), or the system's default
// print queue when there is no such entry (imaging/printer_devices.h). The picture goes
// half an inch from the left and one inch from the top of the printable area, across its
// width less one inch, aspect kept (imaging/print_layout.h); its rows are drawn in bands,
// from CurrentDib or straight from the image file, so no second full-size copy is made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/print_layout.h"
#include "imaging/printer_devices.h"
#include "platform/ui/printer.h"
#include "platform/ui/window_messages.h"

extern int PrintCancelled;          // the user pressed Cancel in the Cancel Printing box
extern int PrintStartFailed;        // the document could not be started
extern WindowHandle PrintCancelBox; // the Cancel Printing box, 0 when there is none

// A context for the default printer, 0 when there is none. A device= entry naming a queue the system
// no longer has is reported (once per name) and gives 0. *device, when given, receives the
// printer's name, driver and port.
PrinterDc GetPrinterDC(PrinterDevice* device = nullptr);

// The Print command: prints the image, or the selection when there is one. For the PDF
// device it first asks for the output file's name. Returns 1.
int PrintImage(WindowHandle window);

// Opens the Cancel Printing box owned by `owner` (captioned with the title), disables the
// owner, and starts the document (outputFile: the PDF device's file). Returns 1 when the box
// exists (PrintStartFailed tells whether the document started), 0 when it could not be made.
int StartPrintJob(PrinterDc dc, WindowHandle owner, const std::string& title,
                  const std::string& outputFile);
// Ends the document unless it failed to start, drops it when cancelled; otherwise enables
// the owner and closes the box. Says why when the document could not be started or
// delivered.
void EndPrintJob(PrinterDc dc);

// Draws the image's source part into area of the page, in bands. Nothing without an image.
void DrawPrintArea(WindowHandle window, PrinterDc dc, const PrintArea& area, const PrintSource& source);

// Called while a document is drawn and sent: handles the waiting messages of every window
// (the owner is disabled, so the box's Cancel is the input that acts) and returns 1 to go
// on, 0 once Cancel was pressed.
int ABORTPROC(PrinterDc dc, int code);
// The Cancel Printing box: any command (its Cancel button, Enter, Escape) cancels.
MsgResult PRINTDLGPROC(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);

// The main window's Print item after a printer change (creation, MSG_SETTINGCHANGE): with a
// default printer, enabled when the printer takes pictures, greyed otherwise; left as it is
// without one.
void UpdatePrintMenuItem(WindowHandle window);

// Brings [devices] up to date with the system's queues; returns the queues.
std::vector<SystemQueue> SyncPrinterDevices();

// Command entries for the command table.
int PrintCommand(WindowHandle window, LParam lparam);
