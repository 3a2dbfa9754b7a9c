#include "catalog/auto_catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "imaging/dib_bitmap.h"
#include "imaging/draw_primitives.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/drives.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/path_names.h"

namespace {
constexpr std::uint32_t kMaxThumbnailBytes = 65535;  // the record's 16-bit length field

std::uint64_t DibBytes(int w, int h) { return kInfoHeaderSize + DibRowStride(w, 24) * std::uint64_t(h); }

// A 24-bit PackedDib of the current image scaled to size; 0 when it cannot be made.
MemHandle MakeThumbnail(Point size) {
  BitmapInfoHeader h;
  if (!DibInfo(CurrentDib, &h)) return 0;
  BitmapHandle bitmap = CreateDeviceBitmap(size.x, size.y);
  if (!bitmap) return 0;
  DcHandle dc = CreateMemoryDc();
  SelectBitmap(dc, bitmap);
  SetStretchMode(dc, COLORONCOLOR);
  PaletteHandle old = SelectPaletteDc(dc, CurrentPalette ? CurrentPalette : DefaultPalette(), false);
  RealizePaletteDc(dc);
  StretchDibBlt(dc, 0, 0, size.x, size.y, CurrentDib, 0, 0, h.biWidth, h.biHeight, SRCCOPY);
  SelectPaletteDc(dc, old, false);
  DeleteDc(dc);
  MemHandle dib = DibFromBitmap(bitmap, BI_RGB, 24, CurrentPalette);
  DeleteDeviceBitmap(bitmap);
  return dib;
}

// Size, date and time texts of the file; false when it cannot be read or its size does not
// fit the record's field.
bool FileStampTexts(const std::string& path, std::string& size, std::string& date, std::string& time) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(st.st_size));
  if (std::strlen(buffer) > kRecFileSize.width - 1u) return false;
  size = buffer;
  std::tm local{};
  time_t seconds = st.st_mtime;
  if (!localtime_r(&seconds, &local)) return false;
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  date = buffer;
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  time = buffer;
  return true;
}

std::string BlockText(MemHandle block) {
  auto bytes = MemLock(block);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  return std::string(text, strnlen(text, bytes.size()));
}

// The record's location: backup on a removable volume, primary otherwise.
bool StoreLocation(std::uint8_t* r, const std::string& directory) {
  std::string stored = StoredDirectory(directory);
  std::string label = DriveVolumeLabel(directory);
  if (DriveTypeOf(directory) == DRIVE_REMOVABLE)
    return StoreRecordText(r, kRecBackupPath, stored) && StoreRecordText(r, kRecBackupVolume, label);
  return StoreRecordText(r, kRecPrimaryPath, stored) && StoreRecordText(r, kRecPrimaryVolume, label);
}
}  // namespace

Point AutoThumbnailSize(int w, int h, int frameW, int frameH) {
  if (w <= 0 || h <= 0 || frameW <= 0 || frameH <= 0) return Point{1, 1};
  int ry = std::max(1, h / frameH);
  Point size;
  if (w / ry < frameW) {
    size = Point{int(std::uint32_t(frameH) * std::uint32_t(w) / std::uint32_t(h)), frameH};
  } else {
    size = Point{frameW, int(std::uint32_t(frameW) * std::uint32_t(h) / std::uint32_t(w))};
  }
  if (size.x == 0) size.x = w;
  if (size.y == 0) size.y = h;
  while (DibBytes(size.x, size.y) > kMaxThumbnailBytes && (size.x > 1 || size.y > 1)) {
    size.x = std::max(1, size.x * 9 / 10);
    size.y = std::max(1, size.y * 9 / 10);
  }
  return size;
}

int CatalogCurrentImageAutomatically(Point frame) {
  BitmapInfoHeader h;
  if (!DibInfo(CurrentHeader, &h) || !CurrentDib) return -1;
  std::string name = FileNamePart(CurrentFileName);
  std::string directory = CurrentFileName.substr(0, CurrentFileName.size() - name.size());
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory.empty()) directory = ".";
  if (!OpenCatalogFiles()) return -1;
  std::string key = name;
  ScopedMem record(ReadCatalogRecord(key));
  if (!record.get()) {
    CloseCatalogFiles(0, 0);
    return -1;
  }
  std::uint8_t* r = MemLock(record.get()).data();
  bool known = CurrentEntry.usedLength != 0;
  ConvertLegacyFormat(r);
  bool ok = StoreRecordText(r, kRecName, name) && StoreLocation(r, directory);
  if (!ok) {
    CloseCatalogFiles(0, 0);
    return -1;
  }
  PutU16LE(r + kRecWidth, std::uint16_t(std::clamp<std::int32_t>(h.biWidth, 0, 65535)));
  PutU16LE(r + kRecHeight, std::uint16_t(std::clamp<std::int32_t>(h.biHeight, 0, 65535)));
  PutU16LE(r + kRecBitsPerPixel, h.biBitCount);
  SetRecordText(r, kRecFormat, FormatName);
  std::string size, date, time;
  if (FileStampTexts(CurrentFileName, size, date, time)) {
    SetRecordText(r, kRecFileSize, size);
    SetRecordText(r, kRecFileDate, date);
    SetRecordText(r, kRecFileTime, time);
  }
  // Texts the file carries fill what the record lacks; a title too long for the record is
  // left out rather than cut.
  if (GetRecordText(r, kRecTitle).empty() && ImageTitleText)
    SetRecordText(r, kRecTitle, BlockText(ImageTitleText));
  std::string description;
  const char* newDescription = nullptr;
  if ((!known || GetU16LE(r + kRecDescLength) == 0) && ImageDescriptionText) {
    description = BlockText(ImageDescriptionText).substr(0, kMaxDescription);
    newDescription = description.c_str();
  }
  ScopedMem thumbnail(MakeThumbnail(AutoThumbnailSize(h.biWidth, h.biHeight, frame.x, frame.y)));
  return WriteCatalogRecord(newDescription, thumbnail.get(), record.get()) ? 1 : -1;
}
