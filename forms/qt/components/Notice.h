#pragma once

#include <QObject>
#include <QString>

class QAccessibleInterface;

namespace dq {

// A short message for screen readers, spoken once each time it is given: an
// accessible notification without a window of its own, listed among the
// accessible children of the window it belongs to. Qt 6.4 tells AT-SPI of a
// changed name or description without the new text, and Orca then says
// nothing; a notification that shows is read out whole (Orca keeps it in its
// list of notifications too).
class TNotice final : public QObject {
  Q_OBJECT

public:
  // A notice of window; window's accessible lists it (AccessibleOf).
  explicit TNotice(QObject *window);

  // Screen readers listening speak text now, and read it as the notice's
  // name until the next one.
  void Announce(const QString &text);
  // The text last announced; empty before.
  const QString &Text() const { return Message; }

  // The accessible of the notice among window's children, or null.
  static QAccessibleInterface *AccessibleOf(const QObject &window);

private:
  QString Message;
};

} // namespace dq
