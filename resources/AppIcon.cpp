#include "resources/AppIcon.h"

#include <QByteArray>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QString>
#include <algorithm>
#include <array>

// rcc's registration function sits in its own object file of a static
// library; calling it registers the images and makes the linker keep them.
// The call declares that function, so it must sit outside any namespace.
static bool RegisterIconResources() {
  Q_INIT_RESOURCE(dravenquill);
  return true;
}

namespace {

constexpr std::array IconSizes{16, 24, 32, 48, 256};

// The smallest image at least as large as wanted, else the largest.
int ImageSizeFor(const QSize &wanted) {
  const int side = std::max(wanted.width(), wanted.height());
  for (const int size : IconSizes) {
    if (size >= side) {
      return size;
    }
  }
  return IconSizes.back();
}

QPixmap ReadImage(int size) {
  // Raw pixels, so no image decoder (and no libpng) is loaded for them; rcc
  // keeps them compressed in the program.
  const QResource resource(QStringLiteral(":/icons/%1.argb").arg(size));
  const QByteArray pixels = resource.uncompressedData();
  const qsizetype rowBytes = qsizetype{size} * 4;
  if (pixels.size() != rowBytes * size) {
    return {};
  }
  const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), size, size, rowBytes,
                     QImage::Format_ARGB32);
  return QPixmap::fromImage(image); // a copy: pixels goes with this call
}

// Reads an image only when asked and keeps none. The window system copies
// what it needs: X11 takes every size into the window's icon property when
// the window is created. An icon made of pixmaps would hold all five decoded
// images, about 280 KB with the 256 px one, for the program's whole life.
class TResourceIconEngine final : public QIconEngine {
public:
  QIconEngine *clone() const override { return new TResourceIconEngine; }

  QString key() const override { return QStringLiteral("dravenquill-resource"); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : IconSizes) {
      sizes.append(QSize(size, size));
    }
    return sizes;
  }

  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
    const int side = ImageSizeFor(size);
    return QSize(side, side).boundedTo(size);
  }

  QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override {
    const QPixmap image = ReadImage(ImageSizeFor(size));
    if (image.isNull() || image.size() == size) {
      return image;
    }
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
};

} // namespace

namespace dq {

QIcon ApplicationIcon() {
  static const bool registered = RegisterIconResources();
  static_cast<void>(registered);
  return QIcon(new TResourceIconEngine);
}

} // namespace dq
