// kavelund-cli thumbnail, run as a file manager runs a thumbnailer: the Exec line of our
// .thumbnailer file with %i %o %s filled in, on a picture of each format the program reads.
// The PNG is read back with Pillow: its size, its pixels and its Thumb:: keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/file_uri.h"
#include "tests/cli/cli_run.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

constexpr long kMTime = 1234567890;  // set on each input, so the key's value is known

// Four quadrants in four palette colours; the rest of the 256-entry table unused.
const std::uint8_t kQuadrant[4][3] = {{250, 20, 30}, {10, 200, 40}, {30, 40, 220}, {240, 240, 240}};
constexpr int kWidth = 300, kHeight = 200;

std::vector<std::uint8_t> QuadrantBmp() {
  BmpFixture f;
  f.bits = 8;
  f.width = kWidth;
  f.height = kHeight;
  f.palette.assign(256 * 4, 0);
  for (int i = 0; i < 4; ++i) {
    f.palette[i * 4] = kQuadrant[i][2];
    f.palette[i * 4 + 1] = kQuadrant[i][1];
    f.palette[i * 4 + 2] = kQuadrant[i][0];
  }
  const int stride = (kWidth + 3) & ~3;
  f.pixels.assign(std::size_t(stride) * kHeight, 0);
  for (int row = 0; row < kHeight; ++row) {   // rows bottom-up
    const int y = kHeight - 1 - row;
    for (int x = 0; x < kWidth; ++x) f.pixels[std::size_t(row) * stride + x] = std::uint8_t((y >= kHeight / 2) * 2 + (x >= kWidth / 2));
  }
  return BuildBmp(f);
}

// The Exec line of the thumbnailer as it is installed, with the build's tool in it.
std::string ThumbnailerExec() {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/resources/desktop/kavelund.thumbnailer.in");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Exec=", 0) == 0) break;
  std::string exec = line.substr(5);
  const std::string var = "@KV_INSTALL_BINDIR@";
  exec.replace(exec.find(var), var.size(), KV_BINARY_DIR);
  return exec;
}

// Fills in a thumbnailer Exec line as file managers do (each field one argument).
std::string Substitute(std::string exec, const std::string& in, const std::string& out, int size) {
  auto put = [&](const std::string& code, const std::string& value) {
    for (std::size_t at; (at = exec.find(code)) != std::string::npos;) exec.replace(at, code.size(), value);
  };
  put("%i", ShellQuote(in));
  put("%o", ShellQuote(out));
  put("%s", std::to_string(size));
  return exec;
}

// What Pillow sees in a PNG: "W H MODE", the two keys, and the colours of the points.
std::string DescribePng(const std::string& png, const std::vector<std::pair<int, int>>& points) {
  std::string script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
      "print(im.format, im.size[0], im.size[1], im.mode)\n"
      "print(im.text.get('Thumb::URI'))\nprint(im.text.get('Thumb::MTime'))\n"
      "for a in sys.argv[2:]:\n  x, y = map(int, a.split(','))\n  print(*im.getpixel((x, y))[:3])\n";
  std::string cmd = PillowPython() + " -c " + ShellQuote(script) + " " + ShellQuote(png);
  for (auto [x, y] : points) cmd += " " + std::to_string(x) + "," + std::to_string(y);
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

class Thumbnailer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(CliPath())) GTEST_SKIP() << "kavelund-cli not built";
    if (!ToolAvailable(PillowPython())) GTEST_SKIP() << "Pillow missing";
    dir_ = MakeTempDir("thumb");
    source_ = dir_ + "/source.bmp";
    ASSERT_TRUE(WriteWholeFile(source_, QuadrantBmp()));
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string dir_, source_;
};

TEST_F(Thumbnailer, EachFormatAsAFileManagerRunsIt) {
  struct Format {
    const char* file;  // a name with a blank, which the URI must encode
    const char* format;
  } formats[] = {{"pic one.pcx", "pcx"}, {"pic one.tga", "tga"},  {"pic one.iff", "iff"}, {"pic one.rle", "rle8"},
                 {"pic one.tif", "tiff"}, {"pic one.gif", "gif"}, {"pic one.bmp", "bmp"}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    const std::string in = dir_ + "/" + f.file;
    CliRun made = RunCli("convert " + ShellQuote(source_) + " " + ShellQuote(in) + " --format " + f.format + " --depth 8");
    ASSERT_EQ(made.status, 0) << made.err;
    struct utimbuf times = {kMTime, kMTime};
    ASSERT_EQ(utime(in.c_str(), &times), 0);
    for (int size : {128, 256}) {
      const std::string out = dir_ + "/thumb.png";
      std::filesystem::remove(out);
      ASSERT_EQ(std::system(Substitute(ThumbnailerExec(), in, out, size).c_str()), 0);
      // 300 x 200 into size x size: the long side becomes size.
      const int w = size, h = (kHeight * size + kWidth / 2) / kWidth;
      const std::string uri = "file://" + PercentEncodePath(FileFullName(in));
      EXPECT_NE(uri.find("pic%20one."), std::string::npos);
      std::ostringstream want;
      want << "PNG " << w << " " << h << " RGB\n" << uri << "\n" << kMTime << "\n";
      for (int q = 0; q < 4; ++q) want << int(kQuadrant[q][0]) << " " << int(kQuadrant[q][1]) << " " << int(kQuadrant[q][2]) << "\n";
      // The middle of each quadrant keeps its colour exactly.
      EXPECT_EQ(DescribePng(out, {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}), want.str());
    }
  }
}

TEST_F(Thumbnailer, SmallPicturesKeepTheirSizeAndAveragesBlend) {
  // 2 x 2 pixels black and white in a checkerboard become one grey pixel at size 1.
  BmpFixture f;
  f.bits = 24;
  f.width = 2;
  f.height = 2;
  f.pixels = {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  const std::string in = dir_ + "/checker.bmp";
  ASSERT_TRUE(WriteWholeFile(in, BuildBmp(f)));
  CliRun r = RunCli("thumbnail " + ShellQuote(in) + " " + ShellQuote(dir_ + "/a.png") + " --size 128");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(DescribePng(dir_ + "/a.png", {{0, 0}, {1, 0}}).substr(0, 14), "PNG 2 2 RGB\nfi");
  r = RunCli("thumbnail " + ShellQuote(in) + " " + ShellQuote(dir_ + "/b.png") + " --size 1");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string b = DescribePng(dir_ + "/b.png", {{0, 0}});
  EXPECT_EQ(b.substr(0, 12), "PNG 1 1 RGB\n");
  EXPECT_EQ(b.substr(b.rfind('\n', b.size() - 2) + 1), "128 128 128\n") << b;  // (0 + 255 + 255 + 0) / 4, rounded
}

TEST_F(Thumbnailer, FailuresLeaveNoFile) {
  const std::string out = dir_ + "/t.png";
  ASSERT_TRUE(WriteWholeFile(dir_ + "/bad.pcx", std::vector<std::uint8_t>{1, 2, 3}));
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {ShellQuote(dir_ + "/none.bmp") + " " + ShellQuote(out), 1, "Can't open file"},
      {ShellQuote(dir_ + "/bad.pcx") + " " + ShellQuote(out), 1, "Unrecognized or invalid file"},
      {ShellQuote(source_) + " " + ShellQuote(dir_ + "/no/dir/t.png"), 1, "cannot write"},
      {ShellQuote(source_) + " " + ShellQuote(out) + " --size 0", 2, "invalid value '0' for --size"},
      {ShellQuote(source_) + " " + ShellQuote(out) + " --size 2000", 2, "from 1 to 1024"},
  };
  for (const Case& c : cases) {
    CliRun r = RunCli("thumbnail " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
  }
}

}  // namespace
