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

// The smallest image at least as large as wanted, else the largest, among
// the images up to largest px.
int ImageSizeFor(const QSize &wanted, int largest) {
  const int side = std::max(wanted.width(), wanted.height());
  int chosen = IconSizes.front();
  for (const int size : IconSizes) {
    if (size > largest) {
      break;
    }
    chosen = size;
    if (size >= side) {
      break;
    }
  }
  return chosen;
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
  // The images up to largest px.
  explicit TResourceIconEngine(int largest) : Largest(largest) {}

  QIconEngine *clone() const override { return new TResourceIconEngine(Largest); }

  QString key() const override { return QStringLiteral("dravenquill-resource"); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : IconSizes) {
      if (size <= Largest) {
        sizes.append(QSize(size, size));
      }
    }
    return sizes;
  }

  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
    const int side = ImageSizeFor(size, Largest);
    return QSize(side, side).boundedTo(size);
  }

  QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override {
    const QPixmap image = ReadImage(ImageSizeFor(size, Largest));
    if (image.isNull() || image.size() == size) {
      return image;
    }
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

private:
  int Largest;
};

// The largest image a window is given: 48 px, as large as window managers
// draw a window's own icon. The 256 px image alone is 256 KiB of the X
// property; docks and switchers that show large icons take them from the
// installed desktop entry's icon theme instead.
constexpr int LargestWindowImage = 48;

} // namespace

namespace dq {

QIcon ApplicationIcon() {
  static const bool registered = RegisterIconResources();
  static_cast<void>(registered);
  return QIcon(new TResourceIconEngine(IconSizes.back()));
}

QIcon WindowIcon() {
  static const bool registered = RegisterIconResources();
  static_cast<void>(registered);
  return QIcon(new TResourceIconEngine(LargestWindowImage));
}

} // namespace dq
