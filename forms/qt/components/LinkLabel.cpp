/*
 * Makes a label behave as a single link for mouse, keyboard and assistive tools. SetLink() stores
 * the plain text and address and builds the markup from them; a key press or the accessible's
 * press action goes through Follow(), which emits the same linkActivated signal that QLabel emits
 * on a click. Opening the address is left to whoever is connected to that signal.
 */
#include "forms/qt/components/LinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace dq {

namespace {

class TLinkLabelAccessible final : public QAccessibleWidget {
public:
  explicit TLinkLabelAccessible(TLinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text type) const override {
    const QString text = QAccessibleWidget::text(type);
    // A name set explicitly on the widget wins; the link text only fills the gap.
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
  // Installed by the first label constructed, so the factory is in place before any label can be
  // queried.
  static const bool accessibleInstalled = (QAccessible::installFactory(LinkLabelAccessible), true);
  static_cast<void>(accessibleInstalled);
  setTextFormat(Qt::RichText);
  setOpenExternalLinks(false);
  // The keyboard is handled here: the label itself is the link.
  setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  setFocusPolicy(Qt::StrongFocus);
}

void TLinkLabel::SetLink(const QString &text, const QString &address, const QString &trailing) {
  Text = text;
  Target = address;
  // Passing all three to one arg() call replaces the markers in a single pass, so a "%2" inside an
  // address stays as it is. Target keeps the unescaped address, since Follow() emits it outside
  // any markup.
  setText(QStringLiteral("<a href=\"%1\">%2</a>%3")
              .arg(address.toHtmlEscaped(), text.toHtmlEscaped(), trailing.toHtmlEscaped()));
}

void TLinkLabel::Follow() {
  emit linkActivated(Target);
}

void TLinkLabel::keyPressEvent(QKeyEvent *event) {
  const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         event->key() == Qt::Key_Space;
  // Enter on the number pad arrives with KeypadModifier set; dropping it lets that key count as
  // unmodified, while Ctrl+Enter still goes to QLabel.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (activates && modifiers == Qt::NoModifier && !Target.isEmpty()) {
    Follow();
    event->accept();
    return;
  }
  QLabel::keyPressEvent(event);
}

} // namespace dq
