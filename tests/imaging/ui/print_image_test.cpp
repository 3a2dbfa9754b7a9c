// Printing the current image: to the PDF device (the page is turned into pixels with
// pdftoppm and checked), the Select Printer dialog over [devices], the Cancel Printing box,
// and, when a test queue is given, through a real CUPS queue (tests/imaging/ui/print_cups.sh).
#include "imaging/ui/print_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/packed_dib.h"
#include "imaging/ui/select_printer.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "tests/support/reference_tools.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000,
                        kWhite = 0xFFFFFF;

// A 24-bit PackedDib of w x h in four quadrants: red top-left, green top-right, blue
// bottom-left, black bottom-right.
MemHandle MakeQuadrantDib(int w, int h) {
  BitmapInfoHeader hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = 24;
  std::uint64_t stride = DibRowStride(w, 24);
  MemHandle dib = MemAlloc(40 + stride * h);
  auto b = MemLock(dib);
  WriteInfoHeader(b, hd);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kBlack);
      std::size_t at = 40 + (h - 1 - y) * stride + x * 3;
      b[at] = c & 0xFF;
      b[at + 1] = (c >> 8) & 0xFF;
      b[at + 2] = (c >> 16) & 0xFF;
    }
  return dib;
}

// The same picture as a BMP file (14-byte file header, then the DIB).
bool WriteBmp(const std::string& path, MemHandle dib) {
  auto b = MemLock(dib);
  std::vector<std::uint8_t> f = {'B', 'M'};
  std::uint32_t size = 14 + std::uint32_t(b.size());
  for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(size >> (8 * i)));
  f.insert(f.end(), {0, 0, 0, 0, 54, 0, 0, 0});
  f.insert(f.end(), b.begin(), b.end());
  return WriteWholeFile(path, f);
}

bool Near(std::uint32_t got, std::uint32_t want) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((got >> s) & 0xFF) - int((want >> s) & 0xFF)) > 40) return false;
  return true;
}

std::string Hex(std::uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c);
  return buf;
}

// Renders the first page of a PDF at 300 dpi.
bool RenderPdf(const std::string& pdf, RgbImage& out) {
  std::string base = pdf + "-page";
  if (!RunCommand("pdftoppm -r 300 -f 1 -l 1 -singlefile " + ShellQuote(pdf) + " " + ShellQuote(base)))
    return false;
  bool ok = ReadPnm(base + ".ppm", out);
  FileDelete(base + ".ppm");
  return ok;
}

std::uint32_t PagePixel(const RgbImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0xFFFFFFFF;
  std::size_t i = (std::size_t(y) * img.width + x) * 3;
  return (std::uint32_t(img.rgb[i]) << 16) | (std::uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
}

// Checks that the page shows the four quadrants of `quadrants` (colours of the top-left,
// top-right, bottom-left and bottom-right quarters of the printed picture) in area, with
// white around it.
void ExpectPicture(const RgbImage& page, const PrintArea& a, const std::uint32_t quadrants[4]) {
  int qx[2] = {a.left + a.width / 4, a.left + 3 * a.width / 4};
  int qy[2] = {a.top + a.height / 4, a.top + 3 * a.height / 4};
  for (int i = 0; i < 4; ++i) {
    std::uint32_t got = PagePixel(page, qx[i % 2], qy[i / 2]);
    EXPECT_TRUE(Near(got, quadrants[i])) << "quadrant " << i << " is " << Hex(got);
  }
  // Just inside each corner the picture's colours; just outside, the white page.
  EXPECT_TRUE(Near(PagePixel(page, a.left + 3, a.top + 3), quadrants[0]));
  EXPECT_TRUE(Near(PagePixel(page, a.left + a.width - 4, a.top + a.height - 4), quadrants[3]));
  EXPECT_TRUE(Near(PagePixel(page, a.left - 4, a.top + a.height / 2), kWhite)) << "left of the picture";
  EXPECT_TRUE(Near(PagePixel(page, a.left + a.width / 2, a.top - 4), kWhite)) << "above the picture";
  EXPECT_TRUE(Near(PagePixel(page, a.left + a.width + 4, a.top + a.height / 2), kWhite)) << "right of it";
  if (a.top + a.height + 4 < page.height)
    EXPECT_TRUE(Near(PagePixel(page, a.left + a.width / 2, a.top + a.height + 4), kWhite)) << "below it";
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndMessageLoop = nullptr;
    dir_ = MakeTempDir("print");
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    ASSERT_TRUE(RegisterKavelundClasses());
    RegisterProgramParts();
    ClearImage();
    CurrentFileName.clear();
    window_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(window_, 0u);
    ClearImage();
    CoverShown = 0;
    Selection = Rect{};
  }
  void TearDown() override {
    ClearImage();
    Selection = Rect{};
    CurrentFileName.clear();
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), 0);
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Makes the picture the current image: in memory, or only in its file.
  void LoadPicture(int w, int h, bool inMemory) {
    MemHandle dib = MakeQuadrantDib(w, h);
    CurrentFileName = dir_ + "/picture.bmp";
    ASSERT_TRUE(WriteBmp(CurrentFileName, dib));
    CurrentHeader = CopyDibHeader(dib);
    PixelDataOffset = 54;
    if (inMemory) CurrentDib = dib;
    else MemFree(dib);
    ImageLoaded = 1;
  }

  // Prints to the PDF device, naming `pdf` in the Print To File box.
  void PrintToPdf(const std::string& pdf) {
    ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
    OnNextDialog([pdf](WindowHandle dlg) {
      EXPECT_EQ(GetDialogItemText(dlg, 101), CurrentFileName.substr(0, CurrentFileName.size() - 4) + ".pdf");
      SetDialogItemText(dlg, 101, pdf);
      PressButton(dlg, 1);
    });
    OnNextDialog([this](WindowHandle box) {  // the Cancel Printing box, captioned with the title
      EXPECT_EQ(GetWindowTitle(box), GetWindowTitle(window_));
      EXPECT_EQ(GetDialogItemText(box, 2), "Cancel");
      EXPECT_FALSE(IsWindowEnabledNow(window_));
    });
    EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  }

  // Where the picture lands on the PDF device's page.
  PrintArea PdfArea(int w, int h) {
    PrinterDc dc = CreatePrinterDc("PDF", "PDF", "FILE:");
    PrinterMetrics m{GetPrinterCaps(dc, PrinterCap::HorzRes), GetPrinterCaps(dc, PrinterCap::VertRes),
                     GetPrinterCaps(dc, PrinterCap::LogPixelsX), GetPrinterCaps(dc, PrinterCap::LogPixelsY)};
    DeletePrinterDc(dc);
    EXPECT_EQ(m.logPixelsX, 300);
    return PrintRectangle(m, w, h);
  }

  std::string dir_, old_;
  bool hadOld_ = false;
  WindowHandle window_ = 0;
};

TEST_F(PrintTest, PictureInMemoryAndFromItsFileLandWhereThePageGeometrySays) {
  if (!ToolAvailable("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const std::uint32_t quadrants[4] = {kRed, kGreen, kBlue, kBlack};
  mode_t oldMask = umask(022);
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "from CurrentDib" : "from the file in bands");
    ClearImage();
    LoadPicture(64, 48, inMemory);
    std::string pdf = dir_ + (inMemory ? "/memory.pdf" : "/file.pdf");
    PrintToPdf(pdf);
    EXPECT_TRUE(IsWindowEnabledNow(window_));
    EXPECT_EQ(PrintCancelBox, 0u);
    // Readable as any new file of the user's is (not left private like the spool file).
    EXPECT_NE(int(fs::status(pdf).permissions() & fs::perms::group_read), 0);
    RgbImage page;
    ASSERT_TRUE(RenderPdf(pdf, page));
    PrintArea a = PdfArea(64, 48);
    EXPECT_EQ(a.left, 150);
    EXPECT_EQ(a.top, 300);
    EXPECT_EQ(a.height, a.width * 48 / 64);
    ExpectPicture(page, a, quadrants);
  }
  umask(oldMask);
  // Nothing but the two PDFs was left in the folder (no spool or partial files).
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.path().extension() == ".pdf";
  EXPECT_EQ(files, 2);
}

TEST_F(PrintTest, OnlyTheSelectionIsPrinted) {
  if (!ToolAvailable("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "from CurrentDib" : "from the file in bands");
    ClearImage();
    LoadPicture(200, 100, inMemory);
    Selection = Rect{50, 25, 149, 74};  // 100 x 50 across the middle: all four quadrants
    std::string pdf = dir_ + "/selection.pdf";
    PrintToPdf(pdf);
    RgbImage page;
    ASSERT_TRUE(RenderPdf(pdf, page));
    PrintArea a = PdfArea(100, 50);
    EXPECT_EQ(a.height, a.width / 2);
    const std::uint32_t quadrants[4] = {kRed, kGreen, kBlue, kBlack};
    ExpectPicture(page, a, quadrants);
    // Selection of the red quarter only: the whole print area is red.
    Selection = Rect{10, 10, 59, 34};
    PrintToPdf(pdf);
    ASSERT_TRUE(RenderPdf(pdf, page));
    const std::uint32_t red[4] = {kRed, kRed, kRed, kRed};
    ExpectPicture(page, PdfArea(50, 25), red);
  }
}

TEST_F(PrintTest, CancellingTheBoxStopsTheJobAndLeavesNoFile) {
  // A large picture takes many bands; Cancel is pressed as soon as the box handles messages.
  LoadPicture(3000, 2000, true);
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
  std::string pdf = dir_ + "/cancelled.pdf";
  OnNextDialog([pdf](WindowHandle dlg) {
    SetDialogItemText(dlg, 101, pdf);
    PressButton(dlg, 1);
  });
  OnNextDialog([](WindowHandle box) { PressButton(box, 2); });
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  EXPECT_EQ(PrintCancelled, 1);
  EXPECT_EQ(PrintCancelBox, 0u);
  EXPECT_TRUE(IsWindowEnabledNow(window_));  // usable again at once
  EXPECT_FALSE(fs::exists(pdf));
  for (auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
}

TEST_F(PrintTest, AnOutputFileThatCannotBeMadeIsReportedAndPrintsNothing) {
  LoadPicture(64, 48, true);
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
  OnNextDialog([this](WindowHandle dlg) {
    SetDialogItemText(dlg, 101, dir_ + "/no/such/folder/out.pdf");
    PressButton(dlg, 1);
  });
  OnNextDialog([](WindowHandle) {});  // the Cancel Printing box
  OnNextDialog([](WindowHandle box) { PressButton(box, 1); });  // the report
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  EXPECT_EQ(PrintStartFailed, 1);
  EXPECT_TRUE(IsWindowEnabledNow(window_));
  EXPECT_FALSE(fs::exists(dir_ + "/no"));
}

TEST_F(PrintTest, CancelInPrintToFileBoxPrintsNothing) {
  LoadPicture(64, 48, true);
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, 2); });
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  EXPECT_EQ(PrintCancelBox, 0u);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.path().extension() == ".pdf";
  EXPECT_EQ(files, 0);
}

TEST_F(PrintTest, AVanishedQueueIsReportedOnceAndPrintsNothing) {
  LoadPicture(64, 48, true);
  ASSERT_TRUE(ProfileWriteString("windows", "device", "kavelund-gone-queue,CUPS,usb://nowhere"));
  OnNextDialog([](WindowHandle box) { PressButton(box, 1); });
  EXPECT_EQ(GetPrinterDC(), 0u);
  EXPECT_EQ(ClearDialogHandlers(), 0);  // the report was shown
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);  // no second report, no box
  EXPECT_EQ(PrintCancelBox, 0u);
}

TEST_F(PrintTest, SelectPrinterListsTheDevicesSortedAndStoresTheChoice) {
  // [devices] is rewritten from the system's queues when the dialog opens, so the list
  // holds the PDF device and whatever queues this machine has.
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Printer Setup");
    int count = ListGetCount(GetDialogItem(dlg, 127));
    ASSERT_GE(count, 1);
    auto lower = [](std::string t) {
      for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    for (int i = 1; i < count; ++i)  // sorted without regard to case
      EXPECT_LE(lower(ListGetText(GetDialogItem(dlg, 127), i - 1)), lower(ListGetText(GetDialogItem(dlg, 127), i)));
    ASSERT_EQ(PrinterNames.size(), std::size_t(count));
    int pdf = -1;
    for (int i = 0; i < count; ++i)
      if (PrinterNames[i] == "PDF") pdf = i;
    ASSERT_GE(pdf, 0);
    EXPECT_EQ(ListGetText(GetDialogItem(dlg, 127), pdf), "PDF on FILE:");
    SelectListItem(dlg, 127, pdf);
    PressButton(dlg, 1);
  });
  EXPECT_EQ(DispatchCommand(window_, CMD_SELECT_PRINTER, 0), 1);
  EXPECT_EQ(ProfileGetString("windows", "device", ""), "PDF,PDF,FILE:");
  EXPECT_EQ(ProfileGetString("devices", "PDF", ""), "PDF,FILE:");

  // Opened again: the stored printer is selected; a double click acts as OK.
  OnNextDialog([](WindowHandle dlg) {
    int sel = ListGetCurSel(GetDialogItem(dlg, 127));
    ASSERT_GE(sel, 0);
    EXPECT_EQ(PrinterNames[sel], "PDF");
    DoubleClickListItem(dlg, 127, sel);
  });
  EXPECT_EQ(RunPrinterSetup(window_), 1);
}

TEST_F(PrintTest, SetupKeepsTheChosenPaperForTheDevice) {
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
  bool shown = false;
  OnNextPrinterSetup([&](std::string& paper, bool& landscape) {
    shown = true;
    paper = "A5";
    landscape = true;
    return true;
  });
  OnNextDialog([](WindowHandle dlg) {
    for (int i = 0; i < int(PrinterNames.size()); ++i)
      if (PrinterNames[i] == "PDF") SelectListItem(dlg, 127, i);
    PressButton(dlg, 130);
    PressButton(dlg, 2);
  });
  EXPECT_EQ(RunPrinterSetup(window_), 0);
  EXPECT_TRUE(shown);
  // A5 landscape: 210 mm across at 300 dpi.
  PrinterDc after = CreatePrinterDc("PDF", "PDF", "FILE:");
  EXPECT_NEAR(GetPrinterCaps(after, PrinterCap::HorzRes), 2480, 2);
  EXPECT_NEAR(GetPrinterCaps(after, PrinterCap::VertRes), 1748, 2);
  DeletePrinterDc(after);
  EXPECT_EQ(ProfileGetString("PDF,FILE:", "Paper", ""), "A5");
  EXPECT_EQ(ProfileGetString("PDF,FILE:", "Orientation", ""), "Landscape");
  EXPECT_EQ(ProfileGetString("PDF,FILE:", "Margins", ""), "0.00,0.00,0.00,0.00");
}

TEST_F(PrintTest, StoredSetupIsReadByEveryNewContext) {
  // As after a restart: only the settings file carries the choice.
  ASSERT_TRUE(ProfileWriteString("PDF,FILE:", "Paper", "Letter"));
  ASSERT_TRUE(ProfileWriteString("PDF,FILE:", "Orientation", "Portrait"));
  ASSERT_TRUE(ProfileWriteString("PDF,FILE:", "Margins", "72,36,72,36"));
  PrinterDc dc = CreatePrinterDc("PDF", "PDF", "FILE:");
  EXPECT_EQ(GetPrinterCaps(dc, PrinterCap::HorzRes), 2550 - 600);  // 8.5 in less 2 x 1 in
  EXPECT_EQ(GetPrinterCaps(dc, PrinterCap::VertRes), 3300 - 300);  // 11 in less 2 x 0.5 in
  EXPECT_EQ(GetPrinterCaps(dc, PrinterCap::PhysicalOffsetX), 300);
  EXPECT_EQ(GetPrinterCaps(dc, PrinterCap::PhysicalOffsetY), 150);
  DeletePrinterDc(dc);
  // Damaged values are ignored.
  ASSERT_TRUE(ProfileWriteString("PDF,FILE:", "Paper", "NoSuchPaper"));
  ASSERT_TRUE(ProfileWriteString("PDF,FILE:", "Margins", "-5,x"));
  dc = CreatePrinterDc("PDF", "PDF", "FILE:");
  EXPECT_GT(GetPrinterCaps(dc, PrinterCap::HorzRes), 2400);
  EXPECT_EQ(GetPrinterCaps(dc, PrinterCap::PhysicalOffsetX), 0);
  DeletePrinterDc(dc);
}


TEST_F(PrintTest, SettingsChangeSetsThePrintItemFromThePrinter) {
  MenuHandle menu = GetWindowMenu(window_);
  ASSERT_NE(menu, 0u);
  // The PDF device takes pictures: the item is enabled again.
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF,PDF,FILE:"));
  EnableMenuItem(menu, CMD_PRINT, BY_COMMAND, ITEM_GRAYED);
  SendWindowMessage(window_, MSG_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(GetMenuItemState(menu, CMD_PRINT, BY_COMMAND) & (ITEM_GRAYED | ITEM_DISABLED), 0);
  // No printer (an incomplete entry): the item is left as it is.
  ASSERT_TRUE(ProfileWriteString("windows", "device", "PDF"));
  EnableMenuItem(menu, CMD_PRINT, BY_COMMAND, ITEM_GRAYED);
  SendWindowMessage(window_, MSG_SETTINGCHANGE, 0, 0);
  EXPECT_NE(GetMenuItemState(menu, CMD_PRINT, BY_COMMAND) & ITEM_GRAYED, 0);
}

// Through a real queue: tests/imaging/ui/print_cups.sh makes a queue with the cups-pdf
// backend and names it (and the folder where cups-pdf puts its files) in the environment.
class PrintThroughCups : public PrintTest {
 protected:
  void SetUp() override {
    const char* queue = std::getenv("KV_PRINT_QUEUE");
    const char* out = std::getenv("KV_PRINT_OUTDIR");
    if (!queue || !*queue || !out || !*out)
      GTEST_SKIP() << "no test queue (run by tests/imaging/ui/print_cups.sh)";
    queue_ = queue;
    outDir_ = out;
    PrintTest::SetUp();
    ASSERT_TRUE(ProfileWriteString("windows", "device", queue_ + ",CUPS,cups-pdf:/"));
  }
  // The PDF files cups-pdf has written so far.
  std::vector<std::string> OutputFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(outDir_, ec))
      if (e.path().extension() == ".pdf") out.push_back(e.path().string());
    return out;
  }
  // What `command` writes to its standard output.
  static std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) text += buf;
      pclose(p);
    }
    return text;
  }
  std::string queue_, outDir_;
};

TEST_F(PrintThroughCups, PictureArrivesOnThePageWhereTheGeometrySays) {
  if (!ToolAvailable("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  std::vector<std::string> before = OutputFiles();
  LoadPicture(64, 48, false);  // drawn from the file in bands
  PrinterDc dc = GetPrinterDC();
  ASSERT_NE(dc, 0u) << "the test queue is not seen through the print system";
  EXPECT_NE(GetPrinterCaps(dc, PrinterCap::RasterCaps) & RC_DIBTODEV, 0);
  PrinterMetrics m{GetPrinterCaps(dc, PrinterCap::HorzRes), GetPrinterCaps(dc, PrinterCap::VertRes),
                   GetPrinterCaps(dc, PrinterCap::LogPixelsX), GetPrinterCaps(dc, PrinterCap::LogPixelsY)};
  int offsetX = GetPrinterCaps(dc, PrinterCap::PhysicalOffsetX);
  int offsetY = GetPrinterCaps(dc, PrinterCap::PhysicalOffsetY);
  DeletePrinterDc(dc);
  ASSERT_GT(m.logPixelsX, 0);

  OnNextDialog([](WindowHandle) {});  // the Cancel Printing box, left alone
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  int job = LastPrintJobId();
  ASSERT_GT(job, 0);

  // Wait for the backend to write the job's file.
  std::string pdf;
  for (int i = 0; i < 600 && pdf.empty(); ++i) {
    for (const std::string& f : OutputFiles())
      if (std::find(before.begin(), before.end(), f) == before.end()) pdf = f;
    if (pdf.empty()) usleep(100000);
  }
  ASSERT_FALSE(pdf.empty()) << "no output from the queue; jobs:\n"
                            << CommandOutput("lpstat -W all -o " + queue_ + " 2>&1");
  usleep(500000);  // the backend finishes writing the file it created
  RgbImage page;
  ASSERT_TRUE(RenderPdf(pdf, page));
  FileDelete(pdf);

  // The page is rendered at 300 dpi; the device's pixels are scaled to it.
  double scale = 300.0 / m.logPixelsX;
  PrintArea a = PrintRectangle(m, 64, 48);
  PrintArea onPage{int((a.left + offsetX) * scale), int((a.top + offsetY) * scale), int(a.width * scale),
                   int(a.height * scale)};
  EXPECT_EQ(a.left, m.logPixelsX / 2);
  EXPECT_EQ(a.top, m.logPixelsY);
  const std::uint32_t quadrants[4] = {kRed, kGreen, kBlue, kBlack};
  ExpectPicture(page, onPage, quadrants);
}

TEST_F(PrintThroughCups, CancelLeavesNoJobInTheQueue) {
  std::vector<std::string> before = OutputFiles();
  LoadPicture(4000, 3000, true);
  int jobBefore = LastPrintJobId();
  OnNextDialog([](WindowHandle box) { PressButton(box, 2); });
  EXPECT_EQ(DispatchCommand(window_, CMD_PRINT, 0), 1);
  EXPECT_EQ(PrintCancelled, 1);
  EXPECT_TRUE(IsWindowEnabledNow(window_));
  EXPECT_EQ(LastPrintJobId(), jobBefore);  // no job was made
  EXPECT_EQ(CommandOutput("lpstat -o " + queue_ + " 2>/dev/null"), "");
  sleep(2);
  EXPECT_EQ(OutputFiles().size(), before.size());
}

}  // namespace
