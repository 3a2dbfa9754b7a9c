// Behaviours every format shares, one table of formats each: writers that cannot write leave
// nothing behind, a cancelled STATUS box stops readers and writers without losing memory, and
// files made by netpbm's encoders read back to the picture they were made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/bmp/bmp_format.h"
#include "formats/format_contract.h"
#include "formats/gif/gif_writer.h"
#include "formats/iff/iff_format.h"
#include "formats/pcx/pcx_format.h"
#include "formats/png/png_format.h"
#include "formats/targa/targa_format.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/formats/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace fixtures;

namespace {

using Writer = std::function<int(const std::string&, MemHandle)>;
using Reader = std::function<MemHandle(const std::string&)>;

// The log and the description a Targa file carries are blocks of their own, kept for the
// picture shown: cleared before memory blocks are counted.
void ClearLogAndDescription() {
  TechInfoClear();
  MemFree(ImageDescriptionText);
  ImageDescriptionText = 0;
}

class AcrossFormats : public ::testing::Test {
 protected:
  void SetUp() override { ClearLogAndDescription(); }
  void TearDown() override {
    SetCurrentPalette({});
    ClearLogAndDescription();
  }
};

// A file that cannot be made (its folder is missing, the device is full) or a picture that is
// not there: the writer says so (0) and leaves no file of that name.
TEST_F(AcrossFormats, WritersFailCleanly) {
  struct Case {
    const char* name;
    Writer write;
  } cases[] = {
      {"bmp", [](const std::string& f, MemHandle d) { return BmpWrite(f, d); }},
      {"gif", [](const std::string& f, MemHandle d) { return GifWrite(f, d); }},
      {"iff", [](const std::string& f, MemHandle d) { return IffWrite(f, d, SF_IFF); }},
      {"pcx", [](const std::string& f, MemHandle d) { return PcxWrite(f, d, SF_PCX); }},
      {"png", [](const std::string& f, MemHandle d) { return PngWrite(f, d, SF_PNG); }},
      {"tga", [](const std::string& f, MemHandle d) { return TgaWrite(f, d, 0); }},
      {"tif", [](const std::string& f, MemHandle d) { return TiffWrite(f, d); }},
  };
  const TempDir dir("writefail");
  ScopedMem src(MakeDib(9, 3, 8, GreyRamp(256), [](int x, int) { return std::uint32_t(x); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string missing = dir / (std::string("no/such/dir/x.") + c.name);
    EXPECT_EQ(c.write(missing, src.get()), 0);
    const std::string none = dir / (std::string("none.") + c.name);
    EXPECT_EQ(c.write(none, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    if (std::filesystem::exists("/dev/full")) {
      EXPECT_EQ(c.write("/dev/full", src.get()), 0);
    }
    ASSERT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// With the STATUS box cancelled: the reader stops and frees what it built (or, where the load
// pipeline looks at the cancel afterwards, reads on), and the writer stops, leaving what it had
// written. Memory blocks in use are the same before and after.
TEST_F(AcrossFormats, CancelStopsReadersAndWriters) {
  struct Case {
    const char* name;
    Writer write;
    Reader read;
    bool readerStops;
  } cases[] = {
      {"iff", [](const std::string& f, MemHandle d) { return IffWrite(f, d, SF_IFF); }, IffReadDib, true},
      {"tga", [](const std::string& f, MemHandle d) { return TgaWrite(f, d, SF_COMPRESS); }, TgaReadDib, true},
      {"pcx", [](const std::string& f, MemHandle d) { return PcxWrite(f, d, SF_PCX | SF_COMPRESS); }, PcxReadDib,
       false},
  };
  const TempDir dir("cancel");
  ScopedMem big(MakeDib(40, 30, 8, GreyRamp(256), [](int x, int y) { return std::uint32_t(x + y); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = dir / (std::string("whole.") + c.name), cut = dir / (std::string("cut.") + c.name);
    ASSERT_EQ(c.write(whole, big.get()), 1);
    ClearLogAndDescription();
    const std::size_t blocks = MemBlockCount();
    {
      CancelledStatus cancel;
      ScopedMem dib(c.read(whole));
      EXPECT_EQ(dib.get() != 0, !c.readerStops);
      EXPECT_EQ(c.write(cut, big.get()), 0);
      EXPECT_TRUE(std::filesystem::exists(cut));
    }
    ClearLogAndDescription();
    EXPECT_EQ(MemBlockCount(), blocks);
  }
}

// Every layout netpbm's encoders write, read back to the picture it was given. `layout` names
// header bytes that show the tool wrote the layout the case is for; true-colour Targa keeps six
// bits of each channel.
TEST_F(AcrossFormats, NetpbmEncodingsDecodeToTheirSource) {
  struct Byte {
    std::size_t offset;
    int value;
  };
  struct Case {
    const char* tool;
    const char* options;
    int colours, width, height;
    Reader read;
    std::vector<Byte> layout;
    std::uint8_t mask;
  };
  // ILBM: planes at byte 28 (FORM, ILBM, BMHD header, 8 bytes into its data). Targa: the image
  // type at byte 2. PCX: bits per pixel at byte 3, planes at byte 65.
  const Case cases[] = {
      {"ppmtoilbm", "-compress", 2, 131, 29, IffReadDib, {{28, 1}}, 0xFF},
      {"ppmtoilbm", "-nocompress", 8, 131, 29, IffReadDib, {{28, 3}}, 0xFF},
      {"ppmtoilbm", "-compress", 16, 131, 29, IffReadDib, {{28, 4}}, 0xFF},
      {"ppmtoilbm", "-compress -maxplanes 8", 200, 131, 29, IffReadDib, {{28, 7}}, 0xFF},
      {"ppmtoilbm", "-nocompress -maxplanes 8", 200, 131, 29, IffReadDib, {{28, 7}}, 0xFF},
      {"ppmtoilbm", "-24if -compress", 0, 131, 29, IffReadDib, {{28, 24}}, 0xFF},
      {"pamtotga", "-cmap", 16, 203, 37, TgaReadDib, {{2, 9}}, 0xFF},
      {"pamtotga", "-cmap -norle", 200, 203, 37, TgaReadDib, {{2, 1}}, 0xFF},
      {"pamtotga", "-rgb", 0, 203, 37, TgaReadDib, {{2, 10}}, 0xFC},
      {"pamtotga", "-rgb -norle", 0, 203, 37, TgaReadDib, {{2, 2}}, 0xFC},
      {"ppmtopcx", "", 2, 97, 41, PcxReadDib, {{3, 1}, {65, 1}}, 0xFF},
      {"ppmtopcx", "-planes 3", 8, 97, 41, PcxReadDib, {{3, 1}, {65, 3}}, 0xFF},
      {"ppmtopcx", "", 16, 97, 41, PcxReadDib, {{3, 1}, {65, 4}}, 0xFF},
      {"ppmtopcx", "-packed", 16, 97, 41, PcxReadDib, {{3, 4}, {65, 1}}, 0xFF},
      {"ppmtopcx", "", 200, 97, 41, PcxReadDib, {{3, 8}, {65, 1}}, 0xFF},
      {"ppmtopcx", "-8bit", 8, 97, 41, PcxReadDib, {{3, 8}, {65, 1}}, 0xFF},
      {"ppmtopcx", "-24bit", 0, 97, 41, PcxReadDib, {{3, 8}, {65, 3}}, 0xFF},
  };
  const TempDir dir("netpbm");
  int decoded = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.tool) + " " + c.options + " (" + std::to_string(c.colours) + " colours)";
    SCOPED_TRACE(what);
    if (!ToolAvailable(c.tool)) continue;
    RgbImage picture = TestPicture(c.width, c.height, c.colours);
    const std::string path = EncodeWithTool(dir.path(), picture, std::string(c.tool) + " " + c.options, "t");
    ASSERT_FALSE(path.empty());
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    for (const Byte& b : c.layout) {
      ASSERT_GT(bytes.size(), b.offset);
      EXPECT_EQ(bytes[b.offset], b.value) << "byte " << b.offset;
    }
    ScopedMem dib(c.read(path));
    ASSERT_NE(dib.get(), 0u);
    RgbImage ours;
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    for (auto& v : picture.rgb) v &= c.mask;
    EXPECT_EQ(FirstDifference(ours, picture), "");
    TechInfoClear();
    ++decoded;
  }
  if (decoded == 0) GTEST_SKIP() << "netpbm encoders missing";
}

}  // namespace
