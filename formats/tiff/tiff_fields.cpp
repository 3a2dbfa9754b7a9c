// Reading TIFF numbers and directory entries, and turning entries into field records.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

// Count of bytes in front of the byte-order mark, set by FindTiffHeader. VRead adds it to every
// stream position, so all offsets read from the header and directory stay relative to the mark.
std::uint32_t TiffBaseOffset = 0;

// Returns null when the locked block is smaller than an Imag, so every caller must check for null.
// std::launder is used because the Imag lives in raw block memory rather than in a declared
// object.
Imag* LockImag(MemHandle imag) {
  auto block = MemLock(imag);
  if (block.size() < sizeof(Imag)) return nullptr;
  return std::launder(reinterpret_cast<Imag*>(block.data()));
}

namespace {

// Bytes of one value of a type; 0 for a type the reader does not know.
int TypeSize(std::uint16_t type) {
  // ASCII is counted like BYTE, and TIFFTYPE6 like SHORT. A RATIONAL is two 4-byte words
  // (numerator, then denominator), so it takes 8 bytes.
  switch (type) {
    case TIFFBYTE:
    case TIFFASCII: return 1;
    case TIFFSHORT:
    case TIFFTYPE6: return 2;
    case TIFFLONG:
    case TIFFFLOAT: return 4;
    case TIFFRATIONAL: return 8;
    default: return 0;
  }
}

// The detail line of a failed read; err is shown as a 16-bit number (kTiffErrRead as 65535).
void LogReadFailure(int err, std::uint32_t pos, std::uint32_t bytes) {
  TechInfoPrintf(" err=%u pos=%lu BytesToRead=%u\r\n", unsigned(static_cast<std::uint16_t>(err)),
                 static_cast<unsigned long>(pos), bytes);
}

}  // namespace

// Unknown types count as 1 byte per value. The view is clipped to the block's size, or to the
// inline capacity for inline fields, so readers of the span never run past the stored bytes.
std::span<const std::uint8_t> FieldBytes(const TField& f) {
  const int size = TypeSize(f.type) ? TypeSize(f.type) : 1;
  std::uint64_t bytes = std::uint64_t(f.count) * std::uint64_t(size);
  if (f.inBlock) {
    auto block = MemLock(f.Thandle);
    return block.subspan(0, std::min<std::uint64_t>(bytes, block.size()));
  }
  return std::span<const std::uint8_t>(f.value, std::min<std::uint64_t>(bytes, kTiffInlineValueBytes));
}

// An index whose bytes lie outside FieldBytes yields 0 rather than failing. The default branch
// reads 4-byte words, so for a RATIONAL field index 2i is the numerator of value i and 2i+1 its
// denominator.
std::uint32_t FieldValue(const TField& f, std::uint32_t index) {
  auto bytes = FieldBytes(f);
  switch (f.type) {
    case TIFFBYTE:
    case TIFFASCII:
      return index < bytes.size() ? bytes[index] : 0;
    case TIFFSHORT:
    case TIFFTYPE6:
      return std::uint64_t(index) * 2 + 2 <= bytes.size() ? GetU16LE(bytes.data() + index * 2u) : 0;
    default:
      return std::uint64_t(index) * 4 + 4 <= bytes.size() ? GetU32LE(bytes.data() + index * 4u) : 0;
  }
}

// Reads only the inline copy. This works for block-held fields too, because FillTField,
// TypeConvert and SetLongs copy the first 4 value bytes into f.value.
std::uint32_t FieldFirst(const TField& f) {
  switch (f.type) {
    case TIFFBYTE:
    case TIFFASCII:
      return f.value[0];
    case TIFFSHORT:
    case TIFFTYPE6:
      return GetU16LE(f.value);
    default:
      return GetU32LE(f.value);
  }
}

// The value bytes are taken as the bit pattern of a float. This is meaningful only after
// TypeConvert has turned the field into TIFFFLOAT.
float FieldFloat(const TField& f) {
  std::uint32_t bits = GetU32LE(f.value);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// On an unknown type the size is still set to 1, so a caller that ignores the error code never
// multiplies by zero.
int GtTiffSizeof(std::uint16_t type, int* size) {
  *size = TypeSize(type);
  if (*size) return kTiffOk;
  TechInfoPrintf("GtTiffSizeof: n=%d\r\n", int(type));
  *size = 1;
  return kTiffErrGeneric;
}

// Reads bytes at a position of the TIFF stream. A short read is accepted (the rest of the
// destination is left as it was); a read that gives nothing fails.
int VRead(const TiffSource& src, std::uint32_t pos, std::uint32_t bytes, std::uint8_t* dest) {
  // Only file-backed sources are read; any other source fails at once.
  if (src.dlWhere != kTiffFromFile) {
    TechInfoPrintf("VRead: bad dlWhere\r\n");
    return kTiffErrRead;
  }
  // A read that starts inside the read-ahead buffer is served from memory without seeking. It
  // copies only what the buffer holds, so a read crossing the buffer's end is short.
  if (src.ahead && pos >= src.ahead->start && bytes > 0 &&
      std::uint64_t(pos) - src.ahead->start < src.ahead->data.size()) {
    const std::uint64_t at = std::uint64_t(pos) - src.ahead->start;
    const std::uint64_t n = std::min<std::uint64_t>(bytes, src.ahead->data.size() - at);
    std::memcpy(dest, src.ahead->data.data() + at, n);
    return 0;
  }
  // Stream positions are relative to the byte-order mark. The seek must land exactly on pos plus
  // TiffBaseOffset or the read fails.
  long long where = static_cast<long long>(pos) + TiffBaseOffset;
  if (FileSeek(src.file, where, 0) != where) {
    TechInfoPrintf("VRead: fseek error\r\n");
    LogReadFailure(kTiffErrGeneric, pos, bytes);
    return kTiffErrGeneric;
  }
  // A zero-byte read still seeks, so a bad position is reported, but nothing is copied.
  if (bytes == 0) return 0;
  long long got = FileRead(src.file, dest, bytes);
  // Only a read that returns nothing fails; a partial read counts as success.
  if (got <= 0) {
    TechInfoPrintf("VRead: fread error\r\n");
    LogReadFailure(kTiffErrRead, pos, bytes);
    return kTiffErrRead;
  }
  return 0;
}

// Reads count values of a type and turns them into little-endian numbers.
int GtData(const TiffSource& src, std::uint16_t order, std::uint32_t pos, std::uint32_t count,
           std::uint16_t type, std::uint8_t* dest) {
  // Zero values succeed at once, without checking the type or touching dest.
  if (count == 0) return 0;
  int size = 1;
  if (GtTiffSizeof(type, &size) != 0) {
    TechInfoPrintf("GtData: bad dtype\r\n");
    return kTiffErrGeneric;
  }
  std::uint32_t bytes = count * std::uint32_t(size);
  int err = VRead(src, pos, bytes, dest);
  if (err) {
    TechInfoPrintf("GtData: VRead\r\n");
    LogReadFailure(err, pos, bytes);
    return err;
  }
  // After this step every number in dest is little-endian. That is why the rest of the reader can
  // use GetU16LE and GetU32LE whatever the file's order.
  if (order == INTELTIFF) {
    // Little-endian in the file: already in the record's order.
  } else if (order == MOTOROLATIFF) {
    // Big-endian input is reversed per value. Two-byte types swap each pair, and 4- and 8-byte
    // types reverse each 4-byte word, so a RATIONAL becomes two little-endian LONGs. Example: file
    // bytes 00 00 01 2C become 2C 01 00 00, read as 300.
    if (size == 2) {
      for (std::uint32_t i = 0; i + 1 < bytes; i += 2) std::swap(dest[i], dest[i + 1]);
    } else if (size == 4 || size == 8) {
      for (std::uint32_t i = 0; i + 3 < bytes; i += 4) {
        std::swap(dest[i], dest[i + 3]);
        std::swap(dest[i + 1], dest[i + 2]);
      }
    }
  } else {
    TechInfoPrintf("GtData: bad byte order: %u\r\n", unsigned(order));
    return kTiffErrGeneric;
  }
  return 0;
}

// GtData in pieces of 32768 bytes, for value arrays of any size.
int GtHugeData(const TiffSource& src, std::uint16_t order, std::uint32_t pos, std::uint32_t count,
               std::uint16_t type, std::uint8_t* dest) {
  int size = 1;
  if (GtTiffSizeof(type, &size) != 0) {
    TechInfoPrintf("GtHugeData: bad dtype\r\n");
    return kTiffErrGeneric;
  }
  // Values per piece: 16384 SHORTs, 8192 LONGs or 4096 RATIONALs. Each piece is one GtData call,
  // so each piece is byte-swapped on its own.
  const std::uint32_t perPiece = 32768u / std::uint32_t(size);
  while (count > 0) {
    std::uint32_t n = count < perPiece ? count : perPiece;
    int err = GtData(src, order, pos, n, type, dest);
    if (err) {
      TechInfoPrintf("GtHugeData: GtData\r\n");
      return err;
    }
    count -= n;
    // pos advances in file bytes and dest by the same amount, so the pieces land end to end.
    pos += n * std::uint32_t(size);
    dest += std::size_t(n) * std::size_t(size);
  }
  return 0;
}

int GtTiffHdr(const TiffSource& src, TiffHeader* header) {
  std::uint8_t b[4] = {};
  // The order is not yet known, so the mark is read without swapping. An unrecognised mark falls
  // back to Intel order so the rest of the header can still be read; FindTiffHeader rejects it
  // afterwards.
  if (GtData(src, INTELTIFF, 0, 1, TIFFSHORT, b)) {
    TechInfoPrintf("GtTiffHdr: A\r\n");
    return kTiffErrGeneric;
  }
  header->byteOrder = GetU16LE(b);
  std::uint16_t order = header->byteOrder;
  if (order != INTELTIFF && order != MOTOROLATIFF) order = INTELTIFF;
  std::memset(b, 0, sizeof b);
  if (GtData(src, order, kTiffVersionPos, 1, TIFFSHORT, b)) {
    TechInfoPrintf("GtTiffHdr: AA\r\n");
    return kTiffErrGeneric;
  }
  header->version = GetU16LE(b);
  std::memset(b, 0, sizeof b);
  if (GtData(src, order, kTiffFirstIfdPos, 1, TIFFLONG, b)) {
    TechInfoPrintf("GtTiffHdr: B\r\n");
    return kTiffErrGeneric;
  }
  header->firstIfd = GetU32LE(b);
  return 0;
}

// One 12-byte directory entry. The 4 value bytes are read as a LONG; for "MM" files that
// reorders values of 1- and 2-byte types, which is undone here when they are inline.
int GtTiffEntry(const TiffSource& src, std::uint16_t order, std::uint32_t pos, TiffRawEntry* entry) {
  // Tag and type are read as two SHORTs from the entry's start.
  std::uint8_t b[8] = {};
  if (GtData(src, order, pos, 2, TIFFSHORT, b)) {
    TechInfoPrintf("GtTiffEntry: A\r\n");
    return kTiffErrGeneric;
  }
  entry->tag = GetU16LE(b);
  entry->type = GetU16LE(b + kTiffEntryTypePos);
  std::memset(b, 0, sizeof b);
  // Count and value are read as two LONGs. In big-endian files each is reversed as a 32-bit word,
  // which is right for the count and for an offset held in the value bytes.
  if (GtData(src, order, pos + kTiffEntryCountPos, 2, TIFFLONG, b)) {
    TechInfoPrintf("GtTiffEntry: B\r\n");
    return kTiffErrGeneric;
  }
  entry->count = GetU32LE(b);
  std::memcpy(entry->value, b + (kTiffEntryValuePos - kTiffEntryCountPos), kTiffInlineValueBytes);
  if (order == MOTOROLATIFF) {
    int size = 1;
    if (GtTiffSizeof(entry->type, &size) != 0) {
      TechInfoPrintf("GtTiffEntry: GtTiffSizeof\r\n");
      TiffWarning(kTiffErrBadType);
      return kTiffErrGeneric;
    }
    // Only inline values need undoing; an out-of-line value is an offset and is already correct as
    // a LONG. Four-byte types need no change. For 1-byte types a full reversal restores the file's
    // byte order.
    if (std::uint64_t(entry->count) * std::uint64_t(size) <= kTiffInlineValueBytes) {
      std::uint8_t* v = entry->value;
      if (size == 2) {
        // LE long a b c d -> shorts (d c) (b a): exchange the 16-bit halves.
        std::swap(v[0], v[2]);
        std::swap(v[1], v[3]);
      } else if (size == 1) {
        std::swap(v[0], v[3]);
        std::swap(v[1], v[2]);
      }
    }
  }
  return 0;
}

// Type, count, tag and value bytes are left as they were; callers that reuse the record rewrite
// them.
void FreeTField(TField* field) {
  if (field->inBlock) MemFree(field->Thandle);
  field->Thandle = 0;
  field->inBlock = 0;
  field->exists = 0;
}

// The record is reset and marked existing before any check. On failure it keeps that mark, but no
// block is left allocated.
int FillTField(const TiffSource& src, std::uint16_t order, const TiffRawEntry& entry,
               std::uint32_t entryPos, TField* field) {
  *field = TField{};
  field->exists = 1;
  field->tag = entry.tag;
  field->type = entry.type;
  field->count = entry.count;
  field->position = entryPos;
  int size = 1;
  if (GtTiffSizeof(entry.type, &size) != 0) {
    TechInfoPrintf("FillTField: unknown type\r\n");
    return kTiffErrGeneric;
  }
  std::uint64_t bytes = std::uint64_t(entry.count) * std::uint64_t(size);
  // Small values are copied from the entry, which GtTiffEntry has already put in little-endian
  // order.
  if (bytes <= kTiffInlineValueBytes) {
    field->inBlock = 0;
    std::memcpy(field->value, entry.value, 4);
    return 0;
  }
  // Values cannot be larger than the file that holds them: refuse before allocating.
  long long fileLength = FileLength(src.file);
  // A value array larger than 32 bits or than the whole file gets no allocation. Such a field is
  // reported as kTiffErrNoMemory.
  MemHandle h = bytes <= 0xFFFFFFFFull && fileLength >= 0 &&
                        bytes <= static_cast<unsigned long long>(fileLength)
                    ? MemAlloc(bytes)
                    : 0;
  if (!h) {
    TechInfoPrintf("FillTField: h\r\n");
    TechInfoPrintf(" tag=%u\r\n", unsigned(entry.tag));
    TechInfoPrintf(" BytesToRead=%lu\r\n", static_cast<unsigned long>(bytes));
    return kTiffErrNoMemory;
  }
  auto block = MemLock(h);
  if (block.empty()) {
    MemFree(h);
    TechInfoPrintf("FillTField: lp\r\n");
    return kTiffErrNoLock;
  }
  // For out-of-line fields the entry's value bytes hold the position of the array, which is read
  // in pieces.
  int err = GtHugeData(src, order, GetU32LE(entry.value), entry.count, entry.type, block.data());
  if (err) {
    TechInfoPrintf("FillTField: GtHugeData\r\n");
    MemFree(h);
    return err;
  }
  // The first 4 bytes are mirrored inline so FieldFirst and FieldFloat work without locking the
  // block.
  std::memcpy(field->value, block.data(), 4);
  field->Thandle = h;
  field->inBlock = 1;
  return 0;
}

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double q) { return static_cast<int>(q >= 0 ? q + 0.5 : q - 0.5); }

double RationalValue(const std::uint8_t* p) {
  std::int32_t num = static_cast<std::int32_t>(GetU32LE(p));
  std::int32_t den = static_cast<std::int32_t>(GetU32LE(p + 4));
  if (den == 0) return 0.0;
  return static_cast<double>(num) / static_cast<double>(den);
}

}  // namespace

// Converts a field's values to another type, in place.
int TypeConvert(TField* field, std::uint16_t wantedType) {
  // Fields already of the wanted type are left untouched, blocks included.
  if (field->type == wantedType) return 0;
  int srcSize = 1, dstSize = 1;
  if (GtTiffSizeof(field->type, &srcSize) != 0) {
    TechInfoPrintf("TypeConvert: bad dtype src\r\n");
    return kTiffErrGeneric;
  }
  if (GtTiffSizeof(wantedType, &dstSize) != 0) {
    TechInfoPrintf("TypeConvert: bad dtype dst\r\n");
    return kTiffErrGeneric;
  }
  const std::uint32_t count = field->count;
  const std::uint64_t srcBytes = std::uint64_t(count) * std::uint64_t(srcSize);
  // The inline or block state must agree with the byte count. For example, 2 SHORTs are 4 bytes
  // and must be inline; a mismatch is refused before anything is read.
  if (srcBytes <= kTiffInlineValueBytes && field->inBlock) {
    TechInfoPrintf("TypeConvert: size error A\r\n");
    return kTiffErrGeneric;
  }
  if (srcBytes > kTiffInlineValueBytes && !field->inBlock) {
    TechInfoPrintf("TypeConvert: size error B\r\n");
    return kTiffErrGeneric;
  }
  const std::uint8_t* src = field->value;
  if (field->inBlock) {
    if (!field->Thandle) {
      TechInfoPrintf("TypeConvert: null handle\r\n");
      return kTiffErrGeneric;
    }
    auto block = MemLock(field->Thandle);
    if (block.size() < srcBytes) {
      TechInfoPrintf("TypeConvert: Thandle\r\n");
      return kTiffErrNoLock;
    }
    src = block.data();
  }
  const std::uint16_t from = field->type;
  const std::uint16_t to = wantedType;
  // Only widening integer conversions, LONG to SHORT, and RATIONAL to FLOAT or SHORT are done;
  // every other pair is refused.
  const bool supported = ((from == TIFFBYTE) && (to == TIFFSHORT || to == TIFFLONG)) ||
                         (from == TIFFSHORT && to == TIFFLONG) || (from == TIFFLONG && to == TIFFSHORT) ||
                         (from == TIFFRATIONAL && (to == TIFFFLOAT || to == TIFFSHORT));
  if (!supported) {
    TechInfoPrintf("TypeConvert: type problem. fromtype=%d totype=%d\r\n", int(from), int(to));
    return kTiffErrGeneric;
  }
  const std::uint64_t dstBytes = std::uint64_t(count) * std::uint64_t(dstSize);
  std::uint8_t inlineBuf[4] = {};
  MemHandle hDst = 0;
  std::uint8_t* dst = inlineBuf;
  // The result goes into a new block only when it outgrows the inline bytes. Example: 3 BYTEs to
  // SHORT need 6 bytes and so get a block.
  if (dstBytes > kTiffInlineValueBytes) {
    hDst = dstBytes <= 0xFFFFFFFFull ? MemAlloc(dstBytes) : 0;
    if (!hDst) {
      TechInfoPrintf("GetItLockIt: MMAlloc fail\r\n");
      TechInfoPrintf("TypeConvert: hDst\r\n");
      return kTiffErrNoMemory;
    }
    dst = MemLock(hDst).data();
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t v = 0;
    if (from == TIFFBYTE) {
      v = src[i];
    } else if (from == TIFFSHORT) {
      v = GetU16LE(src + std::size_t(i) * 2);
    } else if (from == TIFFLONG) {
      v = GetU32LE(src + std::size_t(i) * 4);
    }
    // The rational pointer is formed for every type but is used only when the source is RATIONAL;
    // for that source v stays 0.
    const std::uint8_t* rational = src + std::size_t(i) * 8;
    if (to == TIFFSHORT) {
      if (from == TIFFRATIONAL) {
        // Example: 72.4 rounds to 72 and 72.5 to 73.
        v = static_cast<std::uint16_t>(RoundHalfAway(RationalValue(rational)));
      } else if (v > kTiffShortMax) {
        v = kTiffShortMax;
      }
      PutU16LE(dst + std::size_t(i) * 2, static_cast<std::uint16_t>(v));
    } else if (to == TIFFLONG) {
      PutU32LE(dst + std::size_t(i) * 4, v);
    } else {  // float
      float f = static_cast<float>(RationalValue(rational));
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      PutU32LE(dst + std::size_t(i) * 4, bits);
    }
  }
  // The old block is freed only after every value is written. An allocation failure returns
  // earlier, leaving the field unchanged.
  if (field->inBlock) MemFree(field->Thandle);
  field->Thandle = hDst;
  field->inBlock = hDst ? 1 : 0;
  // As in FillTField, the first 4 bytes are mirrored inline for FieldFirst.
  std::memcpy(field->value, dst, 4);
  field->type = wantedType;
  return 0;
}

namespace {

struct WarningText {
  TiffCode code;
  const char* text;
};

// Row n holds the text of warning n.
constexpr WarningText kWarningText[] = {
    {kTiffOk, "null bug"},
    {kTiffErrGeneric, "impossible bug"},
    {kTiffErrNoMemory, "cannot allocate enough memory"},
    {kTiffErrNoLock, "cannot lock memory"},
    {kTiffErrNoWidth, "no ImageWidth"},
    {kTiffErrNoLength, "no ImageLength"},
    {kTiffErrNoStripOffsets, "no StripOffsets"},
    {kTiffErrSamplesPerPixel, "unsupported value for SamplesPerPixel"},
    {kTiffErrCompression, "unsupported compression type"},
    {kTiffErrPhotometric, "unsupported photometricInterpretation"},
    {kTiffErrPredictor, "unsupported Predictor"},
    {kTiffErrPlanarConfiguration, "unsupported PlanarConfiguration"},
    {kTiffErrBitsPerSample, "unsupported BitsPerSample"},
    {kTiffErrStripOffsetCount, "wrong number of StripOffsets"},
    {kTiffErrUnknownFormat, "unknown format"},
    {kTiffErrFillOrder, "unsupported FillOrder"},
    {kTiffErrBadWidth, "bad ImageWidth"},
    {kTiffErrBadLength, "bad ImageLength"},
    {kTiffErrPredictorDepth, "use of this predictor with this bit depth is not supported"},
    {kTiffErrCompressionNotRecommended, "this compression type is not recommended"},
    {kTiffErrBadType, "bad TIFF type (not BYTE or ASCII or SHORT or LONG or RATIONAL)"},
    {kTiffErrBitsPerSampleCount, "wrong number of BitsPerSample values"},
    {kTiffErrLargeStrip, "strip size is larger than the recomm. max strip size of 10K bytes b4 compression"},
    {kTiffErrStripByteCountCount, "wrong number of StripByteCounts"},
    {kTiffErrNoStripByteCounts, "no StripByteCounts"},
    {kTiffErrNextIfd, "bad next-ifd-pointer"},
    {kTiffErrPackBitsDepth, "PackBits compression but BitsPerSample is not 1"},
    {kTiffErrNoPhotometric, "no PhotometricInterpretation"},
    {kTiffErrOldDepth, "no-longer-recommended bit depth"},
    {kTiffErrRowsPerStrip, "bad RowsPerStrip"},
    {kTiffErrUncompressed, "no compression: file is unnecessarily large"},
    {kTiffErrPhotometricSamples, "PhotometricInterpretation and SamplesPerPixel conflict"},
    {kTiffErrNoNewSubfileType, "no NewSubfileType"},
    {kTiffErrPackBitsOverflow, "Packbits Overflow"},
    {kTiffErrBadCode, "Bad Code"},
    {kTiffErrRunOverflow, "Overflow"},
    {kTiffErrNoColorMap, "Color Map needed"},
};

// Checked at compile time so TiffWarning can index the table by code number directly.
consteval bool RowsInCodeOrder() {
  for (std::size_t i = 0; i < std::size(kWarningText); ++i) {
    if (kWarningText[i].code != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(RowsInCodeOrder());

}  // namespace

void TiffWarning(TiffCode n) {
  const unsigned number = static_cast<unsigned>(n);
  // A code past the table's end is still logged, by number only.
  if (number < std::size(kWarningText)) {
    TechInfoPrintf("warning #%u: %s\r\n", number, kWarningText[number].text);
  } else {
    TechInfoPrintf("warning #%u\r\n", number);
  }
}
