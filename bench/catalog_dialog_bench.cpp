// Catalog dialog timings: opening the Browse / Search dialog on a catalog of 2047 records,
// searching and showing all from it, and making the thumbnail of a 4000 x 3000 picture in the
// Catalog Image dialog. Built and run by bench/catalog_dialog_bench.sh (offscreen Qt, Release).
// The dialogs are driven as the UI tests drive them; each figure is the median of 5 runs in
// milliseconds of wall time, with the process's processor time in brackets.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "catalog/ui/browse_dialog.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "formats/ui/load_image_file.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/message_dialogs.h"

namespace {

// Time points of both clocks: the wall clock, and the processor time of this process (which
// other work on a busy machine hardly changes).
struct Stamp {
  // Reading of steady_clock.
  std::chrono::steady_clock::time_point wall;
  // Processor time of the process at the same moment, in milliseconds.
  double cpuMs;
};
// CLOCK_PROCESS_CPUTIME_ID counts the processor time of all the process's threads. For example, 2
// s and 500000000 ns gives 2500.0.
double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
struct Clock {
  static Stamp now() { return Stamp{std::chrono::steady_clock::now(), CpuMs()}; }
};
struct Timing {
  double wall, cpu;
};
// Both readings are taken at the call, so the two figures cover almost the same span.
Timing Since(const Stamp& t) {
  return Timing{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t.wall).count(),
                CpuMs() - t.cpuMs};
}
// Wall and processor medians are taken separately, so the two figures may come from different
// runs. The result is formatted as "wall (cpu)". v must not be empty.
std::string Median(std::vector<Timing> v) {
  std::vector<double> w, c;
  for (const Timing& t : v) {
    w.push_back(t.wall);
    c.push_back(t.cpu);
  }
  std::sort(w.begin(), w.end());
  std::sort(c.begin(), c.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.1f (%.1f)", w[w.size() / 2], c[c.size() / 2]);
  return text;
}

// Writes record i as catalog_bench's Put does, with a 112 x 84, 24-bit thumbnail and a fixed
// description.
bool Put(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "R%05d.GIF", i);
  std::string n = name;
  ScopedMem rec(ReadCatalogRecord(n));
  if (!rec.get()) return false;
  std::uint8_t* p = MemLock(rec.get()).data();
  SetRecordText(p, kRecName, name);
  SetRecordText(p, kRecKeywords, "K" + std::to_string(i % 50) + " PHOTO SAMPLE");
  SetRecordText(p, kRecFormat, i % 2 ? "GIF89a" : "BMP");
  SetRecordText(p, kRecFileDate, i % 3 ? "01-15-1992" : "07-04-1998");
  SetRecordText(p, kRecPrimaryPath, "/home/user/pictures");
  PutU16LE(p + kRecWidth, static_cast<std::uint16_t>(320 + (i % 7) * 100));
  PutU16LE(p + kRecHeight, 240);
  PutU16LE(p + kRecBitsPerPixel, 8);
  // 40 header bytes plus 112 * 84 * 3 = 28224 pixel bytes, with no colour table at 24 bits. Every
  // byte starts as i, and the header fields then overwrite the first 16 bytes.
  std::vector<std::uint8_t> thumb(40 + 112 * 84 * 3, static_cast<std::uint8_t>(i));
  PutU32LE(thumb.data(), 40);
  PutU32LE(thumb.data() + 4, 112);
  PutU32LE(thumb.data() + 8, 84);
  PutU16LE(thumb.data() + 12, 1);
  PutU16LE(thumb.data() + 14, 24);
  // The bytes are copied into a MemAlloc block because WriteCatalogRecord takes a MemHandle.
  ScopedMem t(MemAlloc(thumb.size()));
  std::copy(thumb.begin(), thumb.end(), MemLock(t.get()).data());
  return WriteCatalogRecord("A sample picture", t.get(), rec.get()) == 1;
}

// Writes a 24-bit BMP file: a 14-byte file header and a 40-byte info header (54 bytes), then
// bottom-up rows. For 4000 x 3000 the stride is 12000, so the file is 36000054 bytes.
bool WriteBigPicture(const std::string& path, int w, int h) {
  // Rows are padded to a multiple of four bytes: w = 5 gives 15 bytes, rounded to 16.
  const std::uint32_t stride = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4);
  std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(stride) * h);
  std::uint8_t* p = bytes.data();
  p[0] = 'B';
  p[1] = 'M';
  PutU32LE(p + 2, static_cast<std::uint32_t>(bytes.size()));
  PutU32LE(p + 10, 54);
  PutU32LE(p + 14, 40);
  PutU32LE(p + 18, static_cast<std::uint32_t>(w));
  PutU32LE(p + 22, static_cast<std::uint32_t>(h));
  PutU16LE(p + 26, 1);
  PutU16LE(p + 28, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p + 54 + static_cast<std::size_t>(y) * stride + x * 3;
      // BMP pixels are stored blue, green, red: x, y and x + y, each modulo 256.
      px[0] = static_cast<std::uint8_t>(x);
      px[1] = static_cast<std::uint8_t>(y);
      px[2] = static_cast<std::uint8_t>(x + y);
    }
  return WriteWholeFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp/catalog_dialog_bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Made absolute so the paths written into the settings do not depend on the current directory.
  dir = std::filesystem::absolute(dir).string();
  // The offscreen platform is set only when none is set already, while the settings file is always
  // redirected into the bench directory.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KAVELUND_INI", (dir + "/win.ini").c_str(), 1);
  AppInit(argc, argv);
  StartTestDriver();
  // One catalog entry: the name Bench, the data file path and *.bmp, separated by commas.
  ProfileWriteString("Kavelund", "Catalog1", "Bench," + dir + "/Bench.cat,*.bmp");
  ProfileWriteString("Kavelund", "Catalogs", "1");
  // The in-memory count is set as well as the setting, so that selecting catalog 1 sees it.
  CatalogCount = 1;
  SelectCatalogNumber(1);
  for (int i = 0; i < 2047; ++i)
    if (!Put(i)) {
      std::fprintf(stderr, "write %d failed\n", i);
      return 1;
    }
  // The dialog message presenter is installed only after the records are written.
  InstallMessageDialogs();

  std::vector<Timing> load;
  for (int run = 0; run < 5; ++run) {
    Stamp t = Clock::now();
    CloseCatalogFiles(0, 1);
    OpenCatalogFiles();
    CloseCatalogFiles(0, 0);
    load.push_back(Since(t));
  }
  std::vector<Timing> open, search, special, showAll;
  for (int run = 0; run < 5; ++run) {
    CloseCatalogFiles(0, 1);  // each run loads the index afresh, as after start-up
    KeywordQuery = "K17 K3*";
    SpecialQuery.clear();
    Stamp start = Clock::now();
    // The callback runs once the browse dialog is up, so open time runs from start to its entry.
    // It times a keyword search, a special search and Show All, then presses button 2 so that
    // RunBrowse returns.
    OnNextDialog([&](WindowHandle dlg) {
      open.push_back(Since(start));
      Stamp t = Clock::now();
      PressButton(dlg, IDC_BROWSE_SEARCH);
      search.push_back(Since(t));
      // The keywords are emptied so that the second search uses the special query alone.
      SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, "");
      SetDialogItemText(dlg, IDC_BROWSE_SPECIAL, "@W>600 @D>06-01-1995");
      t = Clock::now();
      PressButton(dlg, IDC_BROWSE_SEARCH);
      special.push_back(Since(t));
      t = Clock::now();
      PressButton(dlg, IDC_BROWSE_SHOW_ALL);
      showAll.push_back(Since(t));
      PressButton(dlg, 2);
    });
    std::string path;
    RunBrowse(0, path);
  }
  std::printf("| records | index load alone | open browse dialog | keyword search | special search | show all |\n"
              "|---|---|---|---|---|---|\n");
  std::printf("| 2047 | %s | %s | %s | %s | %s |\n\n", Median(load).c_str(), Median(open).c_str(),
              Median(search).c_str(), Median(special).c_str(), Median(showAll).c_str());

  SetMessagePresenter(nullptr);  // messages to standard error from here on
  SetCatalogPaths(dir + "/Thumb.cat");  // the first catalog is full
  const std::string big = dir + "/big.bmp";
  if (!WriteBigPicture(big, 4000, 3000)) return 1;
  // The picture becomes the current image through the load pipeline, with warnings turned off.
  CurrentFileName = big;
  DisplayWarnings = 0;
  if (!LoadImageFile(0)) {
    std::fprintf(stderr, "cannot load %s\n", big.c_str());
    return 1;
  }
  std::vector<Timing> make, redraw;
  for (int run = 0; run < 5; ++run) {
    // Each run times the first pixel read after the press (the thumbnail made and drawn) and a
    // second read (only drawn).
    OnNextDialog([&](WindowHandle dlg) {
      // The first drawing makes the thumbnail; a click remakes it; the last only draws it.
      PressButton(dlg, IDC_CATIMG_THUMBNAIL);
      Stamp t = Clock::now();
      ControlPixel(dlg, IDC_CATIMG_THUMBNAIL, 0, 0);
      make.push_back(Since(t));
      t = Clock::now();
      ControlPixel(dlg, IDC_CATIMG_THUMBNAIL, 0, 0);
      redraw.push_back(Since(t));
      PressButton(dlg, run == 4 ? 1 : 2);  // the last run stores it, to show what was made
    });
    std::string path = big;
    RunCatalogImage(0, "Catalog an Image", kCatalogCurrentImage, path);
  }
  // Records are keyed by the file's name alone, without its directory.
  std::string key = "big.bmp";
  ScopedMem rec(ReadCatalogRecord(key));
  // The thumbnail is read only when the record was found; otherwise the handle stays 0.
  ScopedMem thumb(rec.get() ? ReadThumbnail(rec.get(), CatalogDataFile()) : 0);
  CloseCatalogFiles(0, 0);
  if (!thumb.get()) {
    std::fprintf(stderr, "no thumbnail was stored\n");
    return 1;
  }
  const std::uint8_t* t = MemLock(thumb.get()).data();
  std::printf("| picture | thumbnail made | make thumbnail and draw | draw kept thumbnail |\n|---|---|---|---|\n");
  // Offsets 4 and 8 of the stored thumbnail's header hold its width and height.
  std::printf("| 4000 x 3000, 24 bits | %u x %u | %s | %s |\n", GetU32LE(t + 4), GetU32LE(t + 8),
              Median(make).c_str(), Median(redraw).c_str());
  ClearImage();
  CloseCatalogFiles(0, 1);
  std::filesystem::remove_all(dir);
  return 0;
}
