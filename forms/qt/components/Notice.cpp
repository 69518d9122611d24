/*
 * Lets a window speak a message through an object that has no widget. Announce() stores the text
 * and raises a show event; a screen reader that reacts asks for the accessible, which the factory
 * here creates, and reads the stored text as its name. The accessible names the window as its
 * parent, and AccessibleOf() serves the opposite direction, so that the window's own accessible
 * can list the notice.
 */
#include "forms/qt/components/Notice.h"

#include <QAccessible>
#include <QAccessibleObject>

namespace dq {

namespace {

class TNoticeAccessible final : public QAccessibleObject {
public:
  explicit TNoticeAccessible(TNotice *notice) : QAccessibleObject(notice) {}

  QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QString text(QAccessible::Text type) const override {
    // Read from the notice on each request, so one accessible serves successive messages.
    return type == QAccessible::Name ? static_cast<const TNotice *>(object())->Text() : QString();
  }
  QAccessible::State state() const override {
    // Nothing on the screen shows it, so a review of the window passes it by.
    QAccessible::State state;
    state.invisible = true;
    state.offscreen = true;
    return state;
  }
};

QAccessibleInterface *NoticeAccessible(const QString &className, QObject *object) {
  if (className == QLatin1String(TNotice::staticMetaObject.className())) {
    return new TNoticeAccessible(static_cast<TNotice *>(object));
  }
  return nullptr;
}

} // namespace

TNotice::TNotice(QObject *window) : QObject(window) {
  // Runs once, with the first notice, and so ahead of any event that needs the factory.
  static const bool accessibleInstalled = (QAccessible::installFactory(NoticeAccessible), true);
  static_cast<void>(accessibleInstalled);
  setObjectName(QStringLiteral("Notice"));
}

void TNotice::Announce(const QString &text) {
  // Stored before the event goes out, because a listener may ask for the name while handling it
  // and would otherwise get the previous message.
  Message = text;
  // Showing is what makes a screen reader read a notification out.
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface *TNotice::AccessibleOf(const QObject &window) {
  // Direct children only, so a notice belonging to a nested object is not taken for the window's
  // own.
  const auto *notice = window.findChild<TNotice *>(QString(), Qt::FindDirectChildrenOnly);
  return notice != nullptr ? QAccessible::queryAccessibleInterface(const_cast<TNotice *>(notice))
                           : nullptr;
}

} // namespace dq
