// Choosing a reader by the file name and a writer by SaveFlags.
#include <gtest/gtest.h>

#include "formats/bmp/bmp_format.h"
#include "formats/format_contract.h"
#include "formats/format_dispatch.h"

namespace {

TEST(FormatDispatch, ExtensionIsTheTextAfterTheLastDotOfTheName) {
  struct Case { const char* name; const char* ext; };
  const Case cases[] = {
      {"photo.Gif", "Gif"},
      {"/pics/a.b/photo.tif", "tif"},
      {"archive.tar.gz", "gz"},
      {"trailing.", ""},
      {".gif", "gif"},            // a dot only as the first character: from the second on
      {"GIFFY", "IFFY"},          // no dot: the text from the second character on
      {"/pics/a.gif/photo", "pics/a.gif/photo"},  // a dot in a folder name is no extension
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.name), c.ext) << c.name;
}

TEST(FormatDispatch, ReaderByExtensionWithoutRegardToCase) {
  struct Case { const char* name; const char* row; };
  const Case cases[] = {
      {"photo.Gif", "GIF"},
      {"/pics/SCAN.tif", "TIF TIFF"},
      {"a.pcx", "PCX"},
      {"a.LBM", "CE LBM IFF"},
      {"a.ce", "CE LBM IFF"},
      {"a.iff", "CE LBM IFF"},
      {"a.TGA", "TGA"},
      {"a.png", "PNG"},
      {"a.JPG", "JPG JPEG JPE JFIF"},
      {"a.jpeg", "JPG JPEG JPE JFIF"},
      {".gif", "GIF"},                 // from the second character on
      // BMP's own extensions and everything unknown go to the BMP reader.
      {"a.bmp", "BMP DIB RLE"},
      {"a.DIB", "BMP DIB RLE"},
      {"KAVELUND.RLE", "BMP DIB RLE"},
      {"a.xyz", "BMP DIB RLE"},
      {"noext", "BMP DIB RLE"},
      {"/x.gif/photo", "BMP DIB RLE"},
      {"a.gif.bak", "BMP DIB RLE"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FindImageReader(c.name).extensions, c.row) << c.name;
  EXPECT_EQ(FindImageReader("a.xyz").headerPass, &BmpReadInfo);
}

TEST(FormatDispatch, WriterIsTheFirstMatchingFormatBitElseBmp) {
  struct Case { std::uint16_t flags; std::uint16_t row; };
  const Case cases[] = {
      {SF_GIF | SF_DEPTH_8, SF_GIF},
      {SF_GIF | SF_TARGA, SF_GIF},
      {SF_TARGA | SF_IFF | SF_COMPRESS, SF_TARGA},
      {SF_IFF | SF_PCX, SF_IFF},
      {SF_PCX | SF_TIFF, SF_PCX},
      {SF_TIFF | SF_DEPTH_24, SF_TIFF},
      {SF_PNG | SF_DEPTH_8, SF_PNG},
      {SF_TIFF | SF_PNG, SF_TIFF},
      {SF_BMP | SF_DEPTH_24, 0},
      {SF_RLE4 | SF_DEPTH_4, 0},
      {SF_RLE8 | SF_DEPTH_8, 0},
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindImageWriter(c.flags).formatBit, c.row) << c.flags;
}

}  // namespace

namespace {

// The open-dialog patterns come from the reader table: every extension a reader claims.
TEST(FormatDispatch, FilePatternsNameEveryReadersExtensions) {
  EXPECT_EQ(ImageFilePatterns(),
            "*.BMP; *.DIB; *.RLE; *.GIF; *.PCX; *.CE; *.LBM; *.IFF; *.TGA; *.TIF; *.TIFF; *.PNG; *.JPG; *.JPEG; "
            "*.JPE; *.JFIF");
}

}  // namespace
