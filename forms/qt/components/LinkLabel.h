#pragma once

#include <QLabel>
#include <QString>

namespace dq {

// A label that shows one link, like the about box's. It is one tab stop, and
// Enter or Space on it follows the link as a click does (a QLabel would take
// a second Tab to reach the link inside it, silently, and leave Enter to the
// dialog's default button). To assistive technology it is a link named by
// its text alone, with an action that follows it, where a plain label would
// be a piece of static text that cannot be followed.
class TLinkLabel : public QLabel {
  Q_OBJECT

public:
  explicit TLinkLabel(QWidget *parent = nullptr);

  // Shows text as a link to address, followed by trailing as plain text.
  void SetLink(const QString &text, const QString &address, const QString &trailing = {});
  // The link's text as SetLink was given it; empty before.
  const QString &LinkText() const { return Text; }

  // Follows the link as a click on it does: emits linkActivated with the
  // address SetLink was given.
  void Follow();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QString Text;
  QString Target;
};

} // namespace dq
