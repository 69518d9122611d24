// Keyboard focus is visible in the dialogs wherever it lands: right after a
// dialog opens, after a mnemonic, on the default button, with enough contrast
// against the dialog around it.

#include "forms/qt/components/FocusRing.h"

#include "OptionTestSupport.h"
#include "forms/qt/AboutDialog.h"
#include "forms/qt/components/LinkLabel.h"

#include <QImage>
#include <QTest>
#include <algorithm>

using dq::TAbout;
using dq::TFocusRing;
using dq::TOption;
using dq::test::WhenModal;

namespace {

// How far the ring may reach out of the control it surrounds.
constexpr int Reach = TFocusRing::RingWidth + TFocusRing::Gap;

// The strongest contrast, pixel by pixel, between two pictures of a dialog in
// the band just outside control: what the eye sees change there when focus
// comes to the control.
double FocusContrast(const QImage &focused, const QImage &unfocused, const QWidget &control) {
  const QRect inner(control.mapTo(control.window(), QPoint(0, 0)), control.size());
  const QRect outer = inner.adjusted(-Reach, -Reach, Reach, Reach).intersected(focused.rect());
  const qreal scale = focused.devicePixelRatio();
  double strongest = 1.0;
  for (int y = outer.top(); y <= outer.bottom(); ++y) {
    for (int x = outer.left(); x <= outer.right(); ++x) {
      if (inner.contains(x, y)) {
        continue;
      }
      const QPoint pixel(qRound(x * scale), qRound(y * scale));
      strongest = std::max(strongest, TFocusRing::ContrastRatio(focused.pixelColor(pixel),
                                                                unfocused.pixelColor(pixel)));
    }
  }
  return strongest;
}

QImage Picture(QWidget &dialog) {
  return dialog.grab().toImage();
}

} // namespace

class FocusRingTest : public QObject {
  Q_OBJECT

private slots:
  void OptionsDialogShowsFocus_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("as it opens") << "open";
    QTest::newRow("after a mnemonic") << "mnemonic";
    QTest::newRow("default OK reached by Tab") << "tab to OK";
  }
  void OptionsDialogShowsFocus() {
    QFETCH(QString, way);
    dq::test::TMainOnFixture fixture("[Option]\nChangeColor=1\n");
    double contrast = 0;
    QString focusedName;
    QString expectedName;
    dq::test::RunOptionsCommand(fixture, [&](TOption &shown) {
      QWidget *expected = nullptr;
      if (way == QStringLiteral("open")) {
        expected = shown.MemoryShowUnit;
      } else if (way == QStringLiteral("mnemonic")) {
        QTest::keyClick(&shown, Qt::Key_Y, Qt::AltModifier);
        expected = shown.YellowLowerLimit;
      } else {
        shown.RedLowerLimit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the taskbar box
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        expected = shown.OK;
      }
      QWidget *focused = QApplication::focusWidget();
      while (focused != nullptr && focused->parentWidget() != &shown) {
        focused = focused->parentWidget(); // the spin field, not its edit
      }
      focusedName = focused != nullptr ? focused->objectName() : QString();
      expectedName = expected->objectName();
      const QImage withFocus = Picture(shown);
      shown.ShowBarTaskBar->setFocus(Qt::TabFocusReason);
      contrast = FocusContrast(withFocus, Picture(shown), *expected);
      shown.done(dq::mrCancel);
    });
    QCOMPARE(focusedName, expectedName);
    qInfo("focus on %s: contrast %.2f:1", qPrintable(expectedName), contrast);
    QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("contrast %1:1").arg(contrast)));
  }

  // The about box opens on OK; Tab takes the focus to the link. Both show it.
  void AboutBoxShowsFocusOnOkAndOnItsLink() {
    QWidget owner;
    TAbout dialog(&owner);
    double onOk = 0;
    double onLink = 0;
    QList<QWidget *> focused;
    WhenModal<TAbout>([&](TAbout &shown) {
      focused << QApplication::focusWidget();
      const QImage okFocused = Picture(shown);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      focused << QApplication::focusWidget();
      const QImage linkFocused = Picture(shown);
      onOk = FocusContrast(okFocused, linkFocused, *shown.OK);
      onLink = FocusContrast(linkFocused, okFocused, *shown.AccessLink);
      shown.done(dq::mrOk);
    });
    dialog.exec();
    QCOMPARE(focused, QList<QWidget *>({dialog.OK, dialog.AccessLink}));
    qInfo("focus on OK: contrast %.2f:1; on the link: %.2f:1", onOk, onLink);
    QVERIFY2(onOk >= 3.0, qPrintable(QStringLiteral("OK: contrast %1:1").arg(onOk)));
    QVERIFY2(onLink >= 3.0, qPrintable(QStringLiteral("link: contrast %1:1").arg(onLink)));
  }

  // Desktop palettes differ; the ring keeps its contrast on light and dark
  // backgrounds and with a highlight close to the background.
  void RingStandsOutOnAnyBackground_data() {
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QColor>("background");
    QTest::newRow("Fusion light") << QColor(0x30, 0x8c, 0xc6) << QColor(0xef, 0xef, 0xef);
    QTest::newRow("pale highlight") << QColor(0xc0, 0xd8, 0xf0) << QColor(0xff, 0xff, 0xff);
    QTest::newRow("dark theme") << QColor(0x2a, 0x82, 0xda) << QColor(0x35, 0x35, 0x35);
    QTest::newRow("highlight as background")
        << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80);
  }
  void RingStandsOutOnAnyBackground() {
    QFETCH(QColor, highlight);
    QFETCH(QColor, background);
    const QColor ring = TFocusRing::RingColour(highlight, background);
    QVERIFY2(TFocusRing::ContrastRatio(ring, background) >= TFocusRing::MinimumContrast,
             qPrintable(ring.name()));
  }
};

QTEST_MAIN(FocusRingTest)
#include "FocusRingTest.moc"
