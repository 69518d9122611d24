#pragma once

#include "forms/qt/components/LinkLabel.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TAbout;
}

namespace dq {

// The about box: name and version, the notice line, the desktop's generic
// application icon and a link to the project's site. Reads and writes no
// settings. It opens with the focus on OK. exec() gives mrOk through OK,
// Enter (unless the link has the focus) or Escape, mrCancel through the close
// box.
class TAbout : public QDialog {
  Q_OBJECT

public:
  // Builds the box over owner, texts and icon in place.
  explicit TAbout(QWidget *owner);
  ~TAbout() override;

  // Shows the icon (runs once, in the constructor).
  void FormCreate();
  // Takes stay-on-top from the owner (runs when the dialog is shown).
  void FormShow();
  // Hands link to the desktop's default handler; the outcome is not looked
  // at and the dialog stays open.
  void AccessLinkLinkClick(const QString &link);

  QLabel *VersionLabel = nullptr;
  QFrame *IconPanel = nullptr;
  QLabel *IconImage = nullptr;
  QLabel *NoticeLabel = nullptr;
  QPushButton *OK = nullptr;
  TLinkLabel *AccessLink = nullptr;

public slots:
  // The close box and Alt+F4 end the dialog with mrCancel.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  std::unique_ptr<Ui::TAbout> Form;
};

} // namespace dq
