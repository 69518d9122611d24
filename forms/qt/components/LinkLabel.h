#pragma once

#include <QLabel>
#include <QString>

namespace dq {

// A label that shows one link, like the about box's. Mouse and keyboard use
// are QLabel's own; to assistive technology it is a link named by its text
// alone, with an action that follows it, where a plain label would be a piece
// of static text that cannot be followed.
class TLinkLabel : public QLabel {
  Q_OBJECT

public:
  explicit TLinkLabel(QWidget *parent = nullptr);

  // Shows text as a link to address, followed by trailing as plain text.
  void SetLink(const QString &text, const QString &address, const QString &trailing = {});
  // The link's text as SetLink was given it; empty before.
  const QString &LinkText() const { return Text; }
  // Where the link leads; empty before SetLink.
  const QString &Address() const { return Target; }

  // Follows the link as a click on it does: emits linkActivated(Address()).
  void Follow();

private:
  QString Text;
  QString Target;
};

} // namespace dq
