// The TIFF reader and writer against libtiff's tools, ImageMagick and Pillow on real files:
// the corpus collections, and files re-encoded by tiffcp and Pillow in every compression
// the reader handles, in both byte orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "formats/format_dispatch.h"
#include "formats/tiff/tiff_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "tests/formats/tiff/tiff_test_util.h"
#include "tests/support/reference_tools.h"

namespace {

const std::string kCorpus = KV_CORPUS_DIR;

bool DecodeWithTiffToPnm(const std::string& path, RgbImage& out) {
  std::string pnm = TiffTempPath(std::filesystem::path(path).filename().string() + ".pnm");
  if (!RunCommand("tifftopnm -quiet " + ShellQuote(path) + " > " + ShellQuote(pnm))) return false;
  return ReadPnm(pnm, out);
}

// Pillow's reading of the first image, for files tifftopnm gives up on (it reads every
// image of a multi-image file and fails on later ones it cannot handle).
bool DecodeWithPillow(const std::string& path, RgbImage& out) {
  std::string ppm = TiffTempPath(std::filesystem::path(path).filename().string() + ".pil.ppm");
  if (!RunCommand(PillowPython() + " -c \"import sys; from PIL import Image; "
                  "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\" " +
                  ShellQuote(path) + " " + ShellQuote(ppm)))
    return false;
  return ReadPnm(ppm, out);
}

bool DecodeOurs(const std::string& path, RgbImage& out) {
  if (!LoadTiffFile(path)) return false;
  return DibToRgb(CurrentDib, out);
}

// 4-bit grey: our colour table holds 15, 31, ..., 255 (black-is-zero); the reference holds
// 0, 17, ..., 255. Both name the same sample value; compare those.
void ToFourBitLevels(RgbImage& img, int step) {
  for (auto& v : img.rgb) v = std::uint8_t(v / step);
}

class TiffReference : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolAvailable("tifftopnm") || !ToolAvailable("tiffcp")) GTEST_SKIP() << "libtiff tools missing";
  }
  void TearDown() override { ClearImage(); }
  void ExpectSame(const std::string& path, const RgbImage& ref, bool fourBitGrey = false) {
    RgbImage ours;
    ASSERT_TRUE(DecodeOurs(path, ours)) << path << "\n" << TechInfoText();
    RgbImage want = ref;
    if (fourBitGrey) {
      ToFourBitLevels(ours, 16);
      ToFourBitLevels(want, 17);
    }
    EXPECT_EQ(FirstDifference(ours, want), "") << path << "\n" << TechInfoText();
  }
};

TEST_F(TiffReference, CorpusFilesMatchLibtiff) {
  struct Case {
    const char* file;
    const char* pnmBeside;  // the collection's own expected result, when it has one
    bool fourBitGrey;
  };
  const Case cases[] = {
      {"libtiff/images/minisblack-1c-8b.tiff", "libtiff/images/minisblack-1c-8b.pgm", false},
      {"libtiff/images/miniswhite-1c-1b.tiff", "libtiff/images/miniswhite-1c-1b.pbm", false},
      {"libtiff/images/rgb-3c-8b.tiff", "libtiff/images/rgb-3c-8b.ppm", false},
      {"libtiff/images/palette-1c-1b.tiff", nullptr, false},
      {"libtiff/images/palette-1c-4b.tiff", nullptr, false},
      {"libtiff/images/palette-1c-8b.tiff", nullptr, false},
      {"libtiff/images/lzw-single-strip.tiff", nullptr, false},       // 1 bit, LZW, 7795 x 3122
      {"libtiff/images/32bpp-None-jpeg.tiff", nullptr, false},        // RGB PackBits
      {"libtiff/refs/o-testfax3_bug54_1dnoEOL.tiff", nullptr, false},  // fax page, uncompressed
      {"libtiff/refs/o-testfax4.tiff", nullptr, false},               // fax page, LZW
      {"pillow/compression.tif", nullptr, false},                     // CCITT modified Huffman
      {"pillow/copyleft.tiff", nullptr, false},                       // RGB PackBits
      {"pillow/hopper.tif", nullptr, false},
      {"pillow/hopper_lzw.tif", nullptr, false},
      {"pillow/hopper_float_dpi_2.tif", nullptr, false},
      {"pillow/issue_2278.tif", nullptr, false},
      {"pillow/no_rows_per_strip.tif", nullptr, false},               // palette LZW
      {"pillow/tiff_strip_raw.tif", nullptr, false},
      {"pillow/multipage.tiff", nullptr, false},                      // first image only
      {"pillow/hopper_gray_4bpp.tif", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kCorpus + "/" + c.file;
    RgbImage ref;
    ASSERT_TRUE(DecodeWithTiffToPnm(path, ref) || DecodeWithPillow(path, ref));
    ExpectSame(path, ref, c.fourBitGrey);
    if (c.pnmBeside) {
      RgbImage beside;
      ASSERT_TRUE(ReadPnm(kCorpus + "/" + c.pnmBeside, beside));
      ExpectSame(path, beside);
    }
  }
}

TEST_F(TiffReference, CorpusFilesOutsideTheTableAreRefused) {
  struct Case { const char* file; const char* line; };
  const Case cases[] = {
      {"libtiff/images/rgb-3c-16b.tiff", "CheckTiff: bad bitspersample"},
      {"libtiff/images/32bpp-None.tiff", "CheckTiff: bad spp"},
      {"libtiff/images/testfax4.tiff", " bad compression type"},
      {"libtiff/images/testfax3_bug54_1dnoEOL.tif", " bad compression type"},
      {"libtiff/images/tiff_with_subifd_chain.tif", "CheckTiff: tiled image, not a strip layout"},
      // Old-style LZW (bits least significant first) is not this LZW.
      {"libtiff/images/quad-lzw-compat.tiff", "TiffReadInfo: old-style LZW, not read here"},
      {"pillow/tiff_strip_planar_raw.tif", "CheckTiff: unsupported PlanarConfiguration"},
      {"pillow/hopper.Lab.tif", "CheckTiff: unsupported photometricinterp = 8"},
      {"pillow/tiff_adobe_deflate.tif", " bad compression type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ClearImage();
    ScopedFile f(FileOpenRead(kCorpus + "/" + c.file));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(TiffReadInfo(f.get()), 0u);
    EXPECT_TRUE(LogHasLine(c.line)) << TechInfoText();
  }
}

TEST_F(TiffReference, TiffcpEncodingsInBothByteOrders) {
  struct Source { const char* file; bool eightBit; };
  const Source sources[] = {
      {"libtiff/images/rgb-3c-8b.tiff", true},      {"libtiff/images/minisblack-1c-8b.tiff", true},
      {"libtiff/images/palette-1c-8b.tiff", true},  {"libtiff/images/palette-1c-4b.tiff", false},
      {"libtiff/images/miniswhite-1c-1b.tiff", false}, {"pillow/hopper.tif", true},
  };
  const char* compressions[] = {"none", "lzw", "lzw:2", "packbits"};
  const std::string dir = TiffTempPath("");
  for (const Source& s : sources) {
    const std::string src = kCorpus + "/" + s.file;
    RgbImage ref;
    ASSERT_TRUE(DecodeWithTiffToPnm(src, ref)) << s.file;
    for (const char* comp : compressions) {
      if (std::string(comp) == "lzw:2" && !s.eightBit) continue;
      for (const char* order : {"-B", "-L"}) {
        for (const char* rows : {"", "-r 5"}) {
          SCOPED_TRACE(std::string(s.file) + " " + comp + " " + order + " " + rows);
          const std::string out = dir + "cp.tif";
          ASSERT_TRUE(RunCommand(std::string("tiffcp ") + order + " " + rows + " -c " + comp + " " +
                                 ShellQuote(src) + " " + ShellQuote(out)));
          ExpectSame(out, ref, false);
        }
      }
    }
  }
}

TEST_F(TiffReference, ModifiedHuffmanFromPillowInBothByteOrders) {
  const std::string py = PillowPython();
  if (!ToolAvailable(py)) GTEST_SKIP() << "Pillow missing";
  const std::string dir = TiffTempPath("");
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "Image.open(sys.argv[1]).convert('1').save(sys.argv[2], compression='tiff_ccitt')\n";
  ASSERT_TRUE(WriteWholeFile(dir + "mh.py", std::span<const std::uint8_t>(
                                                reinterpret_cast<const std::uint8_t*>(script.data()), script.size())));
  for (const char* file : {"libtiff/refs/o-testfax3_bug54_1dnoEOL.tiff", "pillow/hopper.tif",
                           "libtiff/images/miniswhite-1c-1b.tiff"}) {
    SCOPED_TRACE(file);
    const std::string ccitt = dir + "mh.tif", mm = dir + "mh_mm.tif";
    ASSERT_TRUE(RunCommand(py + " " + ShellQuote(dir + "mh.py") + " " + ShellQuote(kCorpus + "/" + file) + " " +
                           ShellQuote(ccitt)));
    ASSERT_TRUE(RunCommand("tiffcp -B " + ShellQuote(ccitt) + " " + ShellQuote(mm)));
    for (const std::string& path : {ccitt, mm}) {
      RgbImage ref;
      ASSERT_TRUE(DecodeWithTiffToPnm(path, ref));
      ExpectSame(path, ref);
      EXPECT_TRUE(LogHasLine("Compression = 2 CCITT Group 3"));
    }
  }
  // tiffcp's Group 3 output is compression 3 (with end-of-line codes): refused.
  ASSERT_TRUE(RunCommand("tiffcp -c g3:1d " + ShellQuote(kCorpus + "/libtiff/images/miniswhite-1c-1b.tiff") + " " +
                         ShellQuote(dir + "g3.tif")));
  EXPECT_EQ(LoadTiffFile(dir + "g3.tif"), 0u);
  EXPECT_TRUE(LogHasLine("warning #8: unsupported compression type"));
}

TEST_F(TiffReference, WrittenFilesReadBackByReferenceTools) {
  const std::string dir = TiffTempPath("");
  for (const char* file : {"pillow/hopper.tif", "libtiff/images/palette-1c-8b.tiff",
                           "libtiff/images/palette-1c-4b.tiff", "libtiff/images/miniswhite-1c-1b.tiff"}) {
    SCOPED_TRACE(file);
    RgbImage source;
    ASSERT_TRUE(DecodeOurs(kCorpus + "/" + file, source));
    const std::string out = dir + "written.tif";
    ASSERT_EQ(TiffWrite(out, CurrentDib), 1);
    RgbImage viaLibtiff, viaMagick, back;
    ASSERT_TRUE(DecodeWithTiffToPnm(out, viaLibtiff));
    EXPECT_EQ(FirstDifference(viaLibtiff, source), "");
    if (ToolAvailable(ImageMagickConvert())) {
      ASSERT_TRUE(DecodeWithImageMagick(out, viaMagick));
      EXPECT_EQ(FirstDifference(viaMagick, source), "");
    }
    EXPECT_TRUE(RunCommand("tiffinfo " + ShellQuote(out) + " > /dev/null"));
    ASSERT_TRUE(DecodeOurs(out, back));
    EXPECT_EQ(FirstDifference(back, source), "");
  }
}

}  // namespace

namespace {

// Both passes as the load pipeline runs them, through the reader table: our reader, or
// libtiff where ours refuses the layout.
bool DecodeAsTheProgram(const std::string& path, RgbImage& out) {
  ClearImage();
  const ImageReaderRow& row = FindImageReader(path);
  {
    ScopedFile f(FileOpenRead(path));
    CurrentHeader = row.headerPass(f.get());
  }
  if (!CurrentHeader) return false;
  CurrentDib = row.pixelPass(0, path);
  return CurrentDib && DibToRgb(CurrentDib, out);
}

// Files where the program and the reference decoders part by a stated rule.
struct KnownDifference {
  const char* file;  // path under the corpus
  const char* why;
};
const KnownDifference kKnownDifferences[] = {
    // Our reader's 4-bit grey table is 15, 31, ..., 255 (compared by level below).
    {"pillow/hopper_gray_4bpp.tif", "4-bit grey levels"},
    {"pillow/tiff_gray_2_4_bpp/hopper4.tif", "4-bit grey levels"},
    {"pillow/tiff_gray_2_4_bpp/hopper4I.tif", "4-bit grey levels"},
    {"pillow/tiff_gray_2_4_bpp/hopper4IR.tif", "4-bit grey levels"},
    {"pillow/tiff_gray_2_4_bpp/hopper4R.tif", "4-bit grey levels"},
    // CIELab is turned into RGB by libtiff's own colour model, which Pillow does not share.
    {"pillow/hopper.Lab.tif", "CIELab"},
    {"pillow/lab.tif", "CIELab"},
    {"pillow/lab-green.tif", "CIELab"},
    {"pillow/lab-red.tif", "CIELab"},
    // A transposed fax page only tifftopnm reads, which turns such pages differently from
    // Pillow and from the Orientation tag (see g4_orientation_5 to 8).
    {"pillow/crash-74d2a78403a5a59db1fb0a2b8735ac068a75f6e3.tif", "transposed page"},
    // Damaged: a partial picture (the log says where), or a BitsPerSample that lies.
    {"pillow/tiff_overflow_rows_per_strip.tif", "partial picture"},
    {"pillow/tiff_wrong_bits_per_sample.tiff", "damaged BitsPerSample"},
    // Not read: samples libtiff's RGBA interface does not take (12 and 32 bits, 16-bit CMYK).
    {"pillow/10ct_32bit_128.tiff", "32-bit samples"},
    {"pillow/16_bit_binary_pgm.tiff", "32-bit samples"},
    {"pillow/12bit.cropped.tif", "12-bit samples"},
    {"pillow/tiff_strip_cmyk_16l_jpeg.tif", "16-bit CMYK"},
};

const KnownDifference* KnownDifferenceOf(const std::string& path) {
  for (const KnownDifference& k : kKnownDifferences)
    if (path == kCorpus + "/" + k.file) return &k;
  return nullptr;
}

// Every TIFF file of the corpus that libtiff's tifftopnm or Pillow reads, the program reads
// too, with the picture of one of them (they disagree on some files: tifftopnm turns
// transposed fax pages differently from Pillow and from the Orientation tag), except for the
// files listed above.
TEST_F(TiffReference, EveryCorpusFileAReferenceReadsIsReadAlike) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".tif" || ext == ".tiff")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  int compared = 0, known = 0;
  std::string report;
  for (const std::string& path : files) {
    RgbImage fromTiffToPnm, fromPillow, ours;
    const bool tiffToPnm = DecodeWithTiffToPnm(path, fromTiffToPnm);
    const bool pillow = DecodeWithPillow(path, fromPillow);
    if (!tiffToPnm && !pillow) continue;
    if (KnownDifferenceOf(path)) {
      ++known;
      continue;
    }
    TechInfoClear();
    if (!DecodeAsTheProgram(path, ours)) {
      report += path + ": not read\n" + TechInfoText() + "\n";
      continue;
    }
    ++compared;
    if ((tiffToPnm && ours == fromTiffToPnm) || (pillow && ours == fromPillow)) continue;
    report += path + ": " + FirstDifference(ours, tiffToPnm ? fromTiffToPnm : fromPillow) + "\n";
  }
  ClearImage();
  EXPECT_EQ(report, "");
  EXPECT_GT(compared, 60);
  EXPECT_EQ(known, int(std::size(kKnownDifferences)));
}

// The files our reader refuses by layout come through libtiff: Deflate, JPEG and old-style
// JPEG, Group 4, tiles, separate planes, 16-bit samples, CMYK, YCbCr, extra samples,
// BigTIFF, old-style LZW; a file our reader takes stays ours.
TEST_F(TiffReference, LayoutsOurReaderRefusesComeThroughLibtiff) {
  struct Case {
    const char* file;
    bool library;
  };
  const Case cases[] = {
      {"pillow/tiff_adobe_deflate.tif", true},        {"pillow/tiff_strip_ycbcr_jpeg_2x2_sampling.tif", true},
      {"libtiff/images/ojpeg_zackthecat_subsamp22_single_strip.tiff", true},
      {"libtiff/images/testfax4.tiff", true},          {"pillow/tiff_tiled_raw.tif", true},
      {"pillow/tiff_tiled_planar_lzw.tiff", true},     {"pillow/tiff_strip_planar_raw.tif", true},
      {"libtiff/images/rgb-3c-16b.tiff", true},        {"pillow/tiff_strip_cmyk_jpeg.tif", true},
      {"pillow/tiff_16bit_RGBa.tiff", true},           {"pillow/hopper_bigtiff.tif", true},
      {"libtiff/images/quad-lzw-compat.tiff", true},   {"pillow/hopper.tif", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TechInfoClear();
    RgbImage ours;
    ASSERT_TRUE(DecodeAsTheProgram(kCorpus + "/" + c.file, ours)) << TechInfoText();
    EXPECT_EQ(TechInfoText().find("LibTiffReadInfo: read by libtiff") != std::string::npos, c.library);
    EXPECT_EQ(std::string(FormatName), "TIFF");
  }
  ClearImage();
}

}  // namespace
