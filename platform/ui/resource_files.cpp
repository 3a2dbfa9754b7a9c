// The resource folder, named bitmaps and icons.
#include "platform/ui/resource_files.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <strings.h>

#include "platform/core/drawing.h"

namespace {
// The handle LoadIconResource gives for SHOWICON; IconImage loads its picture from the resources.
constexpr IconHandle kShowIcon = 5;

std::string Lower(const char* s) {
  std::string out;
  // The cast keeps bytes above 127 from reaching tolower as negative values.
  for (; *s; ++s) out += char(std::tolower(static_cast<unsigned char>(*s)));
  return out;
}

// The four standard icons, drawn once.
QImage DrawStandardIcon(IconHandle icon) {
  QImage img(32, 32, QImage::Format_ARGB32);
  // Pixels outside the drawn shape stay transparent, so the icon blends onto any background.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont f;
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  switch (icon) {
    case ICON_STOP: {
      p.setBrush(QColor(255, 0, 0));
      p.setPen(QColor(0, 0, 0));
      p.drawEllipse(1, 1, 29, 29);
      p.setPen(QPen(QColor(255, 255, 255), 4));
      p.drawLine(10, 10, 21, 21);
      p.drawLine(21, 10, 10, 21);
      break;
    }
    case ICON_EXCLAMATION: {
      QPainterPath tri;
      tri.moveTo(16, 1);
      tri.lineTo(31, 30);
      tri.lineTo(1, 30);
      tri.closeSubpath();
      p.setPen(QColor(0, 0, 0));
      p.setBrush(QColor(255, 255, 0));
      p.drawPath(tri);
      p.fillRect(14, 9, 4, 13, QColor(0, 0, 0));
      p.fillRect(14, 24, 4, 4, QColor(0, 0, 0));
      break;
    }
    case ICON_INFORMATION:
    // Information and question share the circle and differ only in the letter.
    case ICON_QUESTION: {
      p.setPen(QColor(0, 0, 0));
      p.setBrush(QColor(255, 255, 255));
      p.drawEllipse(1, 1, 29, 29);
      p.setPen(QColor(0, 0, 255));
      p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, icon == ICON_QUESTION ? "?" : "i");
      break;
    }
    default:
      // An id in the standard range without a case here gives a fully transparent picture.
      break;
  }
  return img;
}

// The program's icon when its picture is missing: a green square with a dark frame.
QImage DrawProgramIconStandIn() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(QColor(0, 160, 0));
  QPainter p(&img);
  p.setPen(QColor(0, 64, 0));
  p.drawRect(0, 0, 31, 31);
  return img;
}

const QImage* IconImage(IconHandle icon) {
  // Entries are never removed and map nodes do not move, so returned pointers stay valid for the
  // life of the program; unknown ids are not cached.
  static std::map<IconHandle, QImage> cache;
  auto it = cache.find(icon);
  if (it != cache.end()) return &it->second;
  QImage img;
  if (icon >= ICON_STOP && icon <= ICON_INFORMATION) {
    img = DrawStandardIcon(icon);
  } else if (icon == kShowIcon) {
    std::string path = ResourceFile("pictures/showicon.png");
    // A missing or unreadable picture falls back to the green framed square; both end as ARGB32.
    if (path.empty() || !img.load(QString::fromStdString(path))) img = DrawProgramIconStandIn();
    img = img.convertToFormat(QImage::Format_ARGB32);
  } else {
    return nullptr;
  }
  return &cache.emplace(icon, img).first->second;
}
}  // namespace

// A path in Qt's resource system, read with Qt file classes.
std::string ResourceDir() { return ":/kavelund"; }

std::string ResourceFile(const std::string& relative) {
  std::string path = ResourceDir() + "/" + relative;
  // Only existing regular files are named; anything else gives an empty path.
  return QFileInfo(QString::fromStdString(path)).isFile() ? path : std::string();
}

std::span<const std::uint8_t> ResourceBytes(const std::string& relative) {
  // Read once and kept: the bytes stay valid for the life of the program.
  static std::map<std::string, QByteArray> cache;
  // A file that cannot be opened is cached as empty too, so it is not retried and gives an empty
  // span.
  auto it = cache.find(relative);
  if (it == cache.end()) {
    QByteArray bytes;
    QFile file(QString::fromStdString(ResourceDir() + "/" + relative));
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    it = cache.emplace(relative, bytes).first;
  }
  return {reinterpret_cast<const std::uint8_t*>(it->second.constData()), std::size_t(it->second.size())};
}

BitmapHandle LoadBitmapResource(const char* name) {
  if (!name || !*name) return 0;
  // Names are lowered: "Logo" is read from pictures/logo.bmp.
  std::string path = ResourceFile("pictures/" + Lower(name) + ".bmp");
  if (path.empty()) return 0;
  QImage img;
  if (!img.load(QString::fromStdString(path))) return 0;
  img = img.convertToFormat(QImage::Format_RGB32);
  BitmapHandle bm = CreateDeviceBitmap(img.width(), img.height());
  std::span<std::uint32_t> px = DeviceBitmapPixels(bm);
  // A bitmap whose pixel count differs from the picture's is deleted and 0 returned.
  if (px.size() != std::size_t(img.width()) * std::size_t(img.height())) {
    DeleteDeviceBitmap(bm);
    return 0;
  }
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      px[std::size_t(y) * std::size_t(img.width()) + std::size_t(x)] = row[x] | 0xFF000000u;
  }
  return bm;
}

IconHandle LoadIconResource(const char* name) {
  // Case-insensitive; SHOWICON is the only name known, anything else gives 0.
  if (name && strcasecmp(name, "SHOWICON") == 0) return kShowIcon;
  return 0;
}

int DrawIconDc(DcHandle dc, int x, int y, IconHandle icon) {
  const QImage* img = IconImage(icon);
  BitmapHandle bm = DcBitmap(dc);
  std::span<std::uint32_t> px = DeviceBitmapPixels(bm);
  BitmapInfo bi;
  // Gives 0 for an unknown icon, a context with no pixels, or no bitmap info.
  if (!img || px.empty() || !GetDeviceBitmapInfo(bm, &bi)) return 0;
  Point origin = GetWindowOrigin(dc);
  // Paints straight into the context's bitmap; subtracting the window origin turns logical into
  // bitmap coordinates: origin (10, 5) and x, y = 16, 8 draw at (6, 3).
  QImage target(reinterpret_cast<uchar*>(px.data()), bi.width, bi.height, bi.width * 4,
                QImage::Format_RGB32);
  QPainter p(&target);
  p.drawImage(x - origin.x, y - origin.y, *img);
  return 1;
}

QImage IconPicture(IconHandle icon) {
  const QImage* img = IconImage(icon);
  // A copy, or a null image for an unknown icon.
  return img ? *img : QImage();
}
