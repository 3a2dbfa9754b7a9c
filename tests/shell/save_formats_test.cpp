// Format, extension and depth rules of the save dialog.
#include <gtest/gtest.h>

#include "formats/format_contract.h"
#include "shell/save_formats.h"

namespace {

TEST(SaveFormats, TypedExtensionChoosesFormatAndAllowedDepth) {
  // in is the current format word, which combines format, depth and compress bits; out is the word
  // FormatFromExtension must return for the typed name.
  struct Case { const char* name; std::uint16_t in; std::uint16_t out; };
  const Case cases[] = {
      {"CAT.PCX", SF_PCX | SF_DEPTH_8 | SF_COMPRESS, SF_PCX | SF_DEPTH_8 | SF_COMPRESS},
      {"DOG.GIF", SF_BMP | SF_DEPTH_24, SF_GIF | SF_DEPTH_8},          // 24 bits not allowed
      {"dog.gif", SF_BMP | SF_DEPTH_4, SF_GIF | SF_DEPTH_4},           // any case; 4 bits kept
      {"X.RLE", SF_RLE4 | SF_DEPTH_4, SF_RLE4 | SF_DEPTH_4},           // RLE 4 stays chosen
      {"X.RLE", SF_BMP | SF_DEPTH_24, SF_RLE8 | SF_DEPTH_8},           // otherwise RLE 8
      {"PIC.LBM", SF_BMP | SF_DEPTH_1, SF_IFF | SF_DEPTH_8},
      {"DOG.CE", SF_TARGA | SF_DEPTH_24 | SF_COMPRESS, SF_IFF | SF_DEPTH_8 | SF_COMPRESS},
      {"A.CE", SF_BMP | SF_DEPTH_24, SF_BMP | SF_DEPTH_24},            // four characters: no change
      {"NOTE.TXT", SF_TIFF | SF_DEPTH_4, SF_TIFF | SF_DEPTH_24},       // unknown: the format's rules
      {"PHOTO.TIF", SF_BMP | SF_DEPTH_1, SF_TIFF | SF_DEPTH_24},
  };
  // The name and the input word are streamed so a failure shows which row broke, since every row
  // runs in one test.
  for (const Case& c : cases)
    EXPECT_EQ(FormatFromExtension(c.name, c.in), c.out) << c.name << " from " << c.in;
}

TEST(SaveFormats, ChoosingFormatByItsButton) {
  // Lookup ignores case, as "targa" and "rle4" show. An unknown name gives null, as "jpeg" does,
  // so the ASSERT stops before any pointer is dereferenced.
  const SaveFormat* pcx = SaveFormatNamed("PCX");
  const SaveFormat* tga = SaveFormatNamed("targa");
  const SaveFormat* rle4 = SaveFormatNamed("rle4");
  ASSERT_TRUE(pcx && tga && rle4);
  // The chosen format's own depth rule replaces the old depth: 24-bit BMP becomes 8-bit PCX with
  // compression, 8-bit GIF becomes 8-bit TGA without it, and 24-bit BMP becomes 4-bit RLE4.
  EXPECT_EQ(ChooseFormat(*pcx, SF_BMP | SF_DEPTH_24), SF_PCX | SF_DEPTH_8 | SF_COMPRESS);
  EXPECT_EQ(ChooseFormat(*tga, SF_GIF | SF_DEPTH_8), SF_TARGA | SF_DEPTH_8);
  EXPECT_EQ(ChooseFormat(*rle4, SF_BMP | SF_DEPTH_24), SF_RLE4 | SF_DEPTH_4);
  EXPECT_TRUE(tga->compressShown);
  EXPECT_FALSE(SaveFormatNamed("jpeg"));
}

TEST(SaveFormats, ApplyExtension) {
  // result is ApplyExtension's return: 1 when the name was changed and 0 when it was left alone.
  struct Case { const char* name; const char* patterns; bool replace; int result; const char* out; };
  const Case cases[] = {
      {"DOG", "*.PCX", false, 1, "DOG.PCX"},
      {"DOG.GIF", ".TGA", true, 1, "DOG.TGA"},
      {"DOG.GIF", ".TGA", false, 0, "DOG.GIF"},
      {"../pics/cat", "*.BMP; *.DIB", false, 1, "../pics/cat.BMP"},
      {"./cat", "*.CIX", false, 1, "./cat.CIX"},
      {"/home/a.b/cat", "*.GIF", false, 1, "/home/a.b/cat.GIF"},
      {"CATALOG.CAT", "*.CIX", true, 1, "CATALOG.CIX"},
  };
  for (const Case& c : cases) {
    // The name is copied because ApplyExtension edits it in place. The rows show that only the
    // first of several patterns is used, and an existing extension is swapped only when replace is
    // true. A dot in a directory name is not taken as an extension.
    std::string name = c.name;
    EXPECT_EQ(ApplyExtension(name, c.patterns, c.replace), c.result) << c.name;
    EXPECT_EQ(name, c.out);
  }
}

}  // namespace
