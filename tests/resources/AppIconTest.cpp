// The icon compiled into the program: every size present, drawn at that size,
// with a transparent background, so window managers and docks scale nothing,
// and each the very image rendered from the SVG.
#include "resources/AppIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdlib>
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

// The windows' icon: the same images, up to 48 px; a larger request gets the
// 48 px image, never one scaled up.
TEST(AppIconTest, WindowIconIsTheSmallImages) {
  App();
  const QIcon window = dq::WindowIcon();
  const QIcon full = dq::ApplicationIcon();
  const QList<QSize> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
  EXPECT_EQ(window.availableSizes(), expected);
  for (const int size : {16, 24, 32, 48}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(window.pixmap(QSize(size, size)).toImage(), full.pixmap(QSize(size, size)).toImage());
  }
  EXPECT_EQ(window.actualSize(QSize(256, 256)), QSize(48, 48));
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

TEST(AppIconTest, EachSizeHoldsThePixelsRenderedFromTheSvg) {
  App();
  const QIcon icon = dq::ApplicationIcon();
  for (const int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage rendered = QImage(QStringLiteral(DQ_ICON_PNG_DIR "/%1.png").arg(size))
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(rendered.size(), QSize(size, size));
    const QImage shown =
        icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), rendered.size());
    // Compared unpremultiplied: a round trip through premultiplied alpha may
    // move a colour channel of a faint edge pixel by a step.
    int worst = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb a = shown.pixel(x, y);
        const QRgb b = rendered.pixel(x, y);
        ASSERT_EQ(qAlpha(a), qAlpha(b)) << "at " << x << "," << y;
        if (qAlpha(b) >= 16) {
          worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
        }
      }
    }
    EXPECT_LE(worst, 8) << "colours differ from the rendered icon";
  }
}

} // namespace
