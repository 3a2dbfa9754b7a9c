// Printers: the system's print queues (CUPS, through Qt's print support) and the PDF device
// that writes the page into a file.
//
// A printer device context (PrinterDc) is made for one device named by driver, device name
// and port, lives for one print command, and draws one document of pages:
//   SetPrinterAbortProc, StartPrinterDoc, drawing (PrinterDrawBitmap), PrinterNewFrame after
//   each page, EndPrinterDoc (the document is delivered), or AbortPrinterDoc (it is dropped).
// Pages are spooled into a PDF file as they are drawn. EndPrinterDoc hands a queue's document
// to the print system (it becomes a job there only then) or puts the PDF device's file in
// place under the name given to StartPrinterDoc. While the document is drawn and delivered,
// the abort procedure is called after every drawing call and between the pieces of the
// delivery; when it returns 0 the document is dropped: nothing reaches the queue, a job that
// was being delivered is cancelled, and no output file is left. Later calls then fail.
//
// Coordinates are device pixels of the printable area, (0, 0) at its top-left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"
#include "platform/ui/window_messages.h"

using PrinterDc = std::uint32_t;  // 0: none

// Driver names: a print queue of the system, and the PDF file device.
constexpr const char* kPrinterQueueDriver = "CUPS";
constexpr const char* kPrinterPdfDriver = "PDF";

struct PrintQueue {
  std::string name;
  std::string port;  // where the queue sends its jobs (its device URI), "" when unknown
  bool isDefault = false;
};
// The system's print queues, sorted by name; empty when there is no print system.
std::vector<PrintQueue> ListPrintQueues();

// A context for the device, with the paper, orientation and margins last chosen for it in
// RunPrinterDeviceSetup (else the device's defaults). 0 for an unknown driver, or a queue the
// system does not have.
PrinterDc CreatePrinterDc(const std::string& driver, const std::string& device,
                          const std::string& port);
void DeletePrinterDc(PrinterDc dc);

// Device capabilities: the printable area's size in device pixels, pixels per inch, what the
// device can draw, and where the printable area starts on the paper (device pixels from the
// paper's left and top edges).
enum class PrinterCap { HorzRes, VertRes, LogPixelsX, LogPixelsY, RasterCaps, PhysicalOffsetX, PhysicalOffsetY };
constexpr int RC_DIBTODEV = 0x200;  // RasterCaps bit: the device takes pictures
int GetPrinterCaps(PrinterDc dc, PrinterCap cap);

// The abort procedure: (context, code) -> 1 to go on, 0 to stop the document. Code is 0, or
// a negative error code after a failed delivery.
using PrinterAbortProc = int (*)(PrinterDc dc, int code);
// > 0 on success, <= 0 for an unknown context.
int SetPrinterAbortProc(PrinterDc dc, PrinterAbortProc proc);

// Starts the document; outputFile names the file of the PDF device (ignored for queues).
// > 0 on success, <= 0 when the spool file or the output file could not be made; then
// LastPrinterError says why.
int StartPrinterDoc(PrinterDc dc, const std::string& title, const std::string& outputFile);

// Draws the part `source` (pixels of the bitmap) of a device bitmap into the rectangle
// (x, y, width, height) of the page, scaled. > 0 on success, <= 0 when the document is not
// started, was dropped, or the abort procedure said stop.
int PrinterDrawBitmap(PrinterDc dc, BitmapHandle bitmap, const Rect& source, int x, int y,
                      int width, int height);

// Ends the page. > 0 on success.
int PrinterNewFrame(PrinterDc dc);
// Ends and delivers the document. > 0 on success; <= 0 when it was dropped or the delivery
// failed (LastPrinterError says why; a dropped document is not an error).
int EndPrinterDoc(PrinterDc dc);
// Drops the document: nothing more is delivered, a job being delivered is cancelled, the
// spool file and any partial output are removed. > 0 on success.
int AbortPrinterDoc(PrinterDc dc);

// The reason the last StartPrinterDoc or EndPrinterDoc failed ("" when it did not).
std::string LastPrinterError();
// The job number the print system gave the last document delivered to a queue, 0 for none.
int LastPrintJobId();

// Shows the device's own page setup (paper, orientation, margins) as a modal dialog over
// owner. The choice is kept for the device: it is stored in the settings section
// "DEVICE,PORT" (keys "Paper", "Orientation", "Margins"), so later contexts use it and it
// survives a restart. Returns 1 when
// the user accepted, 0 when cancelled or the device is unknown.
int RunPrinterDeviceSetup(WindowHandle owner, const std::string& driver, const std::string& device,
                          const std::string& port);
