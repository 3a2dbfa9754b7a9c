/*
 * Checks PackedDibFromBmpBytes, which turns the bytes of a BMP file into a packed DIB memory
 * block. The program's two 8-bit pictures keep their size, and when ImageMagick is installed they
 * decode to the same RGB that ImageMagick reads. The header's image-size field is always rewritten
 * from the rows actually kept, whatever the file claimed. Damaged or truncated files give 0.
 * Damage is made by writing one little-endian u32 at a fixed file offset into a copy of a good
 * file.
 */
#include "imaging/bmp_bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "tests/support/reference_tools.h"

namespace {
std::vector<std::uint8_t> ReadPicture(const char* name) {
  std::vector<std::uint8_t> bytes;
  // When the read fails, bytes stays empty, and each caller asserts against that.
  ReadWholeFile(std::string(KV_SOURCE_DIR) + "/resources/pictures/" + name, bytes);
  return bytes;
}
}  // namespace

TEST(PackedDibFromBmpBytes, ProgramPicturesMatchImageMagick) {
  struct Case {
    const char* file;
    int width, height;
  };
  for (Case c : {Case{"zulcover.bmp", 319, 239}, Case{"zulinfo.bmp", 281, 144}}) {
    std::vector<std::uint8_t> bytes = ReadPicture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    ScopedMem dib(PackedDibFromBmpBytes(bytes));
    ASSERT_NE(dib.get(), 0u) << c.file;
    BitmapInfoHeader h;
    ASSERT_EQ(DibInfo(dib.get(), &h), 1);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biBitCount, 8) << "256-colour pictures";

    // The skip comes after the structural checks, so those still run on machines without
    // ImageMagick.
    if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
    RgbImage ours, reference;
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    ASSERT_TRUE(DecodeWithImageMagick(std::string(KV_SOURCE_DIR) + "/resources/pictures/" + c.file, reference));
    EXPECT_EQ(FirstDifference(ours, reference), "") << c.file;
  }
}

TEST(PackedDibFromBmpBytes, SizeFieldDescribesTheRowsKept) {
  std::vector<std::uint8_t> bytes = ReadPicture("zulinfo.bmp");
  ASSERT_GT(bytes.size(), 54u);
  for (std::uint32_t claimed : {0u, 5u, 99999999u}) {
    // Offset 34 is biSizeImage: the 14-byte file header plus 20 bytes into the info header. It is
    // claimed as 0, as too small and as far too large.
    PutU32LE(bytes.data() + 34, claimed);
    ScopedMem dib(PackedDibFromBmpBytes(bytes));
    ASSERT_NE(dib.get(), 0u) << claimed;
    BitmapInfoHeader h = ReadInfoHeader(MemLock(dib.get()));
    EXPECT_EQ(h.biSizeImage, DibRowStride(281, 8) * 144) << claimed;
    // The block is the 40-byte header, a 256-entry colour table of 4 bytes each, and exactly the
    // kept pixel rows.
    EXPECT_EQ(MemSize(dib.get()), 40 + 256 * 4 + h.biSizeImage) << claimed;
  }
}

TEST(PackedDibFromBmpBytes, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = ReadPicture("zulinfo.bmp");
  // 1078 = 14 + 40 + 256 x 4, where the pixels of an 8-bit file with a full colour table begin.
  // The cut at 500 needs at least this much.
  ASSERT_GT(good.size(), 1078u);
  struct Damage {
    const char* what;
    std::size_t offset;  // little-endian u32 written there, or a truncation when size is 0
    std::uint32_t value;
  };
  // Offsets: 0 is the signature, 10 the pixel offset, 14 the info header size, 18 the width, 22
  // the height, 30 the compression and 46 the colours used. 0xFFFFFFF0 read as signed is -16.
  const Damage cases[] = {
      {"signature", 0, 0x4D41},
      {"pixel offset past the end", 10, 0x7FFFFFFF},
      {"pixel offset inside the colour table", 10, 60},
      {"info header size", 14, 12},
      {"width 0", 18, 0},
      {"negative height", 22, 0xFFFFFFF0},
      {"height beyond the data", 22, 100000},
      {"RLE compression", 30, 1},
      {"too many colours", 46, 300},
  };
  for (const Damage& d : cases) {
    std::vector<std::uint8_t> bytes = good;
    PutU32LE(bytes.data() + d.offset, d.value);
    EXPECT_EQ(PackedDibFromBmpBytes(bytes), 0u) << d.what;
  }
  for (std::size_t cut : {std::size_t(0), std::size_t(13), std::size_t(53), std::size_t(500),
                          good.size() - 1}) {
    // Only the first cut bytes are kept: none, inside the file header, one short of the info
    // header's end, inside the colour table, and one byte short of the whole file.
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_EQ(PackedDibFromBmpBytes(bytes), 0u) << "cut at " << cut;
  }
}
