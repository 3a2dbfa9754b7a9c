// Catalog timings: a catalog grown to 2047 records with thumbnails, measured at 100, 500,
// 1000 and 2047 records. Built and run by bench/catalog_bench.sh; writes are flushed to disk
// as in real use. Prints one Markdown table row per size (milliseconds, median of 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/match_query.h"
#include "catalog/rebuild_index.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

// Runs f runs times and returns the median wall-clock duration in milliseconds. The sorted times
// are indexed at size / 2, so with 5 runs the third fastest is taken. runs must be at least 1, or
// an empty vector is indexed.
double Ms(const std::function<void()>& f, int runs = 5) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// An 80 x 60 8-bit thumbnail: header, 256 colours, rows.
MemHandle Thumbnail(int seed) {
  // A 40-byte header, 256 four-byte colours (1024 bytes) and 80 * 60 one-byte pixels: 5864 bytes.
  const std::size_t size = 40 + 1024 + 80 * 60;
  MemHandle h = MemAlloc(size);
  std::uint8_t* p = MemLock(h).data();
  // Little-endian header fields at offsets 0, 4, 8, 12 and 14: the header length 40, width 80,
  // height 60, one plane and 8 bits per pixel.
  PutU32LE(p, 40);
  PutU32LE(p + 4, 80);
  PutU32LE(p + 8, 60);
  PutU16LE(p + 12, 1);
  PutU16LE(p + 14, 8);
  // Colours and pixels get a pattern shifted by seed, so the thumbnails differ; each value wraps
  // modulo 256.
  for (std::size_t i = 40; i < size; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return h;
}

// Fills the record read for name with sample fields derived from i and writes it with a
// description of descLength 'd' characters and a new thumbnail. True only when WriteCatalogRecord
// returns 1. i % 50 makes 50 keyword groups: "K17" is given to i = 17, 67, 117 and so on.
bool Put(const std::string& name, int i, std::size_t descLength) {
  std::string n = name;
  ScopedMem rec(ReadCatalogRecord(n));
  if (!rec.get()) return false;
  std::uint8_t* p = MemLock(rec.get()).data();
  SetRecordText(p, kRecName, name);
  SetRecordText(p, kRecKeywords, "K" + std::to_string(i % 50) + " PHOTO SAMPLE");
  SetRecordText(p, kRecFormat, i % 2 ? "GIF89a" : "BMP");
  // Every third record (i % 3 == 0) gets the later date.
  SetRecordText(p, kRecFileDate, i % 3 ? "01-15-1992" : "07-04-1998");
  SetRecordText(p, kRecPrimaryPath, "/home/user/pictures");
  // Widths run from 320 to 920 in steps of 100 as i % 7 goes from 0 to 6.
  PutU16LE(p + kRecWidth, static_cast<std::uint16_t>(320 + (i % 7) * 100));
  PutU16LE(p + kRecHeight, 240);
  PutU16LE(p + kRecBitsPerPixel, 8);
  std::string desc(descLength, 'd');
  ScopedMem thumb(Thumbnail(i));
  return WriteCatalogRecord(desc.c_str(), thumb.get(), rec.get()) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp/catalog_bench";
  // The directory is wiped and made again, so each run starts from an empty catalog.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SetCatalogPaths(dir + "/Bench.cat");
  std::printf("| records | data MB | load | keyword search | special search | uncatalog | write into reused slot | rewrite in place | rebuild |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  int made = 0;
  // Records accumulate across sizes: made carries over, so each size writes only the records from
  // made up to target.
  for (int target : {100, 500, 1000, 2047}) {
    for (; made < target; ++made) {
      char name[16];
      std::snprintf(name, sizeof name, "R%05d.GIF", made);
      // Description lengths cycle from 100 to 299 bytes.
      if (!Put(name, made, 100 + made % 200)) {
        std::fprintf(stderr, "write %d failed\n", made);
        return 1;
      }
    }
    double load = Ms([] {
      // Closing with (0, 1) before the open makes each run load the index afresh, as the other
      // benches do.
      CloseCatalogFiles(0, 1);
      OpenCatalogFiles();
      CloseCatalogFiles(0, 0);
    });
    double keyword = Ms([] { SearchCatalog("K17 K3*", "", "", 2); });
    double special = Ms([] { SearchCatalog("", "", "@W>600 @D>06-01-1995", 2); });
    // Uncatalog a record, then write a new one of the same size: it takes the freed slot.
    std::vector<double> tu, tw;
    for (int k = 0; k < 5; ++k) {
      // At size 100 the victims are 99, 86, 73, 60 and 47; at 500 they are 499 down to 447, all at
      // or above the previous size.
      const int victim = target - 1 - k * 13;  // not removed at an earlier size
      char name[16], fresh[16];
      std::snprintf(name, sizeof name, "R%05d.GIF", victim);
      // made only grows, so names built from made * 10 + k never repeat across sizes: 1000 to 1004
      // after the first size.
      std::snprintf(fresh, sizeof fresh, "S%05d.GIF", made * 10 + k);
      std::string n = name;
      auto t0 = std::chrono::steady_clock::now();
      {
        // Reading the record makes it the current one, which UncatalogCurrent then removes.
        ScopedMem rec(ReadCatalogRecord(n));
        UncatalogCurrent();
        CloseCatalogFiles(0, 0);
      }
      auto t1 = std::chrono::steady_clock::now();
      // The same i and description length as the victim, and a name of the same length, give a
      // record of the same size as the one removed.
      Put(fresh, victim, 100 + victim % 200);
      auto t2 = std::chrono::steady_clock::now();
      tu.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      tw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // With 5 samples, index 2 of each sorted vector is the median.
    std::sort(tu.begin(), tu.end());
    std::sort(tw.begin(), tw.end());
    // R00001 was written with a 101-byte description; rewriting it with 50 bytes keeps it within
    // its slot.
    double rewrite = Ms([&] { Put("R00001.GIF", 1, 50); });
    long long dataBytes = static_cast<long long>(std::filesystem::file_size(dir + "/Bench.cat"));
    // The rebuild is timed once, not five times.
    double rebuild = Ms([] { RebuildCatalogFiles(); }, 1);
    // Data size in MB of 1048576 bytes.
    std::printf("| %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f |\n", target, dataBytes / 1048576.0, load,
                keyword, special, tu[2], tw[2], rewrite, rebuild);
    std::fflush(stdout);
  }
  CloseCatalogFiles(0, 1);
  std::filesystem::remove_all(dir);
  return 0;
}
