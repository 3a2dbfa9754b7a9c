// kavelund-cli info and convert, run as a user would run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <sstream>
#include <string>

#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

const std::string kCli = std::string(KV_BINARY_DIR) + "/kavelund-cli";

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool through the shell with standard output and standard error sent to out.txt and
// err.txt in dir. Each call truncates both files, so results never mix between calls. Unlike
// RunCli, standard input is inherited and the files are read in text mode.
CliRun Cli(const std::string& dir, const std::string& args) {
  CliRun r;
  std::string cmd = ShellQuote(kCli) + " " + args + " >" + ShellQuote(dir + "/out.txt") + " 2>" + ShellQuote(dir + "/err.txt");
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(dir + "/out.txt");
  r.err = slurp(dir + "/err.txt");
  return r;
}

class ImageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "kavelund-cli not built";
    dir_ = MakeTempDir("cli");
    BmpFixture f;
    f.bits = 4;
    f.width = 6;
    f.height = 3;
    f.palette = TestPalette(16);
    // A row of 6 pixels at 4 bits is 3 bytes, padded to 4 because BMP rows are 4-byte aligned. The
    // 3 rows therefore take 12 bytes, each trailing 0 is padding, and each nibble is a palette
    // index.
    f.pixels = {0x01, 0x23, 0x45, 0, 0x67, 0x89, 0xAB, 0, 0xCD, 0xEF, 0x01, 0};
    src_ = dir_ + "/src.bmp";
    ASSERT_TRUE(WriteFixture(src_, BuildBmp(f)));
  }
  void TearDown() override { if (!dir_.empty()) std::filesystem::remove_all(dir_); }
  std::string dir_, src_;
};

TEST_F(ImageCommands, InfoPrintsTheLog) {
  CliRun r = Cli(dir_, "info " + ShellQuote(src_));
  EXPECT_EQ(r.status, 0);
  // The exact log: the file name, a blank line, then width x height x colour count and the format
  // name.
  EXPECT_EQ(r.out, "src.bmp\n\nFormat: 6x3x16  BMP \n\n");

  r = Cli(dir_, "info " + ShellQuote(dir_ + "/none.bmp"));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Can't open file"), std::string::npos) << r.err;
}

TEST_F(ImageCommands, ConvertWritesWhatWasAskedFor) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  RgbImage original;
  // ImageMagick's decoding of the source is the reference that each written file is compared with,
  // pixel by pixel.
  ASSERT_TRUE(DecodeWithImageMagick(src_, original));
  struct Case { const char* args; const char* out; int bits; std::uint32_t compression; };
  const Case cases[] = {
      {"", "a.bmp", 4, 0},                   // same format and depth
      {"--depth 24", "b.bmp", 24, 0},
      {"--format rle4", "c.bmp", 4, 2},
      {"", "d.rle", 8, 1},                     // ".RLE" chooses RLE 8, which needs 8 bits
      {"--format BMP --depth 8", "e.dib", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::string out = dir_ + "/" + c.out;
    CliRun r = Cli(dir_, "convert " + ShellQuote(src_) + " " + ShellQuote(out) + " " + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage back;
    ASSERT_TRUE(DecodeWithImageMagick(out, back));
    EXPECT_EQ(FirstDifference(original, back), "");
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(out, file));
    // The file must be longer than the 14-byte file header plus the 40-byte info header, so
    // offsets 28 and 30 lie inside the info header.
    ASSERT_GT(file.size(), 54u);
    // In the standard BMP header, offset 28 holds the bit count and offset 30 the compression (0
    // none, 1 RLE8, 2 RLE4).
    EXPECT_EQ(GetU16LE(&file[28]), c.bits);
    EXPECT_EQ(GetU32LE(&file[30]), c.compression);
  }
  // Another format's writer is reached through the same dispatch, by extension or by name.
  for (const char* args : {"", "--format gif"}) {
    // With --format the .img extension does not name a format, so the option alone must choose
    // GIF; without the option, the .gif extension must choose it.
    std::string out = dir_ + (*args ? "/g.img" : "/g.gif");
    CliRun r = Cli(dir_, "convert " + ShellQuote(src_) + " " + ShellQuote(out) + " " + args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(out, file));
    ASSERT_GT(file.size(), 6u);
    // Every GIF written must begin with the GIF87a signature.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    RgbImage back;
    ASSERT_TRUE(DecodeWithImageMagick(out, back));
    EXPECT_EQ(FirstDifference(original, back), "");
  }
}

// PNG out (by extension or by name) and PNG and JPEG in, through the same reader and writer
// tables as every other format.
TEST_F(ImageCommands, ConvertWritesAndReadsPngAndReadsJpeg) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  RgbImage original;
  ASSERT_TRUE(DecodeWithImageMagick(src_, original));
  for (const char* args : {"", "--format png"}) {
    std::string out = dir_ + (*args ? "/p.img" : "/p.png");
    CliRun r = Cli(dir_, "convert " + ShellQuote(src_) + " " + ShellQuote(out) + " " + args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(out, file));
    ASSERT_GT(file.size(), 8u);
    // Bytes 1 to 3 of the PNG signature spell PNG.
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
    RgbImage back;
    ASSERT_TRUE(DecodeWithImageMagick(out, back));
    EXPECT_EQ(FirstDifference(original, back), "");
  }
  // Back from PNG to BMP, and the log names the format.
  CliRun r = Cli(dir_, "convert " + ShellQuote(dir_ + "/p.png") + " " + ShellQuote(dir_ + "/back.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  RgbImage back;
  ASSERT_TRUE(DecodeWithImageMagick(dir_ + "/back.bmp", back));
  EXPECT_EQ(FirstDifference(original, back), "");
  r = Cli(dir_, "info " + ShellQuote(dir_ + "/p.png"));
  EXPECT_EQ(r.status, 0);
  // The PNG log line has a single space before the format name, unlike the BMP line checked in
  // InfoPrintsTheLog.
  EXPECT_NE(r.out.find("Format: 6x3x16 PNG"), std::string::npos) << r.out;

  const std::string jpeg = std::string(KV_CORPUS_DIR) + "/libjpeg-turbo/testimages/testorig.jpg";
  // The JPEG corpus is optional; without it the rest of the test ends quietly.
  if (!std::filesystem::exists(jpeg)) return;
  r = Cli(dir_, "convert " + ShellQuote(jpeg) + " " + ShellQuote(dir_ + "/j.tga"));
  EXPECT_EQ(r.status, 0) << r.err;
  r = Cli(dir_, "info " + ShellQuote(jpeg));
  // A true-colour JPEG reports >256 as its colour count.
  EXPECT_NE(r.out.find("Format: 227x149x>256 JPEG"), std::string::npos) << r.out;
}

// A file cut short gives a partial picture: info and convert say so with exit code 3 (convert
// still writes what was read), and the log says where the picture ends.
TEST_F(ImageCommands, PartialPictureHasItsOwnExitCode) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(src_, bytes));
  // Each row is 4 bytes, so removing 8 bytes drops two of the three rows.
  bytes.resize(bytes.size() - 8);  // two of the three rows are missing
  const std::string cut = dir_ + "/cut.bmp";
  ASSERT_TRUE(WriteFixture(cut, bytes));
  CliRun r = Cli(dir_, "info " + ShellQuote(cut));
  // Exit code 3 marks a partial picture, apart from 1 for a failure and 2 for a usage error.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("BmpReadDib: picture ends at row 1 of 3: the file ends\n"), std::string::npos) << r.out;

  r = Cli(dir_, "convert " + ShellQuote(cut) + " " + ShellQuote(dir_ + "/out.tga"));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("partial picture"), std::string::npos) << r.err;
  // The partial picture is still written out.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out.tga"));

  // The whole file is not partial.
  EXPECT_EQ(Cli(dir_, "info " + ShellQuote(src_)).status, 0);
}

// Mistakes in the command line are usage errors (exit 2) naming what is allowed; failures
// of the work itself exit 1.
TEST_F(ImageCommands, ConvertFailsClearly) {
  struct Case { std::string args; int status; const char* says; };
  // Exit 2 covers mistakes caught by the parser. Exit 1 covers an rle4 file at 8 bits, a missing
  // input and an output directory that does not exist.
  const Case cases[] = {
      {"convert " + ShellQuote(src_), 2, "missing IN OUT"},
      {"convert " + ShellQuote(src_) + " x.bmp --format jpeg", 2,
       "invalid value 'jpeg' for --format (allowed: rle4, rle8, tiff, gif, iff, tga, bmp, pcx"},
      {"convert " + ShellQuote(src_) + " x.bmp --depth 16", 2, "invalid value '16' for --depth (allowed: 1, 4, 8, 24)"},
      {"convert " + ShellQuote(src_) + " x.bmp --depth", 2, "option --depth needs a value"},
      {"convert " + ShellQuote(src_) + " x.bmp --bogus", 2, "unknown option '--bogus'"},
      {"convert " + ShellQuote(src_) + " x.bmp y.bmp", 2, "too many arguments"},
      {"convert " + ShellQuote(src_) + " x.bmp --format rle4 --depth 8", 1, "cannot be written at that depth"},
      {"convert " + ShellQuote(dir_ + "/none.bmp") + " x.bmp", 1, "Can't open file"},
      {"convert " + ShellQuote(src_) + " " + ShellQuote(dir_ + "/no/dir/x.bmp"), 1, "Unable to save"},
  };
  // Each case checks the exit status, the expected text on standard error, and that nothing
  // reaches standard output.
  for (const Case& c : cases) {
    CliRun r = Cli(dir_, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
