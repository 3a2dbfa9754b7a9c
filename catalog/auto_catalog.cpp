#include "catalog/auto_catalog.h"

#include <algorithm>
#include <cstring>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/file_stamp.h"
#include "catalog/thumbnail_size.h"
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
// A 24-bit PackedDib of the current image scaled to size; 0 when it cannot be made.
MemHandle MakeThumbnail(Point size) {
  // Stretches CurrentDib into a device bitmap of size through a memory DC, with the current
  // palette or the default one, then converts that bitmap to a 24-bit packed DIB. COLORONCOLOR
  // drops rows and columns instead of blending them. The old palette is restored and the DC
  // deleted before the conversion.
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

// The text runs to the first NUL or to the block's end, whichever comes first, so a block with no
// terminator is still bounded.
std::string BlockText(MemHandle block) {
  auto bytes = MemLock(block);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  return std::string(text, strnlen(text, bytes.size()));
}

// The record's location: backup on a removable volume, primary otherwise.
bool StoreLocation(std::uint8_t* r, const std::string& directory) {
  // Both stores must succeed; false when either value does not fit its field.
  std::string stored = StoredDirectory(directory);
  std::string label = DriveVolumeLabel(directory);
  if (DriveTypeOf(directory) == DRIVE_REMOVABLE)
    return StoreRecordText(r, kRecBackupPath, stored) && StoreRecordText(r, kRecBackupVolume, label);
  return StoreRecordText(r, kRecPrimaryPath, stored) && StoreRecordText(r, kRecPrimaryVolume, label);
}
}  // namespace

int CatalogCurrentImageAutomatically(Point frame) {
  BitmapInfoHeader h;
  if (!DibInfo(CurrentHeader, &h) || !CurrentDib) return -1;
  std::string name = FileNamePart(CurrentFileName);
  // "/pics/a.bmp" gives name "a.bmp" and directory "/pics/", trimmed to "/pics". "/a.bmp" keeps
  // "/", and "a.bmp" gives an empty directory, which becomes ".".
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
  // A used length of 0 marks a name the catalog did not yet hold, as UpdateCatalogLocation also
  // treats it. It is read before the record is converted.
  bool known = CurrentEntry.usedLength != 0;
  ConvertLegacyFormat(r);
  bool ok = StoreRecordText(r, kRecName, name) && StoreLocation(r, directory);
  if (!ok) {
    CloseCatalogFiles(0, 0);
    return -1;
  }
  // Clamped to the 16-bit fields: a negative height stores 0, and a width above 65535 stores
  // 65535.
  PutU16LE(r + kRecWidth, std::uint16_t(std::clamp<std::int32_t>(h.biWidth, 0, 65535)));
  PutU16LE(r + kRecHeight, std::uint16_t(std::clamp<std::int32_t>(h.biHeight, 0, 65535)));
  PutU16LE(r + kRecBitsPerPixel, h.biBitCount);
  SetRecordText(r, kRecFormat, FormatName);
  FileStamp stamp;
  // When the file's stamp cannot be read, the size, date and time fields keep what the record had.
  if (ReadFileStamp(CurrentFileName, stamp)) {
    SetRecordText(r, kRecFileSize, stamp.size);
    SetRecordText(r, kRecFileDate, stamp.date);
    SetRecordText(r, kRecFileTime, stamp.time);
  }
  // Texts the file carries fill what the record lacks; a title too long for the record is
  // left out rather than cut.
  if (GetRecordText(r, kRecTitle).empty() && ImageTitleText)
    SetRecordText(r, kRecTitle, BlockText(ImageTitleText));
  std::string description;
  const char* newDescription = nullptr;
  // A description is taken only for a new record or one with none, cut to kMaxDescription.
  // Otherwise nullptr passes no new description.
  if ((!known || GetU16LE(r + kRecDescLength) == 0) && ImageDescriptionText) {
    description = BlockText(ImageDescriptionText).substr(0, kMaxDescription);
    newDescription = description.c_str();
  }
  // When no thumbnail can be made, a null handle is passed to the write.
  ScopedMem thumbnail(MakeThumbnail(StoredThumbnailSize(h.biWidth, h.biHeight, frame.x, frame.y)));
  return WriteCatalogRecord(newDescription, thumbnail.get(), record.get()) ? 1 : -1;
}
