#include "resources/AppIcon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>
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

} // namespace

namespace dq {

QIcon ApplicationIcon() {
  static const bool registered = RegisterIconResources();
  static_cast<void>(registered);
  QIcon icon;
  for (const int size : IconSizes) {
    // Named as PNG so Qt does not probe every image plugin (and load libjpeg)
    // at start-up to guess the format.
    QImageReader reader(QStringLiteral(":/icons/%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

} // namespace dq
