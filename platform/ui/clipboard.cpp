// The clipboard through Qt: our content is a QMimeData whose data is rendered on request.
#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

#include <array>
#include <optional>

#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"

namespace {
constexpr const char* kDibMime = "application/x-kavelund-dib";
constexpr const char* kBitmapMime = "application/x-kavelund-bitmap";
constexpr const char* kPaletteMime = "application/x-kavelund-palette";
constexpr const char* kPngMime = "image/png";
constexpr const char* kBmpMime = "image/bmp";

// The packed DIB header (imaging/packed_dib.h) as far as this file reads and writes it.
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kFileHeaderBytes = 14;  // "BM", file size, 2 reserved words, offset
constexpr int kTrueColorBits = 24;

ClipRenderer gRenderer = nullptr;

// Palette, and any value not listed, maps to the palette type.
const char* PrivateMime(ClipFormat f) {
  switch (f) {
    case ClipFormat::Dib: return kDibMime;
    case ClipFormat::Bitmap: return kBitmapMime;
    default: return kPaletteMime;
  }
}

// Size of the header and colour table in front of a packed DIB's pixels, 0 when damaged.
std::size_t InfoBytes(const std::vector<std::uint8_t>& dib) {
  DibView view;
  // E.g. a 40-byte header with a 256-entry colour table (1024 bytes) gives 1064.
  return SplitPackedDib(dib, &view) ? view.info.size() : 0;
}

// A BMP file: the file header in front of the packed DIB.
QByteArray BmpFromDib(const std::vector<std::uint8_t>& dib) {
  QByteArray out(int(kFileHeaderBytes), '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(out.data());
  p[0] = 'B';
  p[1] = 'M';
  // File size at offset 2, pixel offset at 10: a 40-byte header with no colour table gives 14 + 40
  // = 54.
  PutU32LE(p + 2, std::uint32_t(kFileHeaderBytes + dib.size()));
  PutU32LE(p + 10, std::uint32_t(kFileHeaderBytes + InfoBytes(dib)));
  out.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  return out;
}

// A PNG of the DIB's picture, drawn by the drawing model (RLE and all depths).
QByteArray PngFromDib(const std::vector<std::uint8_t>& dib) {
  const std::size_t infoBytes = InfoBytes(dib);
  if (!infoBytes) return {};
  std::span<const std::uint8_t> all(dib);
  BitmapHandle bm = CreateBitmapFromDib(all.first(infoBytes), all.subspan(infoBytes));
  BitmapInfo info;
  if (!GetDeviceBitmapInfo(bm, &info)) return {};
  auto px = DeviceBitmapPixels(bm);
  // The QImage wraps the bitmap's pixels without copying, so it is saved before DeleteDeviceBitmap
  // frees them.
  QImage image(reinterpret_cast<const uchar*>(px.data()), info.width, info.height,
               qsizetype(info.width) * 4, QImage::Format_RGB32);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  DeleteDeviceBitmap(bm);
  return out;
}

// This program's content: announced formats render once, on the first request.
class ClipboardContent : public QMimeData {
 public:
  explicit ClipboardContent(std::vector<ClipItem> items) {
    // The slot index is the format's value, so a repeated format replaces the earlier one; delayed
    // items start unrendered.
    for (ClipItem& i : items) slots_[std::size_t(i.format)] = Slot{true, !i.delayed, std::move(i.bytes)};
  }
  QStringList formats() const override {
    QStringList list;
    // PNG and BMP are announced whenever Dib or Bitmap is, even if rendering later fails.
    if (Has(ClipFormat::Dib) || Has(ClipFormat::Bitmap)) list << kPngMime << kBmpMime;
    for (ClipFormat f : {ClipFormat::Dib, ClipFormat::Bitmap, ClipFormat::Palette})
      if (Has(f)) list << PrivateMime(f);
    return list;
  }
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }
  void RenderAll() {
    for (ClipFormat f : {ClipFormat::Dib, ClipFormat::Bitmap, ClipFormat::Palette}) Bytes(f);
  }

 protected:
  // Private types return the stored bytes; PNG and BMP are converted again on each request, from
  // the DIB or else the bitmap.
  QVariant retrieveData(const QString& mime, QMetaType) const override {
    for (ClipFormat f : {ClipFormat::Dib, ClipFormat::Bitmap, ClipFormat::Palette})
      if (mime == PrivateMime(f)) {
        const std::vector<std::uint8_t>* b = Bytes(f);
        if (!b) return {};
        return QByteArray(reinterpret_cast<const char*>(b->data()), qsizetype(b->size()));
      }
    if (mime != kPngMime && mime != kBmpMime) return {};
    const std::vector<std::uint8_t>* dib = Bytes(ClipFormat::Dib);
    if (!dib) dib = Bytes(ClipFormat::Bitmap);
    if (!dib) return {};
    return mime == kPngMime ? PngFromDib(*dib) : BmpFromDib(*dib);
  }

 private:
  struct Slot {
    bool offered = false;
    bool ready = false;
    std::vector<std::uint8_t> bytes;
  };
  bool Has(ClipFormat f) const { return slots_[std::size_t(f)].offered; }
  // The bytes of a format, rendered now when it was announced; nullptr when absent.
  const std::vector<std::uint8_t>* Bytes(ClipFormat f) const {
    Slot& s = slots_[std::size_t(f)];
    if (!s.offered) return nullptr;
    if (!s.ready) {
      s.ready = true;  // rendered once: a failure is not retried
      // With no renderer, or a failed one, the format is withdrawn: formats() stops listing it and
      // later requests get nothing.
      if (!gRenderer || !gRenderer(f, &s.bytes)) s.offered = false;
    }
    return s.offered ? &s.bytes : nullptr;
  }
  // Mutable because formats() and retrieveData() are const in Qt, yet rendering fills the slots.
  mutable std::array<Slot, 3> slots_;
};

QClipboard* Clipboard() { return QApplication::instance() ? QApplication::clipboard() : nullptr; }

ClipboardContent* OwnContent() {
  QClipboard* c = Clipboard();
  // Only when this process owns the clipboard and the data is this class; otherwise nullptr.
  return c && c->ownsClipboard() ? dynamic_cast<ClipboardContent*>(const_cast<QMimeData*>(c->mimeData()))
                                 : nullptr;
}

// The image type another program offers that the system can decode, preferring PNG and BMP.
std::optional<QString> ForeignImageMime(const QMimeData* data) {
  if (!data) return std::nullopt;
  for (const char* m : {kPngMime, kBmpMime})
    if (data->hasFormat(m)) return QString(m);
  // supportedMimeTypes() returns byte arrays, hence toLatin1 for the lookup.
  const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  for (const QString& f : data->formats())
    if (f.startsWith("image/") && readable.contains(f.toLatin1())) return f;
  return std::nullopt;
}

// A 24-bit bottom-up packed DIB of an image, drawn over white.
std::vector<std::uint8_t> DibFromImage(const QImage& source) {
  // RGB888 has no alpha: filling white and painting the source over it shows transparent pixels as
  // white.
  QImage image(source.size(), QImage::Format_RGB888);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.drawImage(0, 0, source);
  }
  const std::size_t w = std::size_t(image.width()), h = std::size_t(image.height());
  // Rows are padded to 4 bytes: w=5 gives 15 bytes, padded to 16.
  const std::size_t stride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> dib(kInfoHeaderBytes + stride * h, 0);
  std::uint8_t* d = dib.data();
  PutU32LE(d, std::uint32_t(kInfoHeaderBytes));
  PutU32LE(d + 4, std::uint32_t(w));
  // A positive height marks the rows as bottom-up; the compression field is left 0 (uncompressed).
  PutU32LE(d + 8, std::uint32_t(h));
  PutU16LE(d + 12, 1);
  PutU16LE(d + 14, kTrueColorBits);
  PutU32LE(d + 20, std::uint32_t(stride * h));
  for (std::size_t y = 0; y < h; ++y) {
    const uchar* src = image.constScanLine(int(y));
    std::uint8_t* row = d + kInfoHeaderBytes + (h - 1 - y) * stride;
    for (std::size_t x = 0; x < w; ++x) {
      // Qt's RGB888 stores red, green, blue; the DIB stores blue, green, red.
      row[3 * x] = src[3 * x + 2];
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x];
    }
  }
  return dib;
}

ClipReadResult DecodeForeignImage(const QByteArray& bytes, std::vector<std::uint8_t>* dib) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // size() reads only the header, so huge pictures are refused before any decoding.
  const QSize size = reader.size();
  if (!size.isValid()) return ClipReadResult::Unreadable;
  if (size.width() <= 0 || size.height() <= 0) return ClipReadResult::Empty;
  // The decoded picture (4 bytes a pixel) and the DIB made of it must both fit.
  const std::uint64_t pixels = std::uint64_t(size.width()) * std::uint64_t(size.height());
  // E.g. 1000×1000 is 1,000,000 pixels, 4,000,000 bytes checked against MemLimit.
  if (pixels * 4 > MemLimit()) return ClipReadResult::TooLarge;
  // The limit is in megabytes: 8,000,000 / 1,048,576 = 7, plus 1 gives 8; the cap keeps it within
  // int.
  reader.setAllocationLimit(int(std::min<std::uint64_t>(pixels * 8 / (1 << 20) + 1, 1 << 20)));
  QImage image = reader.read();
  if (image.isNull()) return ClipReadResult::Unreadable;
  *dib = DibFromImage(image);
  return ClipReadResult::Ok;
}
}  // namespace

void SetClipboardRenderer(ClipRenderer renderer) { gRenderer = renderer; }

bool SetClipboardContent(std::vector<ClipItem> items) {
  QClipboard* c = Clipboard();
  if (!c) return false;
  if (items.empty()) {
    c->clear();
    return true;
  }
  // The clipboard takes ownership of the QMimeData.
  c->setMimeData(new ClipboardContent(std::move(items)));
  return true;
}

void RenderAnnouncedClipboardFormats() {
  if (ClipboardContent* own = OwnContent()) own->RenderAll();
}

bool ClipboardHasFormat(ClipFormat format) {
  QClipboard* c = Clipboard();
  const QMimeData* data = c ? c->mimeData() : nullptr;
  if (!data) return false;
  // A private type is read without conversion, whether it comes from this process or another
  // instance.
  if (data->hasFormat(PrivateMime(format))) return true;
  return format == ClipFormat::Dib && ForeignImageMime(data).has_value();
}

ClipReadResult GetClipboardData(ClipFormat format, std::vector<std::uint8_t>* bytes) {
  QClipboard* c = Clipboard();
  const QMimeData* data = c ? c->mimeData() : nullptr;
  if (!data) return ClipReadResult::Missing;
  if (data->hasFormat(PrivateMime(format))) {
    QByteArray b = data->data(PrivateMime(format));
    // An empty private format (e.g. a failed delayed rendering) counts as unreadable.
    if (b.isEmpty()) return ClipReadResult::Unreadable;
    if (std::size_t(b.size()) > MemLimit()) return ClipReadResult::TooLarge;
    bytes->assign(b.begin(), b.end());
    return ClipReadResult::Ok;
  }
  // Only a DIB can be made from another program's image.
  if (format != ClipFormat::Dib) return ClipReadResult::Missing;
  std::optional<QString> mime = ForeignImageMime(data);
  if (!mime) return ClipReadResult::Missing;
  return DecodeForeignImage(data->data(*mime), bytes);
}
