// The icon compiled into the program: every size present, drawn at that size,
// with a transparent background, so window managers and docks scale nothing.
#include "resources/AppIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <gtest/gtest.h>

namespace {

// Drawing an icon needs the application object (offscreen platform).
QGuiApplication &App() {
  static int argc = 1;
  static char name[] = "app_icon_tests";
  static char *argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

TEST(AppIconTest, OffersExactlyTheRenderedSizes) {
  App();
  const QIcon icon = dq::ApplicationIcon();
  ASSERT_FALSE(icon.isNull()) << "icon resources not linked into the program";
  const QList<QSize> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};
  EXPECT_EQ(icon.availableSizes(), expected);
}

TEST(AppIconTest, EachSizeIsDrawnOpaqueOnTransparent) {
  App();
  const QIcon icon = dq::ApplicationIcon();
  for (const int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner should be transparent";
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << "gauge should be opaque";
  }
}

} // namespace
