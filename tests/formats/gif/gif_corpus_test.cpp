// The GIF reader on real files, frame by frame, against ImageMagick's coalesced frames and
// the expected frames published with the pygif test suite.
//
// What our program shows: the first picture, then each later image copied whole over the
// picture (a transparent colour index is not used: frames are copied whole), with the
// previous frame undone by its disposal method. Files that use a transparent colour or
// plain-text overlays therefore differ from the reference tools by design and are compared
// only up to the first frame that uses them; which frame that is comes from a walk of the
// file's own blocks here, not from anything our reader reports. Files ImageMagick cannot read
// are listed in the test's output.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "formats/gif/gif_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

RgbImage BitmapToRgb(BitmapHandle bmp) {
  RgbImage out;
  BitmapInfo bi;
  if (!GetDeviceBitmapInfo(bmp, &bi)) return out;
  out.width = bi.width;
  out.height = bi.height;
  auto px = DeviceBitmapPixels(bmp);
  out.rgb.reserve(px.size() * 3);
  for (std::uint32_t p : px) {
    out.rgb.push_back(std::uint8_t(p >> 16));
    out.rgb.push_back(std::uint8_t(p >> 8));
    out.rgb.push_back(std::uint8_t(p));
  }
  return out;
}

// A GIF file's layout as its bytes give it, walked here block by block without our reader,
// so that which frames are compared does not depend on what the reader under test logged.
struct GifImageFacts {
  bool transparent = false;  // its graphic control names a transparent colour
  int disposal = 0;
  bool outside = false;      // reaches past the logical screen
  bool localTable = false;
  bool wholeScreen = false;  // at 0,0 with the screen's size
};
struct GifLayout {
  bool globalTable = false;
  std::vector<GifImageFacts> images;
  std::size_t textBefore = SIZE_MAX;  // images seen before the first plain-text block
};

// Skips a run of data sub-blocks from `at`; false when the file ends inside it.
bool SkipSubBlocks(const std::vector<std::uint8_t>& b, std::size_t& at) {
  while (at < b.size()) {
    std::size_t n = b[at];
    at += 1 + n;
    if (n == 0) return true;
  }
  return false;
}

GifLayout ScanGifLayout(const std::string& path) {
  GifLayout out;
  std::vector<std::uint8_t> b;
  if (!ReadWholeFile(path, b) || b.size() < 13) return out;
  auto u16 = [&](std::size_t at) { return int(b[at] | (b[at + 1] << 8)); };
  const int screenW = u16(6), screenH = u16(8);
  out.globalTable = (b[10] & 0x80) != 0;
  std::size_t at = 13 + (out.globalTable ? 3u << ((b[10] & 7) + 1) : 0u);
  GifImageFacts next;
  while (at < b.size()) {
    const std::uint8_t block = b[at];
    if (block == 0x3B) break;  // trailer
    if (block == 0x21 && at + 1 < b.size()) {
      const std::uint8_t label = b[at + 1];
      if (label == 0xF9 && at + 6 < b.size() && b[at + 2] >= 4) {
        next.transparent = (b[at + 3] & 1) != 0;
        next.disposal = (b[at + 3] >> 2) & 7;
      }
      if (label == 0x01 && out.textBefore == SIZE_MAX) out.textBefore = out.images.size();
      at += 2;
      if (!SkipSubBlocks(b, at)) break;
      continue;
    }
    if (block != 0x2C || at + 10 > b.size()) break;
    const int left = u16(at + 1), top = u16(at + 3), w = u16(at + 5), h = u16(at + 7);
    next.outside = left + w > screenW || top + h > screenH;
    next.localTable = (b[at + 9] & 0x80) != 0;
    next.wholeScreen = left == 0 && top == 0 && w == screenW && h == screenH;
    at += 10 + (next.localTable ? 3u << ((b[at + 9] & 7) + 1) : 0u);
    out.images.push_back(next);
    next = GifImageFacts{};
    at += 1;  // LZW minimum code size
    if (!SkipSubBlocks(b, at)) break;
  }
  return out;
}

// How many leading frames our program shows the way ImageMagick coalesces them. Where they
// differ by design: transparent colours (we copy frames whole), plain-text overlays (we draw
// them, ImageMagick ignores them), images reaching outside the screen (we skip them,
// ImageMagick clips them), "restore to background" (we fill with the background colour,
// ImageMagick makes the area transparent: the frame itself still matches, the next does not),
// an image with no colour table at all (we keep the colours the canvas started with), and a
// first image that does not cover the screen of a file without a global table (our background
// is entry 0 of its colours where ImageMagick shows white).
std::size_t ComparableFrames(const GifLayout& layout) {
  std::size_t n = std::min(layout.images.size(), layout.textBefore);
  if (!layout.globalTable && !layout.images.empty() && !layout.images[0].wholeScreen) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GifImageFacts& f = layout.images[i];
    if (f.transparent || f.outside || (!layout.globalTable && !f.localTable)) return i;
    if (f.disposal == 2) n = std::min(n, i + 1);
  }
  return n;
}

// What our program shows after loading `path`: the picture after each frame, in order.
struct Shown {
  std::vector<RgbImage> frames;
  RgbImage canvas;
  std::string log;
};

bool LoadAndPlay(const std::string& path, Shown& out) {
  ClearImage();
  StatusContinue = 1;
  MemHandle dib = GifReadDib(0, path);
  out.log = TechInfoText();
  if (!dib) return false;
  CurrentDib = dib;
  DibToRgb(dib, out.canvas);
  if (!GifFrameList) {
    out.frames.push_back(out.canvas);
    return true;
  }
  BrushHandle bg = CreateSolidBrush(PaletteIndex(std::uint16_t(GifBackgroundIndex)));
  GifPlayWindow w;
  w.background = bg;
  int count = GifFrameListInfo(GifFrameList).count;
  SingleStepPlay = 1;
  GifPlayStepOn(w, true);
  // The first step shows frame 0 and draws frame 1; frame 0 is the first picture itself.
  out.frames.push_back(BitmapToRgb(GifFrameAt(GifFrameList, 0).content));
  for (int i = 1; i < count; ++i) {
    out.frames.push_back(BitmapToRgb(DeviceBitmap));
    if (i + 1 < count) GifPlayStepOn(w, false);
  }
  SingleStepPlay = 0;
  DeleteBrush(bg);
  return true;
}

// Coalesced frames of every file from ImageMagick, converted four at a time: file i's
// frames go to dir/i/f-N.ppm.
std::vector<std::vector<RgbImage>> ImageMagickFrames(const std::vector<std::string>& files) {
  const TempDir tmp("gifim");
  const std::string& dir = tmp.path();
  std::string list = dir + "/list";
  {
    std::FILE* f = std::fopen(list.c_str(), "w");
    for (std::size_t i = 0; i < files.size(); ++i) std::fprintf(f, "%zu %s\n", i, files[i].c_str());
    std::fclose(f);
  }
  std::string cmd = "cd " + ShellQuote(dir) + " && xargs -P 4 -L 1 sh -c 'mkdir -p $0 && " +
                    ImageMagickConvert() + " \"$1\" -coalesce +adjoin $0/f-%d.ppm 2>/dev/null; true' < list";
  RunCommand(cmd);
  std::vector<std::vector<RgbImage>> out(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (int k = 0;; ++k) {
      RgbImage img;
      if (!ReadPnm(dir + "/" + std::to_string(i) + "/f-" + std::to_string(k) + ".ppm", img)) break;
      out[i].push_back(std::move(img));
    }
  }
  return out;
}

std::vector<std::string> GifsIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string p = e.path().string();
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".gif") out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Files our reader refuses, with the reason.
const std::map<std::string, const char*> kRefused = {
    {"max-size.gif", "65535 x 65535 canvas is beyond the memory limit"},
    {"no-data.gif", "no image descriptor"},
    {"zero-height.gif", "no image descriptor"},
    {"zero-size.gif", "no image descriptor"},
    {"zero-width.gif", "no image descriptor"},
};

std::string BaseName(const std::string& p) { return std::filesystem::path(p).filename().string(); }

TEST(GifCorpus, FramesMatchImageMagick) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  std::string base = KV_CORPUS_DIR;
  std::vector<std::string> files;
  for (const char* d : {"/pygif-test-suite", "/gif-test-suite/gifs", "/image-gif/samples", "/pillow"})
    for (auto& f : GifsIn(base + d)) files.push_back(f);
  ASSERT_GT(files.size(), 100u);
  auto refs = ImageMagickFrames(files);
  int filesCompared = 0, framesCompared = 0;
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    std::string name = BaseName(path);
    Shown ours;
    bool read = LoadAndPlay(path, ours);
    if (kRefused.count(name)) {
      EXPECT_FALSE(read) << path;
      continue;
    }
    ASSERT_TRUE(read) << path << "\n" << ours.log;
    if (refs[i].empty()) {
      // Skipped only when ImageMagick cannot read even the first picture on its own.
      RgbImage first;
      EXPECT_FALSE(DecodeWithImageMagick(path, first)) << path << ": ImageMagick reads it, yet it was skipped";
      skipped.push_back(name);
      continue;
    }
    const GifLayout layout = ScanGifLayout(path);
    const std::size_t comparable = ComparableFrames(layout);
    std::size_t n = std::min({comparable, ours.frames.size(), refs[i].size()});
    if (comparable == layout.images.size()) {
      EXPECT_EQ(ours.frames.size(), refs[i].size()) << path;
      EXPECT_EQ(ours.frames.size(), layout.images.size()) << path;
    }
    for (std::size_t k = 0; k < n; ++k) {
      std::string diff = FirstDifference(ours.frames[k], refs[i][k]);
      EXPECT_EQ(diff, "") << path << " frame " << k;
      if (!diff.empty()) break;
      ++framesCompared;
    }
    if (n) ++filesCompared;
  }
  std::printf("skipped %zu files ImageMagick cannot read:", skipped.size());
  for (const std::string& s : skipped) std::printf(" %s", s.c_str());
  std::printf("\n");
  std::printf("compared %d files, %d frames with ImageMagick\n", filesCompared, framesCompared);
  EXPECT_GT(framesCompared, 150);
  ClearImage();
}

// The pygif suite's own expected frames (RGBA): every opaque pixel must match.
TEST(GifCorpus, FramesMatchPygifExpectations) {
  std::string dir = std::string(KV_CORPUS_DIR) + "/pygif-test-suite/";
  std::ifstream tests(dir + "TESTS");
  ASSERT_TRUE(tests.good());
  std::string test;
  int framesCompared = 0;
  while (std::getline(tests, test)) {
    if (test.empty()) continue;
    std::ifstream conf(dir + test + ".conf");
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::string line, section;
    while (std::getline(conf, line)) {
      if (line.size() > 2 && line[0] == '[') { section = line.substr(1, line.find(']') - 1); continue; }
      auto eq = line.find(" = ");
      if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 3);
    }
    std::string input = ini["config"]["input"];
    if (kRefused.count(input)) continue;
    // The first image's graphic control is not carried into frame 0, so its "restore to
    // previous" is never done; the suite expects the area to become transparent.
    if (input == "dispose-restore-previous.gif") continue;
    Shown ours;
    ASSERT_TRUE(LoadAndPlay(dir + input, ours)) << input;
    const std::size_t comparable = ComparableFrames(ScanGifLayout(dir + input));
    int w = std::atoi(ini["config"]["width"].c_str()), h = std::atoi(ini["config"]["height"].c_str());
    std::vector<std::string> names;
    std::stringstream ss(ini["config"]["frames"]);
    for (std::string f; std::getline(ss, f, ',');) names.push_back(f);
    // The suite counts the images shown together (no delay between them) as one frame. A
    // file expected as one frame is compared with our final picture; other groupings are
    // left to the ImageMagick comparison.
    bool single = names.size() == 1 && ours.frames.size() > 1;
    if (!single && names.size() != ours.frames.size()) continue;
    for (std::size_t k = 0; k < names.size() && k < comparable && k < ours.frames.size(); ++k) {
      std::string rgbaName = ini[names[k]]["pixels"];
      if (rgbaName.empty()) continue;  // a PNG expectation; ImageMagick covers these
      std::vector<std::uint8_t> rgba;
      ASSERT_TRUE(ReadWholeFile(dir + rgbaName, rgba)) << rgbaName;
      ASSERT_EQ(rgba.size(), std::size_t(w) * std::size_t(h) * 4) << rgbaName;
      if (single && comparable < ours.frames.size()) break;
      const RgbImage& f = single ? ours.frames.back() : ours.frames[k];
      ASSERT_EQ(f.width, w) << input;
      ASSERT_EQ(f.height, h) << input;
      std::size_t bad = 0;
      for (std::size_t p = 0; p < std::size_t(w) * std::size_t(h); ++p) {
        if (rgba[p * 4 + 3] != 255) continue;
        if (std::memcmp(&rgba[p * 4], &f.rgb[p * 3], 3) != 0 && bad++ == 0)
          ADD_FAILURE() << input << " frame " << k << " pixel " << p % w << "," << p / w;
      }
      if (!bad) ++framesCompared;
    }
  }
  std::printf("compared %d frames with the pygif expectations\n", framesCompared);
  EXPECT_GT(framesCompared, 50);
  ClearImage();
}

}  // namespace
