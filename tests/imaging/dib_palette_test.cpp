/*
 * Checks CreateBIPalette and CreateDibPalette, which build logical palettes from a DIB. Colour
 * tables become entries one for one with flags 0. 24-bit DIBs get a 256-entry colour cube with
 * every entry flagged PC_NOCOLLAPSE. 16 and 32 bits give no palette and no message. Refusing a
 * null or core-header DIB goes through ReportError, which ReportCapture intercepts for the life of
 * a scope so the exact texts can be compared. CopyPalette makes a separate palette with the same
 * entries.
 */
#include "imaging/dib_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "shell/messages.h"
#include "tests/imaging/dib_test_support.h"

namespace {

// The texts reported while a ReportCapture lives. Constructing a capture empties it.
std::vector<std::string> g_reports;

// Captures ReportError texts for the length of a scope.
struct ReportCapture {
  MessagePresenter presenter;
  const MessagePresenter* old;
  // Only reportError is set. The previous presenter is saved and put back by the destructor.
  ReportCapture() {
    g_reports.clear();
    presenter.reportError = [](const std::string& t) { g_reports.push_back(t); };
    old = SetMessagePresenter(&presenter);
  }
  ~ReportCapture() { SetMessagePresenter(old); }
};

// Sized from PaletteEntryCount and filled starting at index 0.
std::vector<PaletteEntry> Entries(PaletteHandle p) {
  std::vector<PaletteEntry> e(std::size_t(PaletteEntryCount(p)));
  GetPaletteEntries(p, 0, e);
  return e;
}

TEST(CreateBIPalette, TwentyFourBitsGetTheColourCube) {
  ReportCapture capture;
  auto dib = MakeDibBytes(2, 2, 24, {}, [](int, int) { return 0u; });
  // At 24 bits there is no colour table: zero colours and zero bytes.
  EXPECT_EQ(DibNumColors(std::span<const std::uint8_t>(dib)), 0);
  EXPECT_EQ(PaletteSize(std::span<const std::uint8_t>(dib)), 0u);
  PaletteHandle p = CreateBIPalette(dib);
  ASSERT_NE(p, 0u);
  auto e = Entries(p);
  ASSERT_EQ(e.size(), 256u);
  struct Case { int i, r, g, b; };
  // The cases fit index = r + 8g + 64b, with red and green in steps of 32 and blue in steps of 64.
  // For example, 100 = 4 + 8 x 4 + 64 x 1 gives 128, 128, 64, and 255 gives 224, 224, 192.
  for (Case c : {Case{0, 0, 0, 0}, Case{7, 224, 0, 0}, Case{8, 0, 32, 0}, Case{64, 0, 0, 64},
                 Case{255, 224, 224, 192}, Case{100, 128, 128, 64}}) {
    EXPECT_EQ(e[std::size_t(c.i)].red, c.r) << c.i;
    EXPECT_EQ(e[std::size_t(c.i)].green, c.g) << c.i;
    EXPECT_EQ(e[std::size_t(c.i)].blue, c.b) << c.i;
  }
  for (const PaletteEntry& x : e) ASSERT_EQ(x.flags, PC_NOCOLLAPSE);
  EXPECT_TRUE(g_reports.empty());
  DeleteLogPalette(p);
}

TEST(CreateBIPalette, ColourTablesBecomeEntries) {
  ReportCapture capture;
  std::vector<PaletteEntry> table;
  for (int i = 0; i < 20; ++i) table.push_back(PaletteEntry{std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i), 0});
  // biClrUsed 20 limits the 8-bit table to 20 entries, which is 20 x 4 = 80 bytes.
  auto twenty = MakeDibBytes(4, 1, 8, table, [](int x, int) { return std::uint32_t(x); }, 20);
  EXPECT_EQ(DibNumColors(std::span<const std::uint8_t>(twenty)), 20);
  EXPECT_EQ(PaletteSize(std::span<const std::uint8_t>(twenty)), 80u);
  MemHandle block = ToBlock(twenty);
  PaletteHandle p = CreateDibPalette(block);
  auto e = Entries(p);
  ASSERT_EQ(e.size(), 20u);
  EXPECT_EQ(e[19].red, 19);
  EXPECT_EQ(e[19].green, 119);
  EXPECT_EQ(e[19].blue, 219);
  // Entries taken from a colour table carry flags 0, unlike the cube's PC_NOCOLLAPSE.
  EXPECT_EQ(e[3].flags, 0);
  // biClrUsed 0 at 8 bits: all 256 entries.
  auto full = MakeDibBytes(1, 1, 8, table, [](int, int) { return 0u; });
  PaletteHandle q = CreateBIPalette(full);
  EXPECT_EQ(PaletteEntryCount(q), 256);
  // A copy has the same entries and is a palette of its own.
  PaletteHandle c = CopyPalette(p);
  ASSERT_NE(c, 0u);
  EXPECT_NE(c, p);
  auto ce = Entries(c);
  ASSERT_EQ(ce.size(), 20u);
  EXPECT_EQ(ce[7].blue, e[7].blue);
  EXPECT_EQ(CopyPalette(0), 0u);
  EXPECT_EQ(CreateDibPalette(0), 0u);
  EXPECT_TRUE(g_reports.empty());
  for (PaletteHandle h : {p, q, c}) DeleteLogPalette(h);
  MemFree(block);
}

TEST(CreateBIPalette, RefusalsAndTheirMessages) {
  ReportCapture capture;
  EXPECT_EQ(CreateBIPalette({}), 0u);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], "CreateBIPalette: lpbi = NULL");

  // A 12-byte core header.
  std::vector<std::uint8_t> core(12 + 6, 0);
  PutU32LE(core.data(), 12);
  PutU16LE(core.data() + 4, 1);
  PutU16LE(core.data() + 6, 1);
  PutU16LE(core.data() + 8, 1);
  PutU16LE(core.data() + 10, 1);
  g_reports.clear();
  EXPECT_EQ(CreateBIPalette(core), 0u);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], "CreateBIPalette: biSize = 12");

  // 16 and 32 bits have no colours and no palette, silently.
  g_reports.clear();
  for (int bits : {16, 32}) {
    auto dib = MakeDibBytes(1, 1, 24, {}, [](int, int) { return 0u; });
    // Offset 14 is biBitCount in the 40-byte header, so a 24-bit fixture is relabelled as 16 or 32
    // bits.
    PutU16LE(dib.data() + 14, std::uint16_t(bits));
    EXPECT_EQ(DibNumColors(std::span<const std::uint8_t>(dib)), 0);
    EXPECT_EQ(CreateBIPalette(dib), 0u) << bits;
  }
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
