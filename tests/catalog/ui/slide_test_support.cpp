/*
 * Builds one-colour 24-bit pictures and catalog records for the slide tests. SolidDibBytes lays
 * out an info header followed by pixel rows. SolidDib copies those bytes into a MemHandle.
 * WriteSolidBmp puts a 14-byte file header in front of the same bytes and writes a BMP file.
 * PutSlideRecord fetches the record for a name through ReadCatalogRecord, fills in fixed fields,
 * and writes it back with the thumbnail given.
 */
#include "tests/catalog/ui/slide_test_support.h"

#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"

namespace {
// Each row takes DibRowStride(width, 24) bytes, and the vector starts zeroed, so any bytes past
// width * 3 stay 0. For example, width 40 gives 120 bytes of pixels per row, and the image is
// stride * height bytes after the header.
std::vector<std::uint8_t> SolidDibBytes(int width, int height, std::uint32_t rgb) {
  std::size_t stride = std::size_t(DibRowStride(width, 24));
  std::vector<std::uint8_t> dib(kInfoHeaderSize + stride * std::size_t(height), 0);
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = 24;
  h.biSizeImage = std::uint32_t(stride * std::size_t(height));
  WriteInfoHeader(dib, h);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = dib.data() + kInfoHeaderSize + std::size_t(y) * stride + std::size_t(x) * 3;
      // Pixels are stored blue, green, red, lowest byte first. For kRed 0xFF0000 this writes p[0]
      // = 0x00, p[1] = 0x00 and p[2] = 0xFF.
      p[0] = std::uint8_t(rgb);
      p[1] = std::uint8_t(rgb >> 8);
      p[2] = std::uint8_t(rgb >> 16);
    }
  return dib;
}
}  // namespace

MemHandle SolidDib(int width, int height, std::uint32_t rgb) {
  std::vector<std::uint8_t> bytes = SolidDibBytes(width, height, rgb);
  MemHandle h = MemAlloc(bytes.size());
  std::copy(bytes.begin(), bytes.end(), MemLock(h).begin());
  return h;
}

void WriteSolidBmp(const std::string& path, int width, int height, std::uint32_t rgb) {
  std::vector<std::uint8_t> dib = SolidDibBytes(width, height, rgb);
  std::vector<std::uint8_t> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  // Offset 2 holds the whole file size. Offset 10 holds where the pixels start: the 14-byte file
  // header plus the info header, with no palette in between at 24 bits.
  PutU32LE(file.data() + 2, std::uint32_t(14 + dib.size()));
  PutU32LE(file.data() + 10, 14 + kInfoHeaderSize);
  file.insert(file.end(), dib.begin(), dib.end());
  WriteWholeFile(path, file);
}

int PutSlideRecord(const std::string& name, const std::string& directory, MemHandle thumbnail) {
  // Taking the thumbnail into a ScopedMem means it is freed on every return, including the early 0
  // when no record can be read.
  ScopedMem thumb(thumbnail);
  std::string key = name;
  ScopedMem rec(ReadCatalogRecord(key));
  if (!rec.get()) return 0;
  std::uint8_t* p = MemLock(rec.get()).data();
  SetRecordText(p, kRecName, name);
  SetRecordText(p, kRecFormat, "BMP");
  SetRecordText(p, kRecPrimaryPath, directory);
  SetRecordText(p, kRecPrimaryVolume, DriveVolumeLabel(directory));
  // These fixed values are what the Information dialog test expects to see: 40, 30 and a 24-bit
  // depth.
  PutU16LE(p + kRecWidth, 40);
  PutU16LE(p + kRecHeight, 30);
  PutU16LE(p + kRecBitsPerPixel, 24);
  std::string description = "about " + name;
  return WriteCatalogRecord(description.c_str(), thumb.get(), rec.get());
}
