#include "resources/AppIcon.h"

#include <QSize>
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
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

} // namespace dq
