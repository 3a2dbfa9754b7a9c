// Slide view timings (run by bench/build_bench.sh): a catalog of N records with 112 x 84
// thumbnails, the main window at 1024 x 768 offscreen; the time from Slide View to every
// slide painted, and of a one-page scroll (page down, every slide painted), averaged over
// the pages of the catalog.
//   slide_view_bench DIR [N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/catalog_record.h"
#include "catalog/ui/slide_view.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds from a to b.
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A 112 x 84, 24-bit DIB whose header is written by WriteInfoHeader. Only w * 3 bytes of each row
// are set; 336 is already a multiple of four, so rows have no padding.
MemHandle Thumbnail(int seed) {
  const int w = 112, h = 84;
  std::size_t stride = std::size_t(DibRowStride(w, 24));
  MemHandle dib = MemAlloc(kInfoHeaderSize + stride * h);
  auto bytes = MemLock(dib);
  BitmapInfoHeader info;
  info.biWidth = w;
  info.biHeight = h;
  info.biBitCount = 24;
  WriteInfoHeader(bytes, info);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) bytes[kInfoHeaderSize + std::size_t(y) * stride + std::size_t(x)] = std::uint8_t(seed * 7 + x + y);
  return dib;
}

// Writes count records IMG00000.BMP onward, each 640 x 480 at 24 bits with an empty description.
// The result of each write is not checked.
void MakeCatalog(int count) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "IMG%05d.BMP", i);
    std::string key = name;
    ScopedMem rec(ReadCatalogRecord(key));
    std::uint8_t* r = MemLock(rec.get()).data();
    SetRecordText(r, kRecName, name);
    SetRecordText(r, kRecPrimaryPath, "/pictures");
    PutU16LE(r + kRecWidth, 640);
    PutU16LE(r + kRecHeight, 480);
    PutU16LE(r + kRecBitsPerPixel, 24);
    ScopedMem thumb(Thumbnail(i));
    WriteCatalogRecord("", thumb.get(), rec.get());
  }
}

// Forces a paint of every slide that has a window, then handles pending messages, so the timings
// include the painting.
void PaintSlides() {
  for (const SlideRecord& s : SlideTable)
    if (s.window) UpdateWindow(s.window);
  ProcessPendingMessages();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: slide_view_bench DIR [N]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string dir = argv[1];
  // N defaults to 2000; atoi gives 0 for text that is not a number.
  int count = argc > 2 ? std::atoi(argv[2]) : 2000;
  AppInit(argc, argv);
  InstallMessageDialogs();
  RegisterKavelundClasses();
  SetCatalogPaths(dir + "/Bench.cat");
  // The catalog is built without durable writes, which are turned on again before any timing.
  SetCatalogDurable(false);
  Clock::time_point t0 = Clock::now();
  MakeCatalog(count);
  Clock::time_point t1 = Clock::now();
  SetCatalogDurable(true);
  CloseCatalogFiles(0, 1);  // the view loads the index as a fresh start does

  WindowHandle main = CreateMainWindow(SHOW_NORMAL);
  Rect r = GetWindowRect(main);
  // The window keeps its position at 1024 x 768, and messages are handled so that the layout
  // settles before the clock starts.
  MoveAppWindow(main, r.left, r.top, 1024, 768, true);
  ProcessPendingMessages();

  Clock::time_point open0 = Clock::now();
  SendWindowMessage(main, MSG_COMMAND, CMD_SLIDE_VIEW, 0);
  PaintSlides();
  Clock::time_point open1 = Clock::now();

  int pages = 0;
  double scrollTotal = 0, scrollWorst = 0;
  // Pages down until the first slide stops changing. The last press, which moves nothing, ends the
  // loop and is not counted.
  for (;;) {
    int before = IndexWord(kIndexFirstSlide);
    Clock::time_point s0 = Clock::now();
    SendWindowMessage(main, MSG_VSCROLL, SCROLL_PAGEDOWN, 0);
    PaintSlides();
    double ms = Ms(s0, Clock::now());
    if (IndexWord(kIndexFirstSlide) == before) break;
    ++pages;
    scrollTotal += ms;
    if (ms > scrollWorst) scrollWorst = ms;
  }
  std::printf("records %d, slides %d (%d x %d)\n", count, SlideCount, SlideColumns, SlideRows);
  std::printf("catalog made in %.0f ms\n", Ms(t0, t1));
  std::printf("slide view open to painted: %.1f ms\n", Ms(open0, open1));
  std::printf("page down to painted: %.1f ms average, %.1f ms worst over %d pages\n",
              pages ? scrollTotal / pages : 0.0, scrollWorst, pages);
  DestroyAppWindow(main);
  return 0;
}
