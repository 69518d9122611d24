/*
 * Gives drop-down lists that cannot be edited an accessible of their own, made by a factory that
 * Qt asks when an assistive tool first wants one. The list's accessible offers the current text
 * through the text interface and creates one child for each entry on demand. When the current
 * index changes while the list has focus, it sends a focus event naming the new child, and that
 * child's state then reports it as focused. Children hold only a guarded pointer to the list and a
 * position, so whatever they answer is read from the list at that moment.
 */
#include "forms/qt/components/DropDownAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>
#include <QWindow>
#include <map>

namespace dq {

namespace {

class TDropDownAccessible;

// One entry of the list, by its position. Made on first request and kept by
// the list's accessible, which frees it with the list.
class TDropDownItem final : public QAccessibleInterface {
public:
  TDropDownItem(QComboBox *list, int index) : List(list), Index(index) {}

  // An item stands for a position, not for a particular entry. With three entries index 2 is
  // valid; after one is removed count() is 2, so the item turns invalid and its text empty.
  bool isValid() const override { return !List.isNull() && Index < List->count(); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override {
    return List.isNull() ? nullptr : List->window()->windowHandle();
  }
  QAccessibleInterface *focusChild() const override { return nullptr; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessibleInterface *parent() const override {
    return List.isNull() ? nullptr : QAccessible::queryAccessibleInterface(List.data());
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Name && isValid() ? List->itemText(Index) : QString();
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    // Collapsed, the current item is what the list shows.
    return List.isNull() ? QRect() : QRect(List->mapToGlobal(QPoint(0, 0)), List->size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  // Computed on each request. The current entry alone counts as visible, and it is focused only
  // while the list itself has the keyboard focus.
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    state.focusable = true;
    const bool current = isValid() && List->currentIndex() == Index;
    state.selected = current;
    state.focused = current && List->hasFocus();
    state.invisible = !current;
    state.offscreen = !current;
    return state;
  }

private:
  QPointer<QComboBox> List;
  int Index;
};

class TDropDownAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TDropDownAccessible(QComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {
    // Each change moves the screen reader's focus to the new current item.
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list](int index) {
      // Index -1 means that no entry is current, so there is no child to name. A change made while
      // focus is elsewhere must stay silent, or the reader would be pulled away from the control
      // in use.
      if (index < 0 || !list->hasFocus() || !QAccessible::isActive()) {
        return;
      }
      QAccessibleEvent focused(list, QAccessible::Focus);
      // The same zero-based position that child() takes.
      focused.setChild(index);
      QAccessible::updateAccessibility(&focused);
    });
  }
  // Registering an item hands it to Qt's accessibility cache, so it is removed there by its id. A
  // plain delete would leave the cache pointing at freed memory.
  ~TDropDownAccessible() override {
    for (const auto &[index, item] : Items) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    }
  }

  QComboBox *List() const { return static_cast<QComboBox *>(widget()); }

  // On Linux a drop-down list is named by its current text and labelled by
  // its label, as Qt's own account has it.
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name || type == QAccessible::Value) {
      return List()->currentText();
    }
    return QAccessibleWidget::text(type);
  }

  int childCount() const override { return List()->count(); }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= List()->count()) {
      return nullptr;
    }
    // The range check above comes first because operator[] adds a slot for an unknown index. The
    // slot starts out null, is filled once, and later requests get the same object with the same
    // id.
    auto &item = Items[index];
    if (item == nullptr) {
      item = new TDropDownItem(List(), index);
      QAccessible::registerAccessibleInterface(item);
    }
    return item;
  }
  // Searches only the items made so far; an interface that child() did not hand out gives -1.
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (const auto &[index, item] : Items) {
      if (item == child) {
        return index;
      }
    }
    return -1;
  }
  QAccessibleInterface *focusChild() const override {
    const int current = List()->currentIndex();
    return List()->hasFocus() && current >= 0 ? child(current) : nullptr;
  }

  // The cast matters: the text interface is a second base class at its own address inside the
  // object, and a void pointer would carry the wrong one without it.
  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface *>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // The current text, read only, without selection or caret.
  QString text(int startOffset, int endOffset) const override {
    // endOffset is exclusive: for "Printer", offsets 2 and 5 take three characters from position
    // 2, "int".
    return List()->currentText().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(List()->currentText().size()); }
  void selection(int, int *startOffset, int *endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint &) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // Reports an empty run at offset, as the text carries no formatting.
  QString attributes(int offset, int *startOffset, int *endOffset) const override {
    *startOffset = offset;
    *endOffset = offset;
    return QString();
  }

private:
  mutable std::map<int, TDropDownItem *> Items;
};

QAccessibleInterface *DropDownAccessible(const QString &className, QObject *object) {
  if (className == QLatin1String("QComboBox")) {
    auto *list = static_cast<QComboBox *>(object);
    // An editable box gets null here, which leaves it to Qt's other factories.
    if (!list->isEditable()) {
      return new TDropDownAccessible(list);
    }
  }
  return nullptr;
}

} // namespace

void InstallDropDownAccessible() {
  // The static's initialiser runs once, so repeated calls install a single factory; the comma
  // expression only supplies a value to store.
  static const bool installed = (QAccessible::installFactory(DropDownAccessible), true);
  static_cast<void>(installed);
}

} // namespace dq
