/*
 * Prints the current image or its selection on the default printer. PrintImage finds the printer
 * through GetPrinterDC, measures the page, asks for an output file when the device is the PDF
 * driver, and wraps the drawing in StartPrintJob and EndPrintJob. Between them DrawPrintArea hands
 * BandDrawer one band of rows at a time, from CurrentDib or from the image file; a compressed DIB
 * is decoded whole instead. While the printer works, ABORTPROC pumps messages so the Cancel
 * Printing box can set PrintCancelled, the flag that ABORTPROC and EndPrintJob read and
 * PRINTDLGPROC sets.
 */
#include "imaging/ui/print_image.h"

#include <algorithm>
#include <set>

#include "imaging/packed_dib.h"
#include "imaging/print_bands.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/window_state.h"

int PrintCancelled = 0;
int PrintStartFailed = 0;
// Non-zero exactly while a job's box is open; PrintImage uses it to refuse a second job.
WindowHandle PrintCancelBox = 0;

namespace {
constexpr std::size_t kTitleMax = 64;                   // characters of the document title
constexpr std::uint64_t kPrintBandBytes = 4u << 20;     // bytes of rows drawn at a time
constexpr int kFileNameEdit = 101;

WindowHandle gPrintOwner = 0;
// Points at the string local to AskOutputFile, so it is only valid until RunDialogByName returns.
std::string* gOutputName = nullptr;       // what the Print To File box fills in
// Kept for the program's run: std::set::insert returns false for a name already present, so each
// vanished queue is reported once.
std::set<std::string> gReportedVanished;  // queues already reported as gone

SystemQueue ToSystemQueue(const PrintQueue& q) { return SystemQueue{q.name, q.port, q.isDefault}; }

// The Print To File box: the name of the PDF device's output file.
MsgResult PrintFileProc(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  switch (msg) {
    case MSG_INITDIALOG:
      // lparam carries the address of AskOutputFile's proposed name.
      gOutputName = reinterpret_cast<std::string*>(lparam);
      SetDialogItemText(dlg, kFileNameEdit, *gOutputName);
      return 1;
    case MSG_COMMAND:
      if (wparam == ID_OK) {
        std::string name = GetDialogItemText(dlg, kFileNameEdit);
        // Trims blanks and tabs at both ends: "  cat.pdf " becomes "cat.pdf"; an all-blank entry
        // is emptied by the first erase, and the second then erases from index 0 of an empty
        // string.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        // An empty name keeps the box open; returning 1 marks the message handled.
        if (name.empty()) return 1;  // nothing to write to yet
        *gOutputName = name;
        EndDialog(dlg, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dlg, 0);
        return 1;
      }
      return 0;
  }
  return 0;
}

// Asks for the output file of the PDF device; "" when the user cancelled.
std::string AskOutputFile(WindowHandle owner) {
  // Proposes the image's name with its extension replaced: "/img/cat.bmp" gives "/img/cat.pdf",
  // while "/a.b/cat" keeps the dot that lies in a directory and gives "/a.b/cat.pdf". No file name
  // proposes "".
  std::string name = CurrentFileName;
  std::size_t slash = name.find_last_of('/');
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  if (!name.empty()) name += ".pdf";
  // Any result other than 1 counts as cancelled.
  if (RunDialogByName("PRINTFILE", owner, PrintFileProc, reinterpret_cast<LParam>(&name)) != 1)
    return "";
  return name;
}

// Draws the rows of one band of the source into its share of the print area.
struct BandDrawer {
  PrinterDc dc;
  PrintArea area;
  PrintSource source;
  int imageHeight;
  std::vector<std::uint8_t> info;  // header and colour table; its height is set per band
  BitmapHandle bitmap = 0;

  bool operator()(const DibBand& band) {
    BitmapInfoHeader h = ReadInfoHeader(info);
    // The shared header is rewritten for each band so SetDibBits reads exactly band.rows rows; the
    // stored biSizeImage is cleared because it no longer matches.
    h.biHeight = band.rows;
    h.biSizeImage = 0;
    WriteInfoHeader(info, h);
    if (SetDibBits(bitmap, 0, band.rows, info, band.bits) != band.rows) return false;
    // Converts the band's DIB position (rows counted from the bottom) into its offset from the top
    // of the source: image height 100, topRow 10, a band of 20 rows at dibFirst 0 holds image rows
    // 80 to 99, giving offset 70.
    int firstRow = imageHeight - band.dibFirst - band.rows - source.topRow;
    BandTarget t = PrintBandTarget(area, source.height, firstRow, band.rows);
    Rect from{source.x, 0, source.x + source.width, band.rows};
    // Stretches the band across the full area width and its share of the area height; a failed
    // draw returns false.
    return PrinterDrawBitmap(dc, bitmap, from, area.left, t.top, area.width, t.bottom - t.top) > 0;
  }
};
}  // namespace

std::vector<SystemQueue> SyncPrinterDevices() {
  std::vector<SystemQueue> queues;
  for (const PrintQueue& q : ListPrintQueues()) queues.push_back(ToSystemQueue(q));
  WriteDevicesSection(DevicesForQueues(queues));
  return queues;
}

PrinterDc GetPrinterDC(PrinterDevice* device) {
  std::vector<SystemQueue> queues;
  for (const PrintQueue& q : ListPrintQueues()) queues.push_back(ToSystemQueue(q));
  // device= is cut to kDeviceSettingMax characters before ChoosePrinter parses it.
  std::string setting = ProfileGetString(kWindowsSection, kDeviceKey, "");
  PrinterChoice choice = ChoosePrinter(setting.substr(0, kDeviceSettingMax), queues);
  if (!choice.vanishedQueue.empty()) {
    if (gReportedVanished.insert(choice.vanishedQueue).second)
      ReportError("The printer %.60s is no longer installed. Choose a printer with Select Printer.",
                  choice.vanishedQueue.c_str());
    // A vanished queue gives 0 on every call, but only its first occurrence is reported.
    return 0;
  }
  if (!choice.device) return 0;
  PrinterDc dc = CreatePrinterDc(choice.device->driver, choice.device->name, choice.device->port);
  // *device is filled only when a context was made.
  if (dc && device) *device = *choice.device;
  return dc;
}

int PrintImage(WindowHandle window) {
  // ABORTPROC pumps messages during a job, so a Print command can arrive mid-job; it is ignored
  // while the box exists.
  if (PrintCancelBox) return 1;  // a job is being printed (its box pumps the other windows)
  std::string title = GetWindowTitle(window).substr(0, kTitleMax);
  BitmapInfoHeader h;
  // Every path returns 1, whether or not anything was printed.
  if (!ImageLoaded || !DibInfo(CurrentHeader, &h)) return 1;
  PrintSource source = PrintSourceRect(h.biWidth, h.biHeight, Selection);

  PrinterDevice device;
  PrinterDc dc = GetPrinterDC(&device);
  if (!dc) return 1;
  PrinterMetrics m{GetPrinterCaps(dc, PrinterCap::HorzRes), GetPrinterCaps(dc, PrinterCap::VertRes),
                   GetPrinterCaps(dc, PrinterCap::LogPixelsX), GetPrinterCaps(dc, PrinterCap::LogPixelsY)};
  PrintArea area = PrintRectangle(m, source.width, source.height);

  std::string outputFile;
  // For the PDF device a cancelled file prompt deletes the context without printing.
  if (device.driver == kPdfDriver) {
    outputFile = AskOutputFile(window);
    if (outputFile.empty()) {
      DeletePrinterDc(dc);
      return 1;
    }
  }
  // StartPrintJob returns 1 whenever the box exists, even if the document failed to start, so
  // EndPrintJob always runs to close the box and re-enable the window.
  if (StartPrintJob(dc, window, title, outputFile)) {
    DrawPrintArea(window, dc, area, source);
    // The page is ended before the document.
    PrinterNewFrame(dc);
    EndPrintJob(dc);
  }
  DeletePrinterDc(dc);
  return 1;
}

void DrawPrintArea(WindowHandle, PrinterDc dc, const PrintArea& area, const PrintSource& source) {
  if (!ImageLoaded || !CurrentHeader || area.width <= 0 || source.width <= 0) return;
  BitmapInfoHeader h;
  if (!DibInfo(CurrentHeader, &h) || h.biWidth <= 0 || h.biHeight <= 0) return;
  // Band height is sized for at least 4 bytes per pixel: a 1000-pixel 8-bit row (stride 1000)
  // counts as 4000 bytes.
  const std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
  const int bandRows = PrintBandRows(std::max<std::uint64_t>(stride, std::uint64_t(h.biWidth) * 4),
                                     kPrintBandBytes);

  BandDrawer drawer{dc, area, source, h.biHeight, {}, 0};
  if (CurrentDib) {
    std::span<const std::uint8_t> dib = MemLock(CurrentDib);
    DibView view;
    if (!SplitPackedDib(dib, &view)) return;
    BitmapInfoHeader dh = ReadInfoHeader(view.info);
    if (dh.biCompression != BI_RGB) {
      // A compressed picture cannot be cut into rows where it lies: it is decoded whole once.
      BitmapHandle whole = CreateBitmapFromDib(view.info, view.bits);
      if (!whole) return;
      // Bands step from source.topRow: a source 250 rows high with 100-row bands draws 100, 100,
      // then 50 rows.
      for (int top = source.topRow, end = source.topRow + source.height; top < end; top += bandRows) {
        int n = std::min(bandRows, end - top);
        BandTarget t = PrintBandTarget(area, source.height, top - source.topRow, n);
        Rect from{source.x, top, source.x + source.width, top + n};
        // The first failed draw stops the page; the decoded bitmap is deleted either way.
        if (PrinterDrawBitmap(dc, whole, from, area.left, t.top, area.width, t.bottom - t.top) <= 0) break;
      }
      DeleteDeviceBitmap(whole);
      return;
    }
    drawer.info.assign(view.info.begin(), view.info.end());
    // One device bitmap, as tall as a band but never taller than the source, is reused for every
    // band.
    drawer.bitmap = CreateDeviceBitmap(dh.biWidth, std::min(bandRows, source.height));
    if (drawer.bitmap)
      ForEachMemoryBand(view.bits, stride, source.dibY, source.height, bandRows, std::ref(drawer));
  } else if (!CurrentFileName.empty() && h.biCompression == BI_RGB) {
    std::span<const std::uint8_t> header = MemLock(CurrentHeader);
    std::uint64_t tableEnd = std::uint64_t(kInfoHeaderSize) + PaletteSize(h);
    // The header and colour table must both lie within CurrentHeader.
    if (tableEnd > header.size()) return;
    drawer.info.assign(header.begin(), header.begin() + tableEnd);
    drawer.bitmap = CreateDeviceBitmap(h.biWidth, std::min(bandRows, source.height));
    if (drawer.bitmap)
      ForEachFileBand(CurrentFileName, PixelDataOffset, stride, source.dibY, source.height, bandRows,
                      std::ref(drawer));
  }
  DeleteDeviceBitmap(drawer.bitmap);
}

int StartPrintJob(PrinterDc dc, WindowHandle owner, const std::string& title,
                  const std::string& outputFile) {
  // Both flags are reset for each job.
  PrintStartFailed = 0;
  PrintCancelled = 0;
  gPrintOwner = owner;
  PrintCancelBox = CreateDialogByName("PRTDLG", owner, PRINTDLGPROC);
  if (!PrintCancelBox) return 0;
  SetWindowTitle(PrintCancelBox, title);
  SetLoopDialog(PrintCancelBox);
  // The owner is disabled so that, while ABORTPROC pumps messages, only the box receives input.
  if (owner) EnableAppWindow(owner, false);
  // Either failure sets PrintStartFailed but keeps the box, which EndPrintJob later closes.
  if (SetPrinterAbortProc(dc, ABORTPROC) <= 0 || StartPrinterDoc(dc, title, outputFile) <= 0) {
    PrintStartFailed = 1;
    ReportError("Could not start printing: %.90s", LastPrinterError().c_str());
  }
  return 1;
}

void EndPrintJob(PrinterDc dc) {
  // A delivery failure is not reported when the user cancelled.
  if (!PrintStartFailed && EndPrinterDoc(dc) <= 0 && !PrintCancelled)
    ReportError("Printing failed: %.100s", LastPrinterError().c_str());
  // After a cancel, PRINTDLGPROC has already re-enabled the owner and destroyed the box, so only
  // the document is dropped.
  if (PrintCancelled) {
    AbortPrinterDoc(dc);
  } else {
    if (gPrintOwner) EnableAppWindow(gPrintOwner, true);
    SetLoopDialog(0);
    if (PrintCancelBox) DestroyAppWindow(PrintCancelBox);
    PrintCancelBox = 0;
  }
  gPrintOwner = 0;
}

int ABORTPROC(PrinterDc, int) {
  // Messages are no longer pumped once cancelled; returning 0 tells the printer to stop.
  if (!PrintCancelled) ProcessPendingMessages();
  return PrintCancelled ? 0 : 1;
}

MsgResult PRINTDLGPROC(WindowHandle dlg, std::uint32_t msg, WParam, LParam) {
  switch (msg) {
    case MSG_INITDIALOG:
      return 1;
    case MSG_CLOSE:
      return 1;  // the close box does nothing: Cancel is the way out
    case MSG_COMMAND:
      // Tears the box down at once and clears PrintCancelBox, so a new Print command is accepted
      // after cancelling.
      PrintCancelled = 1;
      if (gPrintOwner) EnableAppWindow(gPrintOwner, true);
      SetLoopDialog(0);
      DestroyAppWindow(dlg);
      PrintCancelBox = 0;
      return 1;
  }
  return 0;
}

void UpdatePrintMenuItem(WindowHandle window) {
  // No device is requested; a vanished queue is reported here too, once per name.
  PrinterDc dc = GetPrinterDC();
  if (!dc) return;
  // Only the RC_DIBTODEV capability bit decides whether the item is enabled.
  bool takesPictures = (GetPrinterCaps(dc, PrinterCap::RasterCaps) & RC_DIBTODEV) != 0;
  if (MenuHandle menu = GetWindowMenu(window))
    EnableMenuItem(menu, CMD_PRINT, BY_COMMAND, takesPictures ? 0 : ITEM_GRAYED);
  DeletePrinterDc(dc);
}

int PrintCommand(WindowHandle window, LParam) { return PrintImage(window); }
