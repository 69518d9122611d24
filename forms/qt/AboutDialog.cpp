#include "forms/qt/AboutDialog.h"

#include "forms/ModalResult.h"
#include "forms/qt/components/DesktopActions.h"
#include "forms/qt/components/DialogPlacement.h"
#include "forms/qt/components/FocusRing.h"
#include "forms/qt/components/LinkLabel.h"
#include "forms/qt/components/Utf8.h"
#include "forms/qt/components/WindowIcon.h"
#include "settings/ProgramWords.h"
#include "ui_AboutDialog.h"

#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>

namespace dq {

namespace {

constexpr int DialogMargin = 8;
constexpr int IconSize = 32;

} // namespace

TAbout::TAbout(QWidget *owner)
    : QDialog(owner, DialogFrameFlags()), Form(std::make_unique<Ui::TAbout>()) {
  Form->setupUi(this);
  VersionLabel = Form->VersionLabel;
  IconPanel = Form->IconPanel;
  IconImage = Form->IconImage;
  NoticeLabel = Form->NoticeLabel;
  OK = Form->OK;
  AccessLink = Form->AccessLink;

  // Version, notice and address are the build's, each defined once there.
  VersionLabel->setText(QStringLiteral("Dravenquill Version " DQ_VERSION));
  NoticeLabel->setText(QStringLiteral(DQ_NOTICE));
  AccessLink->SetLink(FromUtf8(Words::AccessLinkText), QStringLiteral(DQ_HOMEPAGE),
                      QStringLiteral(" "));
  FitDialogToTexts(*this, {VersionLabel, NoticeLabel, AccessLink, OK}, {OK}, DialogMargin);
  TFocusRing::Attach(*this);

  connect(AccessLink, &QLabel::linkActivated, this, &TAbout::AccessLinkLinkClick);
  connect(OK, &QPushButton::clicked, this, [this] { done(mrOk); });
  // The box opens on OK, so Enter closes it as Escape does; Enter and Space
  // follow the link once Tab has brought the focus there.
  OK->setFocus(Qt::OtherFocusReason);

  FormCreate();
  GiveWindowIcon(*this);
}

TAbout::~TAbout() = default;

void TAbout::FormCreate() {
  // The generic application icon, not the program's own.
  const QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"),
                                      style()->standardIcon(QStyle::SP_DesktopIcon));
  IconImage->setPixmap(icon.pixmap(IconSize, IconSize));
}

void TAbout::FormShow() {
  TakeStayOnTopFrom(*this, parentWidget());
}

void TAbout::AccessLinkLinkClick(const QString &link) {
  // A desktop without a handler for web addresses simply leaves the box as
  // it was.
  static_cast<void>(OpenUrl(QUrl(link)));
}

void TAbout::reject() {
  done(mrCancel);
}

void TAbout::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) {
    if (parentWidget() != nullptr) {
      PlaceOverOwner(*this, *parentWidget());
    }
    FormShow();
  }
}

void TAbout::keyPressEvent(QKeyEvent *event) {
  // OK is the cancel button as well, so Escape presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    OK->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

} // namespace dq
