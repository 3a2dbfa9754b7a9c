// The TIFF header pass: byte orders, foreign bytes, field conversion, the record's checks
// and strip layout, colour tables, and damaged directories.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "tests/formats/tiff/tiff_test_util.h"
#include "tests/support/reference_tools.h"

namespace {

// Marks a StripOffsets or StripByteCounts value that Build fills in from the strips, one kAuto per
// strip, as the two-strip layouts further down show.
constexpr std::uint32_t kAuto = TiffBuilder::kAuto;

// An 8-bit black-is-zero image, uncompressed, pixels value = 10 * row + column.
TiffBuilder Grey8(std::uint32_t w, std::uint32_t h, bool motorola = false) {
  TiffBuilder b;
  b.motorola = motorola;
  // The whole picture is one strip. Each value wraps modulo 256 as a byte, so row 479, column 3
  // holds 4793 mod 256 = 185.
  std::vector<std::uint8_t> px(w * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) px[y * w + x] = std::uint8_t(10 * y + x);
  b.strips.push_back(px);
  // The tests below replace entries by index, so this order is relied on: 0 width, 1 length, 2
  // bits, 3 compression, 4 photometric, 5 offsets, 6 samples per pixel, 7 byte counts. Inserting
  // or reordering an Add shifts all of them.
  b.Add(256, 3, {w});
  b.Add(257, 3, {h});
  b.Add(258, 3, {8});
  b.Add(259, 3, {1});
  b.Add(262, 3, {1});
  b.Add(273, 4, {kAuto});
  b.Add(277, 3, {1});
  b.Add(279, 4, {kAuto});
  return b;
}

Imag* Record() { return LockImag(CurrentImag); }

// Keeps only the first channel of each decoded pixel, which is enough for grey pictures whose
// table entries repeat one value in every colour byte. Returns empty on a failed decode, so a
// comparison fails instead of reading nothing.
std::vector<std::uint8_t> Pixels(MemHandle dib) {
  RgbImage img;
  if (!DibToRgb(dib, img)) return {};
  std::vector<std::uint8_t> grey;
  for (std::size_t i = 0; i < img.rgb.size(); i += 3) grey.push_back(img.rgb[i]);
  return grey;
}

class TiffStructure : public ::testing::Test {
 protected:
  // Clearing after each test lets the next load start from no record and keeps MemBlockCount
  // comparisons meaningful.
  void TearDown() override { ClearImage(); }
};

TEST_F(TiffStructure, BothByteOrdersAndForeignBytesReadAlike) {
  std::vector<std::uint8_t> expected;
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x) expected.push_back(std::uint8_t(10 * y + x));
  for (bool motorola : {false, true}) {
    SCOPED_TRACE(motorola ? "MM" : "II");
    std::vector<std::uint8_t> bare = Grey8(5, 3, motorola).Build();
    ASSERT_NE(LoadTiffBytes(bare), 0u) << TechInfoText();
    EXPECT_EQ(Pixels(CurrentDib), expected);
    EXPECT_TRUE(LogHasLine(motorola ? "ByteOrder = MOTOROLATIFF" : "ByteOrder = INTELTIFF"));

    // The 128 bytes of 0x11 in front must be found and skipped. The recorded base offset lets the
    // file's own offsets, which are relative to the TIFF header, still resolve.
    std::vector<std::uint8_t> wrapped(128, 0x11);
    wrapped.insert(wrapped.end(), bare.begin(), bare.end());
    ASSERT_NE(LoadTiffBytes(wrapped), 0u) << TechInfoText();
    EXPECT_EQ(TiffBaseOffset, 128u);
    EXPECT_EQ(Pixels(CurrentDib), expected);

    // A 127-byte prefix is not found, so the search does not accept every start position.
    std::vector<std::uint8_t> odd(127, 0x11);
    odd.insert(odd.end(), bare.begin(), bare.end());
    EXPECT_EQ(LoadTiffBytes(odd), 0u);
    EXPECT_TRUE(LogHasLine("can't find ByteOrder"));
  }
}

TEST_F(TiffStructure, MotorolaInlineValuesKeepFileOrder) {
  TiffBuilder b = Grey8(2, 2, true);
  // In big-endian files the inline value field keeps file order, so the first SHORT must read
  // 0x0102 and not come from the wrong half.
  b.Add(291, 3, {0x0102, 0x0304});  // two SHORTs inline
  b.Add(320, 1, {1, 2, 3, 4});      // four BYTEs inline, widened to SHORT
  // An inline big-endian SHORT sits in the first two bytes of the four-byte field. Widening it by
  // reading all four as a LONG would give 0x01020000 instead of 0x0102.
  b.Add(330, 3, {0x0102});          // one SHORT, widened to LONG
  ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
  Imag* r = Record();
  EXPECT_EQ(FieldValue(r->field[kSlotGrayResponseCurve], 0), 0x0102u);
  EXPECT_EQ(FieldValue(r->field[kSlotGrayResponseCurve], 1), 0x0304u);
  const TField& map = r->field[kSlotColorMap];
  EXPECT_EQ(map.type, TIFFSHORT);
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(FieldValue(map, i), i + 1);
  EXPECT_EQ(FieldValue(r->field[kSlotTag330], 0), 0x0102u);
}

TEST_F(TiffStructure, TypeConversions) {
  // LONG above 65535 into a SHORT slot saturates.
  TiffBuilder b = Grey8(2, 2);
  // Width becomes a LONG of 70000 and bits per sample become 1, so the saturated width of 65535
  // needs 8192 bytes per row. That is 65535 / 8 rounded up, and 8192 * 2 bytes cover the two rows.
  b.entries[0] = {256, 4, 1, {70000}, {}};
  b.entries[2] = {258, 3, 1, {1}, {}};
  b.strips[0].assign(8192 * 2, 0);
  ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
  EXPECT_TRUE(LogHasLine("ImageWidth = 65535"));
  EXPECT_EQ(FieldFirst(Record()->field[kSlotImageWidth]), 65535u);

  // RATIONAL into SHORT rounds half away from zero; into float, 0 becomes 300.
  struct Case { std::int32_t num, den; std::uint16_t want; };
  // Traced: 7/2 = 3.5 gives 4; -7/2 = -3.5 gives -4, which is 0xFFFC in 16 bits; a zero
  // denominator gives 0; 9/4 = 2.25 gives 2.
  for (Case c : {Case{7, 2, 4}, Case{-7, 2, 0xFFFC}, Case{5, 0, 0}, Case{9, 4, 2}}) {
    MemHandle h = MemAlloc(8);
    PutU32LE(MemLock(h).data(), std::uint32_t(c.num));
    PutU32LE(MemLock(h).data() + 4, std::uint32_t(c.den));
    TField f{1, 1, 296, TIFFRATIONAL, 1, h, {}, 0};
    ASSERT_EQ(TypeConvert(&f, TIFFSHORT), 0);
    EXPECT_EQ(FieldFirst(f), c.want) << c.num << "/" << c.den;
    EXPECT_EQ(f.inBlock, 0);
    FreeTField(&f);
  }
  TiffBuilder r = Grey8(2, 2);
  // XResolution 0/1 comes out as 300; YResolution 144/2 comes out as 72.
  r.Add(282, 5, {0, 1});
  r.Add(283, 5, {144, 2});
  ASSERT_NE(LoadTiffBytes(r.Build()), 0u);
  EXPECT_EQ(FieldFloat(Record()->field[kSlotXResolution]), 300.0f);
  EXPECT_EQ(FieldFloat(Record()->field[kSlotYResolution]), 72.0f);

  // An unsupported pair is refused and the entry dropped.
  TField ascii{1, 0, 256, TIFFASCII, 2, 0, {'4', '0', 0, 0}, 0};
  EXPECT_EQ(TypeConvert(&ascii, TIFFSHORT), 1);
  EXPECT_TRUE(LogHasLine("TypeConvert: type problem. fromtype=2 totype=3"));
}

TEST_F(TiffStructure, UnknownTagsAndTypesCostOnlyTheirEntry) {
  for (bool motorola : {false, true}) {
    TiffBuilder b = Grey8(3, 2, motorola);
    // Both entries are dropped without failing the load, but the logs differ by byte order:
    // big-endian files report the bad type from GtTiffEntry with warning #20, little-endian ones
    // from FillTField.
    b.Add(297, 3, {1, 1});         // PageNumber: not kept
    b.Add(254, 11, {0});           // a type the reader does not know
    ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
    EXPECT_TRUE(LogHasLine("GtTiffInfo: unrecognized tag 297"));
    EXPECT_TRUE(LogHasLine("GtTiffSizeof: n=11"));
    EXPECT_TRUE(LogHasLine(motorola ? " GtTiffEntry" : " FillTField"));
    EXPECT_EQ(LogHasLine("warning #20: bad TIFF type (not BYTE or ASCII or SHORT or LONG or RATIONAL)"), motorola);
    // Tag 254 was the entry with the unknown type, so NewSubfileType is missing and warning #32
    // follows.
    EXPECT_FALSE(Record()->field[kSlotNewSubfileType].exists);
    EXPECT_TRUE(LogHasLine("warning #32: no NewSubfileType"));
  }
}

TEST_F(TiffStructure, UncompressedStripsAreRecutFromContiguousData) {
  // 640 x 480, 8 bits, no StripByteCounts: 26 strips of 19 rows, the last of 5 rows.
  TiffBuilder b = Grey8(640, 480);
  // Index 7 is StripByteCounts in Grey8's order, so the length of the data must come from the
  // image size.
  b.entries.erase(b.entries.begin() + 7);  // drop StripByteCounts
  ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
  Imag* r = Record();
  // 640 * 19 = 12160 bytes per strip. Twenty-five strips hold 475 rows; the last holds 5 rows, or
  // 3200 bytes.
  ASSERT_EQ(r->stripCount, 26u);
  EXPECT_EQ(FieldFirst(r->field[kSlotRowsPerStrip]), 19u);
  const TField& off = r->field[kSlotStripOffsets];
  const TField& cnt = r->field[kSlotStripByteCounts];
  for (std::uint32_t i = 0; i < 26; ++i) {
    EXPECT_EQ(FieldValue(off, i), FieldValue(off, 0) + 12160 * i);
    EXPECT_EQ(FieldValue(cnt, i), i < 25 ? 12160u : 3200u);
  }
  std::vector<std::uint8_t> recut = Pixels(CurrentDib);
  // The same image as one 307200-byte strip with its count is re-cut the same way.
  ASSERT_NE(LoadTiffBytes(Grey8(640, 480).Build()), 0u);
  EXPECT_EQ(Record()->stripCount, 26u);
  EXPECT_EQ(Pixels(CurrentDib), recut);
  // Row 479, column 3 proves the last, shorter strip is placed correctly.
  EXPECT_EQ(recut[479 * 640 + 3], std::uint8_t(10 * 479 + 3));

  // Small strips are kept; a wide uncompressed image whose rows exceed the re-cut size fails.
  TiffBuilder small = Grey8(100, 50);
  // A single 5000-byte strip is small enough to stay as given.
  small.Add(278, 3, {50});
  ASSERT_NE(LoadTiffBytes(small.Build()), 0u);
  EXPECT_EQ(Record()->stripCount, 1u);
  EXPECT_TRUE(LogHasLine("warning #30: no compression: file is unnecessarily large"));

  // Three 8-bit samples over 4200 columns make rows of 12600 bytes. No Compression or
  // StripByteCounts entry is given, so the data is re-cut, and rows per strip computes to 0, error
  // 29.
  TiffBuilder wide;
  wide.strips.push_back(std::vector<std::uint8_t>(4200 * 3 * 2));
  wide.Add(256, 3, {4200});
  wide.Add(257, 3, {2});
  wide.Add(258, 3, {8, 8, 8});
  wide.Add(262, 3, {2});
  wide.Add(273, 4, {kAuto});
  wide.Add(277, 3, {3});
  EXPECT_EQ(LoadTiffBytes(wide.Build()), 0u);
  EXPECT_TRUE(LogHasLine("CheckTiff: rps = 0"));
  EXPECT_TRUE(LogHasLine(" GtIfdInfo error:29"));
}

TEST_F(TiffStructure, LargeCompressedStripsKeepTheirLayout) {
  // Two PackBits strips of 32 rows x 4096 bytes (above 64 KB each uncompressed): each row
  // is one replicate run of its row number.
  TiffBuilder b;
  for (int s = 0; s < 2; ++s) {
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < 32; ++y) {
      for (int k = 0; k < 32; ++k) {
        // PackBits header 0x81 is -127, meaning the next byte repeats 128 times. Thirty-two such
        // runs fill a 4096-byte row, so each strip decodes to 131072 bytes.
        strip.push_back(0x81);  // 128 copies
        strip.push_back(std::uint8_t(s * 32 + y));
      }
    }
    b.strips.push_back(strip);
  }
  b.Add(256, 3, {4096});
  b.Add(257, 3, {64});
  b.Add(258, 3, {8});
  b.Add(259, 3, {32773});
  b.Add(262, 3, {1});
  b.Add(273, 4, {kAuto, kAuto});
  b.Add(278, 3, {32});
  b.Add(279, 4, {kAuto, kAuto});
  ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
  EXPECT_EQ(Record()->stripCount, 2u);
  std::vector<std::uint8_t> px = Pixels(CurrentDib);
  ASSERT_EQ(px.size(), 4096u * 64);
  // The last column of each row must hold s * 32 + y, showing both strips decoded in order with no
  // re-cut.
  for (int y = 0; y < 64; ++y) EXPECT_EQ(px[std::size_t(y) * 4096 + 4095], y);
}

TEST_F(TiffStructure, CheckTiffRefusals) {
  struct Case {
    const char* name;
    void (*edit)(TiffBuilder&);
    const char* line;
    int code;
  };
  // Replaces the entry with this tag in place, keeping its index, or appends it when the tag is
  // absent.
  auto set = [](TiffBuilder& b, std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> v) {
    for (auto& e : b.entries)
      if (e.tag == tag) { e = {tag, type, std::uint32_t(v.size()), v, {}}; return; }
    b.Add(tag, type, v);
  };
  // The case lambdas must be captureless to convert to plain function pointers, so they reach set
  // through this static pointer instead of capturing it.
  static decltype(set)* setp = &set;
  const Case cases[] = {
      {"no width", [](TiffBuilder& b) { b.entries.erase(b.entries.begin()); }, "CheckTiff: no width", 4},
      {"0 length", [](TiffBuilder& b) { (*setp)(b, 257, 3, {0}); }, "CheckTiff: 0 length", 17},
      {"no offsets", [](TiffBuilder& b) { b.entries.erase(b.entries.begin() + 5); }, "CheckTiff: no offsets", 6},
      {"bits 16", [](TiffBuilder& b) { (*setp)(b, 258, 3, {16}); }, "CheckTiff: bad bitspersample", 12},
      {"spp 2", [](TiffBuilder& b) { (*setp)(b, 277, 3, {2}); }, "CheckTiff: bad spp", 7},
      {"planar", [](TiffBuilder& b) { (*setp)(b, 277, 3, {3}); (*setp)(b, 284, 3, {2}); },
       "CheckTiff: unsupported PlanarConfiguration", 11},
      {"photometric 5", [](TiffBuilder& b) { (*setp)(b, 262, 3, {5}); },
       "CheckTiff: unsupported photometricinterp = 5", 9},
      {"predictor 2 on 4 bits", [](TiffBuilder& b) { (*setp)(b, 258, 3, {4}); (*setp)(b, 317, 3, {2}); },
       "CheckTiff: horiz diff but bits=4", 18},
      {"predictor 3", [](TiffBuilder& b) { (*setp)(b, 317, 3, {3}); }, "CheckTiff: unknown predictor", 10},
      {"offsets count", [](TiffBuilder& b) { (*setp)(b, 278, 3, {1}); }, "CheckTiff: bad num offsets", 13},
      {"counts count", [](TiffBuilder& b) { (*setp)(b, 279, 4, {6, 6}); }, "CheckTiff: bad num counts", 23},
      {"group 3 2-D", [](TiffBuilder& b) { (*setp)(b, 259, 3, {3}); }, " bad compression type", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBuilder b = Grey8(3, 2);
    c.edit(b);
    EXPECT_EQ(LoadTiffBytes(b.Build()), 0u);
    EXPECT_TRUE(LogHasLine(c.line)) << TechInfoText();
    EXPECT_TRUE(LogHasLine(" GtIfdInfo error:" + std::to_string(c.code))) << TechInfoText();
  }
  // Left by the last case, Compression 3.
  EXPECT_TRUE(LogHasLine("warning #8: unsupported compression type"));
}

TEST_F(TiffStructure, LayoutsWithoutADibFormAreRefused) {
  struct Case { std::uint32_t bps, spp, photometric; };
  // 6-bit grey, 4-bit and 1-bit RGB, and a single 8-bit sample marked RGB all have no DIB layout.
  for (Case c : {Case{6, 1, 1}, Case{4, 3, 2}, Case{1, 3, 2}, Case{8, 1, 2}}) {
    TiffBuilder b = Grey8(4, 2);
    b.entries[2] = {258, 3, c.spp, std::vector<std::uint32_t>(c.spp, c.bps), {}};
    b.entries[4] = {262, 3, 1, {c.photometric}, {}};
    b.entries[6] = {277, 3, 1, {c.spp}, {}};
    EXPECT_EQ(LoadTiffBytes(b.Build()), 0u) << c.bps << "x" << c.spp;
    EXPECT_TRUE(LogHasLine("TiffReadInfo: no DIB layout for " + std::to_string(c.spp) + " samples of " +
                           std::to_string(c.bps) + " bits, photometric " + std::to_string(c.photometric)))
        << TechInfoText();
  }
}

TEST_F(TiffStructure, ColourTables) {
  struct Case {
    std::uint32_t bps, photometric;
    std::vector<std::uint8_t> greys;  // first entries expected
    std::uint8_t last;
  };
  const Case cases[] = {
      {1, 0, {255, 0}, 0},         {1, 1, {0, 255}, 255},
      {4, 1, {15, 31, 47}, 255},   {4, 0, {255, 239, 223}, 15},
      {8, 0, {255, 254, 253}, 0},  {8, 1, {0, 1, 2}, 255},
  };
  for (const Case& c : cases) {
    TiffBuilder b = Grey8(8, 1);
    b.entries[2] = {258, 3, 1, {c.bps}, {}};
    b.entries[4] = {262, 3, 1, {c.photometric}, {}};
    ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
    auto h = MemLock(CurrentHeader);
    const std::uint32_t colours = 1u << c.bps;
    // A 40-byte header, then 4 bytes per colour: 2, 16 or 256 entries.
    ASSERT_EQ(h.size(), 40 + 4 * colours);
    for (std::size_t k = 0; k < c.greys.size(); ++k) {
      EXPECT_EQ(h[40 + 4 * k], c.greys[k]) << c.bps << "/" << c.photometric << " entry " << k;
      EXPECT_EQ(h[40 + 4 * k + 2], c.greys[k]);
      // The fourth byte of every grey entry is 1.
      EXPECT_EQ(h[40 + 4 * k + 3], 1);
    }
    EXPECT_EQ(h[40 + 4 * (colours - 1)], c.last);
  }

  // Palette colour: high bytes of the ColorMap; without one, black and warning 36.
  TiffBuilder p = Grey8(2, 1);
  p.entries[2] = {258, 3, 1, {1}, {}};
  p.entries[4] = {262, 3, 1, {3}, {}};
  // ColorMap holds red, then green, then blue, two values each.
  p.Add(320, 3, {0x1200, 0xFFFF, 0x3400, 0x0080, 0x5678, 0x9A00});
  ASSERT_NE(LoadTiffBytes(p.Build()), 0u);
  auto h = MemLock(CurrentHeader);
  // Entry 0 takes the high bytes red 0x12, green 0x34, blue 0x56 and stores them blue first. Entry
  // 1 is blue 0x9A, green 0x00, red 0xFF.
  const std::uint8_t want[] = {0x56, 0x34, 0x12, 1, 0x9A, 0x00, 0xFF, 1};
  EXPECT_EQ(std::vector<std::uint8_t>(h.begin() + 40, h.end()), std::vector<std::uint8_t>(want, want + 8));
  p.entries.pop_back();
  ASSERT_NE(LoadTiffBytes(p.Build()), 0u);
  EXPECT_TRUE(LogHasLine("warning #36: Color Map needed"));
  h = MemLock(CurrentHeader);
  // Without a ColorMap, both entries have zero in all three colour bytes.
  EXPECT_EQ(h[40] | h[41] | h[42] | h[44] | h[45] | h[46], 0);
}

TEST_F(TiffStructure, DamagedDirectoriesAndStrips) {
  // Directory position past the end of the file.
  TiffBuilder far = Grey8(3, 2);
  std::vector<std::uint8_t> bytes = far.Build();
  // Bytes 4 to 7 hold the first directory offset; this one points past the file.
  PutU32LE(bytes.data() + 4, 0x7FFFFFF0);
  EXPECT_EQ(LoadTiffBytes(bytes), 0u);
  EXPECT_TRUE(LogHasLine(" can't read # of dir entries"));

  // An entry count far beyond the file: the readable entries still count.
  bytes = Grey8(3, 2).Build();
  // The directory starts at byte 8, so its entry count sits there.
  PutU16LE(bytes.data() + 8, 0xFFFF);
  ASSERT_NE(LoadTiffBytes(bytes), 0u) << TechInfoText();
  EXPECT_TRUE(LogHasLine(" directory runs past end of file"));
  EXPECT_TRUE(LogHasLine(" can't read next-IFD-offset"));
  EXPECT_EQ(Pixels(CurrentDib), (std::vector<std::uint8_t>{0, 1, 2, 10, 11, 12}));

  // Absurd value counts and positions for a field: only that field is lost.
  TiffBuilder absurd = Grey8(3, 2);
  // An entry with 0x40000000 SHORTs at offset 16 loses only this field; the image still loads.
  absurd.entries.push_back({291, 3, 0x40000000, {}, {0x10, 0, 0, 0}});
  ASSERT_NE(LoadTiffBytes(absurd.Build()), 0u) << TechInfoText();
  EXPECT_TRUE(LogHasLine("FillTField: h"));

  // A strip past the end of the file: a picture with the rows that could be read.
  TiffBuilder past = Grey8(4, 4);
  past.strips = {std::vector<std::uint8_t>(8, 7), std::vector<std::uint8_t>(8, 8)};
  past.Add(278, 3, {2});
  past.entries[5] = {273, 4, 2, {kAuto, kAuto}, {}};
  past.entries[7] = {279, 4, 2, {kAuto, kAuto}, {}};
  bytes = past.Build();
  // Entry 5, StripOffsets, starts at 10 + 12 * 5; its value field at +8 points to the two-offset
  // array. The second offset is moved far past the end.
  const std::uint32_t offsetsAt = GetU32LE(bytes.data() + 10 + 12 * 5 + 8);
  PutU32LE(bytes.data() + offsetsAt + 4, 0x7FFFFF00);
  ASSERT_NE(LoadTiffBytes(bytes), 0u) << TechInfoText();
  EXPECT_TRUE(LogHasLine(" RdBcRow err=-1")) << TechInfoText();
  std::vector<std::uint8_t> px = Pixels(CurrentDib);
  EXPECT_EQ(std::vector<std::uint8_t>(px.begin(), px.begin() + 8), std::vector<std::uint8_t>(8, 7));
  // The unreadable second strip leaves rows 2 and 3 zero.
  EXPECT_EQ(std::vector<std::uint8_t>(px.begin() + 8, px.end()), std::vector<std::uint8_t>(8, 0));

  // A byte count far beyond the file is bounded by the file (no huge buffer, no over-read).
  TiffBuilder big = Grey8(4, 2);
  big.entries[3] = {259, 3, 1, {32773}, {}};
  // PackBits: 0x03 copies the 4 literal bytes 1 to 4, and 0xFD (-3) repeats 9 four times, filling
  // 4 x 2 pixels.
  big.strips[0] = {0x03, 1, 2, 3, 4, 0xFD, 9};
  big.entries[7] = {279, 4, 1, {0xFFFFFFF0}, {}};
  ASSERT_NE(LoadTiffBytes(big.Build()), 0u) << TechInfoText();
  EXPECT_EQ(Pixels(CurrentDib), (std::vector<std::uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}));
}

TEST_F(TiffStructure, RecordIsReleasedWithTheImage) {
  const std::size_t before = MemBlockCount();
  for (int i = 0; i < 3; ++i) {
    // 600 * 200 = 120000 uncompressed bytes, so each load re-cuts the data into several strips
    // whose offsets and counts are held in blocks.
    TiffBuilder b = Grey8(600, 200);  // re-cut: offsets and counts in blocks
    b.entries[3] = {259, 3, 1, {1}, {}};
    ASSERT_NE(LoadTiffBytes(b.Build()), 0u);
  }
  ClearImage();
  EXPECT_EQ(CurrentImag, 0u);
  // Three loads followed by one clear must return to the starting count, so each new load frees
  // the previous record along with its field blocks.
  EXPECT_EQ(MemBlockCount(), before);
}

}  // namespace
