// The about box: its texts and icon, the link, and how it closes.

#include "forms/qt/AboutDialog.h"

#include "DialogTestSupport.h"
#include "forms/ModalResult.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <utility>

using dq::TAbout;
using dq::test::WhenModal;

// Checks the about box both before it is shown and while it is modal. The first test reads the
// widgets of a dialog that is never opened. The others queue a step with WhenModal and then call
// exec(), which blocks until the step, or a key or click it sends, ends the dialog. Steps note
// what they see in locals of the test, and the comparisons follow once exec() has returned. A
// TUrlRecorder lives through each of these runs, so a followed link ends up in its list instead of
// a browser.
class AboutDialogTest : public QObject {
  Q_OBJECT

private slots:
  void ShowsNameVersionNoticeAndIcon() {
    QWidget owner;
    TAbout dialog(&owner);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(dialog.VersionLabel->text(), QStringLiteral("Dravenquill Version 1.0.0"));
    QCOMPARE(dialog.NoticeLabel->text(),
             QStringLiteral("Copyright (C) 2026 The Dravenquill developers"));
    QCOMPARE(dialog.OK->text(), QStringLiteral("OK"));
    QVERIFY(dialog.OK->isDefault());
    QCOMPARE(dialog.IconPanel->size(), QSize(49, 49));
    QCOMPARE(dialog.IconPanel->frameShadow(), QFrame::Sunken);
    QCOMPARE(dialog.IconImage->parentWidget(), dialog.IconPanel);
    // The label fills the whole 49 by 49 panel from its corner, so centring the picture in the
    // label also centres it in the panel.
    QCOMPARE(dialog.IconImage->geometry(), dialog.IconPanel->rect());
    QVERIFY(dialog.IconImage->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(dialog.IconImage->alignment().testFlag(Qt::AlignVCenter));
    QVERIFY(!dialog.IconImage->pixmap().isNull());
    QVERIFY(dialog.IconImage->pixmap().width() <= 49);
  }

  void LinkOpensTheProjectSiteAndStaysOpen() {
    QWidget owner;
    TAbout dialog(&owner);
    // Only the end of the anchor is matched here; the address it carries is checked by following
    // the link.
    QVERIFY(dialog.AccessLink->text().contains(QStringLiteral(">作者のサイトにアクセス</a>")));
    dq::test::TUrlRecorder opener;
    bool openAfterLink = false;
    WhenModal<TAbout>([&](TAbout &shown) {
      // The anchor starts at the label's left edge.
      QTest::mouseClick(shown.AccessLink, Qt::LeftButton, {},
                        QPoint(8, shown.AccessLink->height() / 2));
      // Visibility has to be read before done(), which hides the dialog in any case.
      openAfterLink = shown.isVisible();
      shown.done(dq::mrCancel);
    });
    dialog.exec();
    QCOMPARE(opener.Opened,
             std::vector<QUrl>{QUrl(QStringLiteral("https://github.com/dravenquill/dravenquill"))});
    QVERIFY(openAfterLink);
  }

  // The link is one tab stop between OK and OK; Enter and Space on it follow
  // it and leave the box open, Escape on it still closes the box.
  void KeysOnTheLink() {
    QWidget owner;
    TAbout dialog(&owner);
    dq::test::TUrlRecorder opener;
    QStringList focusPath;
    std::vector<bool> openAfter;
    WhenModal<TAbout>([&](TAbout &shown) {
      const auto focusName = [] {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                      : QString();
      };
      focusPath << focusName();
      // The starting focus plus three tabs gives four names. Coming back to OK one tab after the
      // link shows that the link is a single stop and that nothing else is in the cycle.
      for (int tab = 0; tab < 3; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusPath << focusName();
      }
      // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter with
      // KeypadModifier, so both are tried.
      for (const auto &[key, modifiers] :
           {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
            std::pair{Qt::Key_Space, Qt::NoModifier}}) {
        QTest::keyClick(shown.AccessLink, key, modifiers);
        openAfter.push_back(shown.isVisible());
      }
      QTest::keyClick(shown.AccessLink, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), dq::mrOk);
    QCOMPARE(focusPath, QStringList({"OK", "AccessLink", "OK", "AccessLink"}));
    const QUrl site(QStringLiteral("https://github.com/dravenquill/dravenquill"));
    // One entry for each of the three keys: a key that is ignored, or that follows the link twice,
    // changes the length.
    QCOMPARE(opener.Opened, std::vector<QUrl>(3, site));
    QCOMPARE(openAfter, std::vector<bool>(3, true));
  }

  void Closes_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << "ok" << dq::mrOk;
    QTest::newRow("Enter") << "enter" << dq::mrOk;
    // Escape ends the box like OK, where a plain QDialog would reject; the close box is the one
    // ending here that gives mrCancel.
    QTest::newRow("Escape") << "escape" << dq::mrOk;
    QTest::newRow("close box") << "close" << dq::mrCancel;
  }
  void Closes() {
    QFETCH(QString, ending);
    QFETCH(int, result);
    QWidget owner;
    TAbout dialog(&owner);
    dq::test::TUrlRecorder opener;
    WhenModal<TAbout>([ending](TAbout &shown) {
      // Keys go to whatever has the focus on opening, so these rows depend on the initial focus as
      // a user would.
      QWidget *focus = QApplication::focusWidget();
      if (ending == QStringLiteral("ok")) {
        QTest::mouseClick(shown.OK, Qt::LeftButton);
      } else if (ending == QStringLiteral("enter")) {
        QTest::keyClick(focus, Qt::Key_Return);
      } else if (ending == QStringLiteral("escape")) {
        QTest::keyClick(focus, Qt::Key_Escape);
      } else {
        shown.close();
      }
    });
    QCOMPARE(dialog.exec(), result);
    QVERIFY(opener.Opened.empty()); // Enter on opening does not follow the link
  }
};

QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
