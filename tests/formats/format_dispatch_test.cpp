// Choosing a reader by the file name and a writer by SaveFlags.
#include <gtest/gtest.h>

#include <cstring>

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

TEST(FormatDispatch, BmpReadsItsOwnAndEveryUnknownExtension) {
  for (const char* name : {"a.bmp", "a.DIB", "KAVELUND.RLE", "a.rLe", "a.xyz", "noext", "/x.gif/photo", ".bmp"}) {
    const ImageReaderRow& row = FindImageReader(name);
    EXPECT_EQ(row.headerPass, &BmpReadInfo) << name;
  }
}

TEST(FormatDispatch, WriterFallsBackToBmpForBmpAndRleFormats) {
  for (std::uint16_t flags : {std::uint16_t(SF_BMP | SF_DEPTH_24), std::uint16_t(SF_RLE4 | SF_DEPTH_4),
                              std::uint16_t(SF_RLE8 | SF_DEPTH_8), std::uint16_t(0)}) {
    EXPECT_EQ(FindImageWriter(flags).formatBit, 0) << flags;
  }
}

}  // namespace
