// The TIFF header pass: byte-order scan, file header, first directory into the image
// record, and the DibHeader built from it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/tiff/tiff_internal.h"
#include "formats/tiff/tiff_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr float kResolutionWhenZero = 300.0f;  // dots per unit taken for a resolution of 0

// True when the map's 3 x colours values are all below 256 (a map of 16-bit values has
// some above).
bool ColorMapIsEightBit(const TField& map, std::uint32_t colours) {
  for (std::uint32_t i = 0; i < 3 * colours; ++i) {
    if (FieldValue(map, i) > 255) return false;
  }
  return true;
}

// Old-style LZW strips (codes least significant bit first, from early writers) begin with
// the bytes 00 and then an odd byte: a Clear code written that way. A TIFF LZW strip begins
// with a Clear written most significant bit first, 0x80.
bool OldStyleLzw(const TiffSource& src, const Imag* imag) {
  const TField& offsets = imag->field[kSlotStripOffsets];
  if (FieldFirst(imag->field[kSlotCompression]) != kCompressionLzw || !offsets.exists || offsets.count == 0)
    return false;
  std::uint8_t start[2] = {};
  if (GtData(src, imag->byteOrder, FieldValue(offsets, 0), 2, TIFFBYTE, start)) return false;
  return start[0] == 0 && (start[1] & 1) != 0;
}

void ReleaseCurrentTiffImag() {
  TiffRelease(CurrentImag);
}

}  // namespace

// Stores a field in its slot, converted to the slot's type. Tags outside the slot table
// are logged and dropped.
int NicefyTField(TField* field, Imag* imag) {
  if (field->tag == kTagFillOrder) {
    imag->fillOrder = static_cast<std::uint16_t>(FieldFirst(*field));
    TechInfoPrintf("FillOrder = %u\r\n", unsigned(imag->fillOrder));
    FreeTField(field);
    return 0;
  }
  // Tiles are noted (the check refuses them) and otherwise dropped like any unknown tag.
  if (field->tag == kTagTileWidth || field->tag == kTagTileLength || field->tag == kTagTileOffsets ||
      field->tag == kTagTileByteCounts)
    imag->tiled = 1;
  const TiffTagRow* row = FindTiffTag(field->tag);
  if (!row) {
    TechInfoPrintf("GtTiffInfo: unrecognized tag %d\r\n", int(field->tag));
    FreeTField(field);
    return 0;
  }
  int err = TypeConvert(field, row->type);
  if (err) return err;
  TField& dst = imag->field[row->slot];
  FreeTField(&dst);  // a later entry with the same tag replaces the earlier one
  dst = *field;
  dst.exists = 1;
  *field = TField{};

  if (row->slot == kSlotXResolution || row->slot == kSlotYResolution) {
    if (FieldFloat(dst) == 0.0f) {
      float v = kResolutionWhenZero;
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      PutU32LE(dst.value, bits);
      if (dst.inBlock) {
        auto block = MemLock(dst.Thandle);
        if (block.size() >= 4) PutU32LE(block.data(), bits);
      }
    }
  }
  LogTiffField(*row, FieldFirst(dst));
  return 0;
}

int GtIfdInfo(const TiffSource& src, std::uint32_t ifdPos, std::uint16_t order,
              std::uint16_t version, Imag* imag) {
  std::memset(static_cast<void*>(imag), 0, sizeof(Imag));
  imag->byteOrder = INTELTIFF;
  SetTiffDefaults(imag);
  imag->currentStrip = -1;
  imag->byteOrder = order;
  imag->version = version;
  long long fileLength = FileLength(src.file);
  if (fileLength < 0) fileLength = 0;
  if (fileLength > 0xFFFFFFFFll) fileLength = 0xFFFFFFFFll;
  TField& len = imag->field[kSlotFileLength];
  len.exists = 1;
  len.type = TIFFLONG;
  len.count = 1;
  PutU32LE(len.value, static_cast<std::uint32_t>(fileLength));

  std::uint8_t b[4] = {};
  int err = GtData(src, order, ifdPos, 1, TIFFSHORT, b);
  if (err) {
    TechInfoPrintf(" can't read # of dir entries\r\n");
    return err;
  }
  const std::uint32_t entries = GetU16LE(b);
  // Entries that start past the end of the stream cannot be read; stop there.
  const std::uint64_t streamLength =
      std::uint64_t(fileLength) > TiffBaseOffset ? std::uint64_t(fileLength) - TiffBaseOffset : 0;
  // The entries are read ahead in one piece.
  TiffReadAhead ahead;
  ahead.start = ifdPos + kTiffDirectoryCountSize;
  const std::uint64_t tableBytes =
      ifdPos > 0xFFFFFFFDu ? 0
                           : std::min<std::uint64_t>(std::uint64_t(kTiffEntrySize) * entries,
                                                     streamLength > ahead.start ? streamLength - ahead.start : 0);
  ahead.data.resize(tableBytes);
  if (tableBytes && FileSeek(src.file, std::int64_t(ahead.start) + TiffBaseOffset, 0) >= 0) {
    long long got = FileRead(src.file, ahead.data.data(), tableBytes);
    ahead.data.resize(got > 0 ? std::size_t(got) : 0);
  } else {
    ahead.data.clear();
  }
  TiffSource entrySource = src;
  entrySource.ahead = &ahead;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t pos64 = std::uint64_t(ifdPos) + kTiffDirectoryCountSize + std::uint64_t(kTiffEntrySize) * i;
    if (pos64 >= streamLength || pos64 > 0xFFFFFFFFull) {
      TechInfoPrintf(" directory runs past end of file\r\n");
      break;
    }
    const std::uint32_t pos = static_cast<std::uint32_t>(pos64);
    TiffRawEntry entry{};
    if (GtTiffEntry(entrySource, order, pos, &entry)) {
      TechInfoPrintf(" GtTiffEntry\r\n");
      continue;
    }
    TField field{};
    if (FillTField(src, order, entry, pos, &field)) {
      TechInfoPrintf(" FillTField\r\n");
      continue;
    }
    if (NicefyTField(&field, imag)) {
      TechInfoPrintf(" NicefyTField\r\n");
      FreeTField(&field);
      continue;
    }
  }
  const std::uint32_t nextPos = ifdPos + kTiffDirectoryCountSize + kTiffEntrySize * entries;
  std::memset(b, 0, sizeof b);
  if (GtData(src, order, nextPos, 1, TIFFLONG, b)) {
    TechInfoPrintf(" can't read next-IFD-offset\r\n");
  } else {
    std::uint8_t n[2] = {};
    if (GtData(src, order, GetU32LE(b), 1, TIFFSHORT, n)) TechInfoPrintf(" can't read next IFD\r\n");
  }
  err = CheckTiff(imag);
  if (err) {
    TechInfoPrintf(" CheckTiff\r\n");
    return err;
  }
  const std::uint32_t compression = FieldFirst(imag->field[kSlotCompression]);
  if (!CompressionRead(compression)) {
    TechInfoPrintf(" bad compression type\r\n");
    return kTiffErrCompression;
  }
  return OpenBC(src, imag);
}

// Finds the byte-order mark at an even position from the file's current position (setting
// TiffBaseOffset to the bytes in front of it) and reads the header.
int FindTiffHeader(const TiffSource& src, TiffHeader* header, bool logOrder) {
  TiffBaseOffset = 0;
  std::vector<std::uint8_t> buffer(65536);
  std::size_t have = 0, at = 0;
  long long lastRead = 0;
  for (;;) {
    if (have - at < kTiffByteOrderMarkSize) {
      // Keep an odd byte left over, then refill.
      std::size_t left = have - at;
      if (left) buffer[0] = buffer[at];
      long long got = FileRead(src.file, buffer.data() + left, buffer.size() - left);
      if (got < 0) got = 0;
      have = left + std::size_t(got);
      at = 0;
      if (have < kTiffByteOrderMarkSize) {
        lastRead = static_cast<long long>(have);
        break;
      }
    }
    const std::uint8_t* p = buffer.data() + at;
    if (GetU16LE(p) == INTELTIFF || GetU16LE(p) == MOTOROLATIFF) {
      lastRead = kTiffByteOrderMarkSize;
      break;
    }
    at += kTiffByteOrderMarkSize;
    TiffBaseOffset += kTiffByteOrderMarkSize;
    if (TiffBaseOffset >= 0xFFFFFFF0u) {
      lastRead = 0;
      break;
    }
  }
  if (lastRead == 0) {
    TechInfoPrintf("can't find ByteOrder\r\n");
    return 0;
  }
  if (GtTiffHdr(src, header)) {
    TechInfoPrintf("can't read header\r\n");
    return 0;
  }
  if (header->byteOrder == INTELTIFF) {
    if (logOrder) TechInfoPrintf("ByteOrder = INTELTIFF\r\n");
  } else if (header->byteOrder == MOTOROLATIFF) {
    if (logOrder) TechInfoPrintf("ByteOrder = MOTOROLATIFF\r\n");
  } else {
    TechInfoPrintf("bad byte order.\r\n");
    return 0;
  }
  return 1;
}

MemHandle TiffReadInfo(FileHandle file) {
  // One record at a time: a record left by an earlier header pass is released first.
  if (CurrentImag) {
    TiffRelease(CurrentImag);
    MemFree(CurrentImag);
    CurrentImag = 0;
  }
  ReleaseTiffImag = &ReleaseCurrentTiffImag;
  MemHandle hImag = MemAlloc(sizeof(Imag));
  if (!hImag) {
    TechInfoPrintf("Can't allocate memory for IMAG struct\r\n");
    return 0;
  }
  Imag* imag = LockImag(hImag);
  if (!imag) {
    MemFree(hImag);
    TechInfoPrintf("Can't lock IMAG struct\r\n");
    return 0;
  }
  CurrentImag = hImag;
  imag->currentStrip = -1;

  TiffSource src;
  src.file = file;
  TiffHeader header{};
  if (!FindTiffHeader(src, &header, true)) return 0;
  // A BigTIFF file (version 43) has 8-byte offsets and 20-byte entries throughout.
  if (header.version == kBigTiffVersion) {
    TechInfoPrintf("TiffReadInfo: BigTIFF, not read here\r\n");
    return 0;
  }
  int err = GtIfdInfo(src, header.firstIfd, header.byteOrder, header.version, imag);
  if (err) {
    TechInfoPrintf(" GtIfdInfo error:%d\r\n", err);
    return 0;
  }

  if (OldStyleLzw(src, imag)) {
    TechInfoPrintf("TiffReadInfo: old-style LZW, not read here\r\n");
    return 0;
  }

  const std::uint32_t width = FieldFirst(imag->field[kSlotImageWidth]);
  const std::uint32_t height = FieldFirst(imag->field[kSlotImageLength]);
  const std::uint32_t bps = FieldFirst(imag->field[kSlotBitsPerSample]);
  const std::uint32_t spp = FieldFirst(imag->field[kSlotSamplesPerPixel]);
  const std::uint32_t photometric = FieldFirst(imag->field[kSlotPhotometric]);
  // Only layouts that have a DIB form are read: one sample of 1, 4 or 8 bits that is not
  // RGB, or three 8-bit samples.
  const bool oneSample = spp == 1 && (bps == 1 || bps == 4 || bps == 8) && photometric != kPhotometricRgb;
  const bool rgb = spp == kRgbSamples && bps == 8;
  if (!oneSample && !rgb) {
    TechInfoPrintf("TiffReadInfo: no DIB layout for %u samples of %u bits, photometric %u\r\n",
                   unsigned(spp), unsigned(bps), unsigned(photometric));
    return 0;
  }
  const std::uint32_t bitCount = bps * spp;
  const std::uint32_t colours = bps == 1 ? 2 : bps == 4 ? 16 : bitCount == 8 ? 256 : 0;
  const NewDibHeaderResult made = NewDibHeader(width, height, int(bitCount), colours, 0);
  if (made.fault == DibHeaderFault::kTooLarge) {
    TechInfoPrintf("TiffReadInfo: image too large\r\n");
    return 0;
  }
  if (made.fault == DibHeaderFault::kNoMemory) {
    ReportError("Create bit map failed");
    return 0;
  }

  if (colours) {
    const auto table = DibColourTable(MemLock(made.header));
    const std::uint32_t step = 256 / colours;
    const TField& map = imag->field[kSlotColorMap];
    if (photometric == kPhotometricPalette && !map.exists) ReportError("Color map not found");
    // Map values are 16 bits; a map whose every value is below 256 was written with 8-bit
    // values and is taken as such (its high bytes would make every colour black).
    int mapShift = 8;
    if (photometric == kPhotometricPalette && map.exists && ColorMapIsEightBit(map, colours)) {
      mapShift = 0;
      TechInfoPrintf("TiffReadInfo: ColorMap holds 8-bit values, taken as such\r\n");
    }
    for (std::uint32_t k = 0; k < colours; ++k) {
      std::uint8_t r = 0, g = 0, b = 0;
      if (photometric == kPhotometricWhiteIsZero) {
        std::uint32_t v = (colours == 2 && k == 1) ? 255 : k * step;
        r = g = b = static_cast<std::uint8_t>(255 - v);
      } else if (photometric == kPhotometricBlackIsZero) {
        std::uint32_t v = (colours == 2 && k == 0) ? 0 : step - 1 + k * step;
        r = g = b = static_cast<std::uint8_t>(v);
      } else if (photometric == kPhotometricPalette) {
        if (map.exists) {
          r = static_cast<std::uint8_t>(FieldValue(map, k) >> mapShift);
          g = static_cast<std::uint8_t>(FieldValue(map, colours + k) >> mapShift);
          b = static_cast<std::uint8_t>(FieldValue(map, 2 * colours + k) >> mapShift);
        }
      } else {
        continue;  // no other interpretation has a colour table
      }
      SetColourEntry(table, k, r, g, b);
    }
  }
  SetFormatName("TIFF");
  return made.header;
}

void TiffRelease(MemHandle hImag) {
  Imag* imag = LockImag(hImag);
  if (!imag) return;
  for (TField& f : imag->field) {
    if (f.inBlock) FreeTField(&f);
  }
  MemFree(imag->hBuf1);
  MemFree(imag->hWCodeLut);
  MemFree(imag->hBCodeLut);
  imag->hBuf1 = imag->hWCodeLut = imag->hBCodeLut = 0;
  if (imag->hDePrivate) {
    if (ImLzwDeClose(imag)) TechInfoPrintf(" ImLzwDeClose error\r\n");
    MemFree(imag->hDePrivate);
    imag->hDePrivate = 0;
  }
  MemFree(imag->hUnStrip);
  MemFree(imag->hCmStrip);
  imag->hUnStrip = imag->hCmStrip = 0;
  imag->currentStrip = -1;
}
