// Printers through Qt's print support and the CUPS client library. Documents are spooled
// into a PDF file with Qt's PDF printer at the device's page layout and resolution, so that
// nothing reaches a queue before the document is complete; a queue's document is then sent
// to the print system piece by piece, so the abort procedure can still stop it.
#include "platform/ui/printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/drawing.h"
#include "platform/core/settings.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window_records.h"

namespace {
// The PDF device's dots per inch, which GetPrinterCaps reports and the spool copies.
constexpr int kPdfResolution = 300;        // dots per inch of the PDF device's pages
// The abort procedure is asked after each piece: a 150 KiB spool goes as 64, 64 and 22 KiB, with
// three calls.
constexpr std::size_t kSendPiece = 64 * 1024;  // bytes sent to the print system at a time
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr const char* kPaperKey = "Paper";
constexpr const char* kOrientationKey = "Orientation";
constexpr const char* kMarginsKey = "Margins";  // left,top,right,bottom in points

// Only Drawing lets drawing calls through. Idle is the start and the state after a delivered
// document; Dropped follows a stop or AbortPrinterDoc; Failed follows a failed EndPrinterDoc.
enum class DocState { Idle, Drawing, Dropped, Failed };

struct PrinterRecord {
  std::string driver, device, port;
  std::unique_ptr<QPrinter> printer;  // the device's page layout and resolution
  PrinterAbortProc abortProc = nullptr;
  DocState state = DocState::Idle;
  std::string title;
  std::string spoolPath;   // the PDF being drawn
  std::string outputPath;  // PDF device: where the file goes at the end
  // The spool printer and its painter exist only while a document is drawn; RemoveSpool releases
  // them.
  std::unique_ptr<QPrinter> spool;
  std::unique_ptr<QPainter> painter;
  bool pageOpen = false;
};

// Owns every context's record; the handle is the map key, and numbering starts at 1 because 0
// means none.
std::map<PrinterDc, std::unique_ptr<PrinterRecord>> gPrinters;
PrinterDc gNextPrinter = 1;
// Cleared at the start of StartPrinterDoc and EndPrinterDoc, so it only describes the latest of
// those calls.
std::string gLastError;
int gLastJob = 0;
std::function<bool(std::string&, bool&)> gSetupHandler;

// The page size with this key ("A4", "Letter"); invalid when there is none.
QPageSize PageSizeOfKey(const std::string& key) {
  QString k = QString::fromStdString(key);
  // Tries every page size id; the first valid size whose key matches exactly wins, and keys are
  // compared in the form KeepSetup stores them.
  for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
    QPageSize size(static_cast<QPageSize::PageSizeId>(i));
    if (size.isValid() && size.key() == k) return size;
  }
  return QPageSize();
}

PrinterRecord* Find(PrinterDc dc) {
  auto it = gPrinters.find(dc);
  return it == gPrinters.end() ? nullptr : it->second.get();
}

// For device "LaserA" on port "usb1" the section is "LaserA,usb1".
std::string SetupSection(const std::string& device, const std::string& port) {
  return device + "," + port;
}

// The paper and orientation kept for the device, applied to its printer.
void ApplyKeptSetup(QPrinter& printer, const std::string& device, const std::string& port) {
  std::string section = SetupSection(device, port);
  std::string paper = ProfileGetString(section, kPaperKey, "");
  if (!paper.empty()) {
    QPageSize size = PageSizeOfKey(paper);
    if (size.isValid()) printer.setPageSize(size);
  }
  std::string orientation = ProfileGetString(section, kOrientationKey, "");
  if (orientation == "Landscape") printer.setPageOrientation(QPageLayout::Landscape);
  else if (orientation == "Portrait") printer.setPageOrientation(QPageLayout::Portrait);
  double m[4];
  std::string margins = ProfileGetString(section, kMarginsKey, "");
  // Margins apply only when all four numbers parse and each is in [0, 1000) points: "18,18,18,18"
  // applies, "18,18,-1,18" is ignored whole.
  if (std::sscanf(margins.c_str(), "%lf,%lf,%lf,%lf", &m[0], &m[1], &m[2], &m[3]) == 4 &&
      std::all_of(m, m + 4, [](double v) { return v >= 0 && v < 1000; }))
    printer.setPageMargins(QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Point);
}

void KeepSetup(const QPrinter& printer, const std::string& device, const std::string& port) {
  std::string section = SetupSection(device, port);
  QPageLayout layout = printer.pageLayout();
  // Stores what ApplyKeptSetup reads back: the size key, the orientation word, and margins in
  // points with two decimals.
  ProfileWriteString(section, kPaperKey, layout.pageSize().key().toStdString());
  ProfileWriteString(section, kOrientationKey,
                     layout.orientation() == QPageLayout::Landscape ? "Landscape" : "Portrait");
  QMarginsF m = layout.margins(QPageLayout::Point);
  char text[96];
  std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", m.left(), m.top(), m.right(), m.bottom());
  ProfileWriteString(section, kMarginsKey, text);
}

std::unique_ptr<QPrinter> MakeDevicePrinter(const std::string& driver, const std::string& device,
                                            const std::string& port) {
  std::unique_ptr<QPrinter> p;
  // The PDF device always gets a printer; a queue only when the system knows the name and Qt finds
  // the printer valid; any other driver gets none.
  if (driver == kPrinterPdfDriver) {
    p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(kPdfResolution);
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);  // a file has no unprintable edge
  } else if (driver == kPrinterQueueDriver) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(device));
    if (info.isNull()) return nullptr;
    p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!p->isValid()) return nullptr;
  } else {
    return nullptr;
  }
  // Painting starts at the printable area's corner, matching the header's coordinates.
  p->setFullPage(false);
  // Applied last, so kept margins replace the PDF device's zero margins.
  ApplyKeptSetup(*p, device, port);
  return p;
}

// A new empty file next to `near` (or in the temporary folder when near is empty).
std::string MakeSpoolFile(const std::string& near) {
  std::string pattern;
  if (near.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavelund-print-XXXXXX";
  } else {
    // Next to the output, so the rename in EndPrinterDoc stays within one folder.
    pattern = near + ".part-XXXXXX";
  }
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkstemp replaces the Xs in place and creates the file readable and writable by its owner only.
  int fd = mkstemp(buf.data());
  if (fd < 0) return "";
  close(fd);
  return buf.data();
}

void RemoveSpool(PrinterRecord* r) {
  // The painter is released before the printer it paints on.
  r->painter.reset();
  r->spool.reset();
  if (!r->spoolPath.empty()) unlink(r->spoolPath.c_str());
  // Cleared so a later RemoveSpool does not unlink again; EndPrinterDoc clears it itself after
  // moving the file into place, so the output is kept.
  r->spoolPath.clear();
}

// Asks the abort procedure whether to go on; a stop drops the document.
bool GoOn(PrinterRecord* r, PrinterDc dc, int code = 0) {
  // Gives false without calling the procedure once the document has left Drawing.
  if (r->state != DocState::Drawing) return false;
  if (r->abortProc && !r->abortProc(dc, code)) {
    r->state = DocState::Dropped;
    if (r->painter && r->painter->isActive()) r->painter->end();
    RemoveSpool(r);
    return false;
  }
  return true;
}

// Sends the spooled PDF to the queue as one job, piece by piece. Returns the job number, 0
// when the delivery failed or was stopped (a job already made is then cancelled).
int SendToQueue(PrinterRecord* r, PrinterDc dc) {
  cups_option_t* options = nullptr;
  int numOptions = 0;
  QByteArray media = r->printer->pageLayout().pageSize().key().toUtf8();
  // The page size key is passed as the media, and an orientation is requested only for landscape
  // pages.
  if (!media.isEmpty()) numOptions = cupsAddOption("media", media.constData(), numOptions, &options);
  if (r->printer->pageLayout().orientation() == QPageLayout::Landscape)
    numOptions = cupsAddOption("orientation-requested", "4", numOptions, &options);

  // A blocking connection to the default server with a 30-second timeout.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr);
  if (!http) {
    cupsFreeOptions(numOptions, options);
    gLastError = "cannot reach the print system";
    return 0;
  }
  // The job exists before any data is sent, so every later failure or stop must cancel it.
  int job = cupsCreateJob(http, r->device.c_str(), r->title.c_str(), numOptions, options);
  cupsFreeOptions(numOptions, options);
  if (job <= 0) {
    gLastError = cupsLastErrorString();
    httpClose(http);
    return 0;
  }
  // The document is announced as PDF and as the job's last one.
  bool ok = cupsStartDocument(http, r->device.c_str(), job, r->title.c_str(), CUPS_FORMAT_PDF, 1) ==
            HTTP_STATUS_CONTINUE;
  FILE* in = ok ? std::fopen(r->spoolPath.c_str(), "rb") : nullptr;
  ok = in != nullptr;
  std::vector<char> piece(kSendPiece);
  bool stopped = false;
  // After each piece is written the abort procedure is asked; a stop drops the document and ends
  // sending.
  while (ok) {
    std::size_t n = std::fread(piece.data(), 1, piece.size(), in);
    if (n == 0) break;
    if (cupsWriteRequestData(http, piece.data(), n) != HTTP_STATUS_CONTINUE) ok = false;
    else if (!GoOn(r, dc)) stopped = true, ok = false;
  }
  if (in) std::fclose(in);
  if (ok) ok = cupsFinishDocument(http, r->device.c_str()) == IPP_STATUS_OK;
  // A stop is not an error, and an earlier message is kept.
  if (!ok && !stopped && gLastError.empty()) gLastError = cupsLastErrorString();
  httpClose(http);  // ends an unfinished request
  if (!ok) {
    // Cancelled through the default connection, as http is already closed, so a stopped or failed
    // delivery asks for its job to be cancelled.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, r->device.c_str(), job, 0);
    return 0;
  }
  return job;
}
}  // namespace

// Names come from Qt; each queue's device URI comes from CUPS and stays empty when the destination
// or option is missing.
std::vector<PrintQueue> ListPrintQueues() {
  std::vector<PrintQueue> out;
  QString def = QPrinterInfo::defaultPrinterName();
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    PrintQueue q;
    q.name = name.toStdString();
    q.isDefault = name == def;
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, q.name.c_str(), nullptr)) {
      if (const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options)) q.port = uri;
      cupsFreeDests(1, dest);
    }
    out.push_back(q);
  }
  std::sort(out.begin(), out.end(), [](const PrintQueue& a, const PrintQueue& b) { return a.name < b.name; });
  return out;
}

PrinterDc CreatePrinterDc(const std::string& driver, const std::string& device,
                          const std::string& port) {
  // The device printer carries the kept setup from the time of creation; a later
  // RunPrinterDeviceSetup does not change this context.
  std::unique_ptr<QPrinter> p = MakeDevicePrinter(driver, device, port);
  if (!p) return 0;
  auto rec = std::make_unique<PrinterRecord>();
  rec->driver = driver;
  rec->device = device;
  rec->port = port;
  rec->printer = std::move(p);
  PrinterDc dc = gNextPrinter++;
  gPrinters[dc] = std::move(rec);
  return dc;
}

void DeletePrinterDc(PrinterDc dc) {
  PrinterRecord* r = Find(dc);
  if (!r) return;
  // A document being drawn is ended before its spool file is removed; no job exists yet, since
  // jobs are made only inside EndPrinterDoc.
  if (r->state == DocState::Drawing) {
    if (r->painter && r->painter->isActive()) r->painter->end();
  }
  RemoveSpool(r);
  gPrinters.erase(dc);
}

int GetPrinterCaps(PrinterDc dc, PrinterCap cap) {
  PrinterRecord* r = Find(dc);
  if (!r) return 0;
  const QPrinter& p = *r->printer;
  // The printable area in device pixels at the device's resolution: Letter at 300 dpi with zero
  // margins is 2550 by 3300, offset 0, 0.
  QRect page = p.pageLayout().paintRectPixels(p.resolution());
  switch (cap) {
    case PrinterCap::HorzRes: return page.width();
    case PrinterCap::VertRes: return page.height();
    case PrinterCap::LogPixelsX:
    case PrinterCap::LogPixelsY: return p.resolution();
    case PrinterCap::PhysicalOffsetX: return page.left();
    case PrinterCap::PhysicalOffsetY: return page.top();
    case PrinterCap::RasterCaps: {
      if (r->driver == kPrinterPdfDriver) return RC_DIBTODEV;
      // A queue takes pictures when it accepts the PDF documents they are sent in.
      int caps = 0;
      if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, r->device.c_str(), nullptr)) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
          if (cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format", CUPS_FORMAT_PDF))
            caps |= RC_DIBTODEV;
          cupsFreeDestInfo(info);
        } else {
          caps |= RC_DIBTODEV;  // the server did not say: the job will tell
        }
        cupsFreeDests(1, dest);
      }
      return caps;
    }
  }
  return 0;
}

int SetPrinterAbortProc(PrinterDc dc, PrinterAbortProc proc) {
  PrinterRecord* r = Find(dc);
  if (!r) return SP_ERROR;
  r->abortProc = proc;
  return 1;
}

int StartPrinterDoc(PrinterDc dc, const std::string& title, const std::string& outputFile) {
  gLastError.clear();
  PrinterRecord* r = Find(dc);
  // A second start is refused only while a document is being drawn; a dropped or failed one can be
  // started again.
  if (!r || r->state == DocState::Drawing) return SP_ERROR;
  bool toFile = r->driver == kPrinterPdfDriver;
  if (toFile && outputFile.empty()) {
    gLastError = "no output file named";
    return SP_ERROR;
  }
  r->title = title;
  r->outputPath = toFile ? outputFile : "";
  // A queue's spool goes to TMPDIR, else /tmp; the PDF device's goes next to the output file.
  r->spoolPath = MakeSpoolFile(r->outputPath);
  if (r->spoolPath.empty()) {
    gLastError = "cannot make a file next to " + (toFile ? outputFile : std::string("the spool"));
    return SP_ERROR;
  }
  r->spool = std::make_unique<QPrinter>(QPrinter::HighResolution);
  r->spool->setOutputFormat(QPrinter::PdfFormat);
  // The spool copies the device's resolution and page layout, so the pixels a caller computed from
  // GetPrinterCaps land where intended.
  r->spool->setResolution(r->printer->resolution());
  r->spool->setPageLayout(r->printer->pageLayout());
  r->spool->setFullPage(false);
  r->spool->setDocName(QString::fromStdString(title));
  r->spool->setCreator("Kavelund");
  r->spool->setOutputFileName(QString::fromStdString(r->spoolPath));
  r->painter = std::make_unique<QPainter>();
  // On failure the spool file is removed and the state stays as it was.
  if (!r->painter->begin(r->spool.get())) {
    gLastError = "cannot write " + r->spoolPath;
    RemoveSpool(r);
    return SP_ERROR;
  }
  r->state = DocState::Drawing;
  r->pageOpen = true;
  return 1;
}

int PrinterDrawBitmap(PrinterDc dc, BitmapHandle bitmap, const Rect& source, int x, int y,
                      int width, int height) {
  PrinterRecord* r = Find(dc);
  if (!r || r->state != DocState::Drawing) return SP_APPABORT;
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(bitmap, &info)) return SP_ERROR;
  std::span<std::uint32_t> pixels = DeviceBitmapPixels(bitmap);
  // Wraps the bitmap's pixels without copying, four bytes per pixel; drawImage scales the source
  // rectangle into the target.
  QImage image(reinterpret_cast<const uchar*>(pixels.data()), info.width, info.height,
               info.width * 4, QImage::Format_RGB32);
  r->pageOpen = true;
  r->painter->drawImage(QRect(x, y, width, height), image,
                        QRect(source.left, source.top, source.width(), source.height()));
  // After drawing, the abort procedure decides whether the document goes on.
  return GoOn(r, dc) ? 1 : SP_APPABORT;
}

int PrinterNewFrame(PrinterDc dc) {
  PrinterRecord* r = Find(dc);
  if (!r || r->state != DocState::Drawing) return SP_APPABORT;
  r->pageOpen = false;
  return GoOn(r, dc) ? 1 : SP_APPABORT;
}

int EndPrinterDoc(PrinterDc dc) {
  gLastError.clear();
  PrinterRecord* r = Find(dc);
  if (!r || r->state != DocState::Drawing) return SP_APPABORT;
  // QPainter always has one page open; the last NEWFRAME has ended it.
  r->painter->end();
  // Releasing both closes the PDF file before it is renamed or read.
  r->painter.reset();
  r->spool.reset();
  int result = 1;
  if (r->driver == kPrinterPdfDriver) {
    // The spool file was made private; the output gets the mode a new file normally has.
    mode_t mask = umask(0);
    umask(mask);
    chmod(r->spoolPath.c_str(), 0666 & ~mask);
    // rename replaces an existing output file; on failure the spool file is removed below.
    if (std::rename(r->spoolPath.c_str(), r->outputPath.c_str()) != 0) {
      gLastError = "cannot write " + r->outputPath;
      result = SP_ERROR;
    } else {
      r->spoolPath.clear();
    }
  } else {
    int job = SendToQueue(r, dc);
    if (job > 0) gLastJob = job;
    // 1 for a job; SP_APPABORT when the procedure stopped the delivery; SP_ERROR otherwise.
    result = job > 0 ? 1 : r->state == DocState::Dropped ? SP_APPABORT : SP_ERROR;
  }
  if (r->state == DocState::Drawing) r->state = result > 0 ? DocState::Idle : DocState::Failed;
  RemoveSpool(r);
  return result;
}

int AbortPrinterDoc(PrinterDc dc) {
  // Accepted in any state, even with no document; the context ends Dropped, so drawing calls
  // answer SP_APPABORT until the next StartPrinterDoc.
  PrinterRecord* r = Find(dc);
  if (!r) return SP_ERROR;
  if (r->painter && r->painter->isActive()) r->painter->end();
  RemoveSpool(r);
  r->state = DocState::Dropped;
  return 1;
}

std::string LastPrinterError() { return gLastError; }
int LastPrintJobId() { return gLastJob; }

void OnNextPrinterSetup(std::function<bool(std::string& paper, bool& landscape)> handler) {
  gSetupHandler = std::move(handler);
}

int RunPrinterDeviceSetup(WindowHandle owner, const std::string& driver, const std::string& device,
                          const std::string& port) {
  // A printer of its own: only the stored settings link this dialog to contexts, so existing
  // contexts keep their layout.
  std::unique_ptr<QPrinter> p = MakeDevicePrinter(driver, device, port);
  if (!p) return 0;
  WindowRecord* ownerRec = FindRecord(TopLevelOf(owner));
  QWidget* parent = ownerRec && ownerRec->widget ? ownerRec->widget->window() : nullptr;
  QPageSetupDialog dialog(p.get(), parent);
  dialog.setWindowTitle(QString::fromStdString(device + " Setup"));
  std::function<bool(std::string&, bool&)> handler = std::move(gSetupHandler);
  gSetupHandler = nullptr;
  bool accepted = false;
  if (handler) {
    // Driven by a test: the dialog is shown for real; the answer is applied to the printer
    // the way the dialog's own controls would.
    std::string paper = p->pageLayout().pageSize().key().toStdString();
    bool landscape = p->pageLayout().orientation() == QPageLayout::Landscape;
    bool accept = false;
    // The timer fires once the dialog's loop runs; the handler may change paper and landscape, the
    // dialog then closes as rejected, and the handler's answer decides below.
    QTimer::singleShot(0, &dialog, [&] {
      accept = handler(paper, landscape);
      dialog.reject();
    });
    dialog.exec();
    if (accept) {
      // An unknown paper key leaves the size, but the orientation still applies and the setup
      // still counts as accepted.
      QPageSize size = PageSizeOfKey(paper);
      if (size.isValid()) p->setPageSize(size);
      p->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
      accepted = true;
    }
  } else {
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return 0;
  KeepSetup(*p, device, port);
  return 1;
}
