#include "forms/qt/components/LinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace dq {

namespace {

class TLinkLabelAccessible final : public QAccessibleWidget {
public:
  explicit TLinkLabelAccessible(TLinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text type) const override {
    const QString text = QAccessibleWidget::text(type);
    if (type == QAccessible::Name && text.isEmpty()) {
      return Label()->LinkText();
    }
    return text;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString &actionName) override {
    if (actionName == pressAction()) {
      Label()->Follow();
      return;
    }
    QAccessibleWidget::doAction(actionName);
  }

private:
  TLinkLabel *Label() const { return static_cast<TLinkLabel *>(widget()); }
};

QAccessibleInterface *LinkLabelAccessible(const QString &className, QObject *object) {
  if (object->isWidgetType() &&
      className == QLatin1String(TLinkLabel::staticMetaObject.className())) {
    return new TLinkLabelAccessible(static_cast<TLinkLabel *>(object));
  }
  return nullptr;
}

} // namespace

TLinkLabel::TLinkLabel(QWidget *parent) : QLabel(parent) {
  static const bool accessibleInstalled = (QAccessible::installFactory(LinkLabelAccessible), true);
  static_cast<void>(accessibleInstalled);
  setTextFormat(Qt::RichText);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
  setFocusPolicy(Qt::StrongFocus);
}

void TLinkLabel::SetLink(const QString &text, const QString &address, const QString &trailing) {
  Text = text;
  Target = address;
  setText(QStringLiteral("<a href=\"%1\">%2</a>%3")
              .arg(address.toHtmlEscaped(), text.toHtmlEscaped(), trailing.toHtmlEscaped()));
}

void TLinkLabel::Follow() {
  emit linkActivated(Target);
}

} // namespace dq
