#include "forms/qt/MainForm.h"

#include "forms/ModalResult.h"
#include "forms/qt/AboutDialog.h"
#include "forms/qt/Application.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/Notice.h"
#include "forms/qt/components/Utf8.h"
#include "platform/SettingsFileFacts.h"
#include "settings/ProgramWords.h"
#include "ui_MainForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace dq {

namespace {

// How long a menu opened from the keyboard waits for the keyboard focus
// before its first item is selected all the same.
constexpr int FirstItemFallbackMs = 300;

// Binds a menu item to an action as a form library's action link does: the
// item shows the action's caption and check mark and, when chosen, executes
// the action, which does its own toggling.
void BindItem(QAction *item, QAction *action) {
  const auto follow = [item, action] {
    item->setText(action->text());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    item->setEnabled(action->isEnabled());
  };
  follow();
  QObject::connect(action, &QAction::changed, item, follow);
  QObject::connect(item, &QAction::triggered, action, [item, action] {
    action->trigger();
    item->setChecked(action->isChecked()); // the menu toggled the item itself
  });
}

// The window is the program's one frame; as a plain QWidget it would be
// announced as a "filler" with nothing around it. Its notice, which has no
// widget, is its last child.
class TMainAccessible final : public QAccessibleWidget {
public:
  explicit TMainAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + (TNotice::AccessibleOf(*object()) != nullptr ? 1 : 0);
  }
  QAccessibleInterface *child(int index) const override {
    if (index == QAccessibleWidget::childCount()) {
      return TNotice::AccessibleOf(*object());
    }
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (child != nullptr && child == TNotice::AccessibleOf(*object())) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }
};

QAccessibleInterface *MainWindowAccessible(const QString &className, QObject *object) {
  if (object->isWidgetType() && className == QLatin1String(TMain::staticMetaObject.className())) {
    return new TMainAccessible(static_cast<QWidget *>(object));
  }
  return nullptr;
}

} // namespace

TMain::TMain(std::unique_ptr<IMemorySource> memory, const std::string &programPath,
             std::unique_ptr<platform::ITaskbarBackend> taskbarBackend)
    // Exactly these decorations: no maximise. (Openbox draws its maximise
    // button whatever a window asks for.)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Form(std::make_unique<Ui::TMain>()), Memory(std::move(memory)), ProgramPath(programPath) {
  static const bool accessibleInstalled = (QAccessible::installFactory(MainWindowAccessible), true);
  static_cast<void>(accessibleInstalled);
  // The form has no layout: a layout would ask the bar for its size hint,
  // which measures text and so loads fontconfig, FreeType and a font into a
  // window that draws none. The window asks for a fixed size, in
  // device-independent pixels, and resizeEvent keeps the bar on whatever
  // client area it is given instead.
  Form->setupUi(this);
  setFixedSize(Numbers::ClientWidth, Numbers::ClientHeight);
  Form->MemoryBar->setGeometry(rect());
  Form->MemoryBar->setAccessibleName(FromUtf8(Words::MemoryBarName));

  Form->OptionDlgShow->setText(FromUtf8(Words::OptionsItem));
  Form->TopMost->setText(FromUtf8(Words::TopMostItem));
  Form->ShowAbout->setText(FromUtf8(Words::AboutItem));
  Form->AboutSeparator->setSeparator(true);
  BindItem(Form->OptionsItem, Form->OptionDlgShow);
  BindItem(Form->TopMostItem, Form->TopMost);
  BindItem(Form->AboutItem, Form->ShowAbout);

  connect(Form->OptionDlgShow, &QAction::triggered, this,
          [this] { RunHandler([this] { OptionDlgShowExecute(); }); });
  connect(Form->TopMost, &QAction::triggered, this,
          [this] { RunHandler([this] { TopMostExecute(); }); });
  connect(Form->ShowAbout, &QAction::triggered, this,
          [this] { RunHandler([this] { ShowAboutExecute(); }); });

  // The timer counts from here; its first tick needs the event loop, so it
  // always follows FormCreate.
  RefTimer = new QTimer(this);
  RefTimer->setObjectName(QStringLiteral("RefTimer"));
  RefTimer->setInterval(Numbers::RefreshIntervalMs);
  connect(RefTimer, &QTimer::timeout, this, [this] { RunHandler([this] { RefTimerTimer(); }); });
  RefTimer->start();

  MemoryTaskBar = std::make_unique<TTaskbar>(std::move(taskbarBackend));

  // A stage change is told while the bar has the focus, so a screen reader
  // hears it where the user is, once per change.
  Notice = new TNotice(this);
  connect(Form->MemoryBar, &TStateProgressBar::StageChanged, this,
          [this](const QString &description) {
            if (Form->MemoryBar->hasFocus()) {
              Notice->Announce(description);
            }
          });
  QAccessible::installActivationObserver(this);

  // A failure here is reported and creation goes on: the window still shows.
  RunHandler([this] { FormCreate(); });
  // One reading before the window shows: its title and bar hold the load
  // from the first moment, and a screen reader announces real values, once.
  RunHandler([this] { RefTimerTimer(); });
}

TMain::~TMain() {
  QAccessible::removeActivationObserver(this);
}

bool TMain::StayOnTop() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TMain::FormCreate() {
  // X11 and Wayland window menus belong to the window manager; the about box
  // is reached from the popup menu alone.
  IniFilePath = platform::SettingsFileFor(ProgramPath);
  IniFile = std::make_unique<TIniFile>(IniFilePath);
  Commands.emplace(*IniFile, GaugeState, static_cast<IMainView &>(*this));
  LoadSettings();
}

void TMain::RefTimerTimer() {
  Tick.Run(GaugeState, TTickTargets{*Memory, *Form->MemoryBar, *MemoryTaskBar, *this});
}

void TMain::OptionDlgShowExecute() {
  TOption dialog(this, Commands->OptionValues());
  if (dialog.exec() != mrOk) {
    return;
  }
  Commands->ApplyOptions(dialog.Values());
}

void TMain::TopMostExecute() {
  // The action has already flipped its check mark.
  Commands->TopMostExecute(Form->TopMost->isChecked());
}

void TMain::ShowAboutExecute() {
  TAbout dialog(this);
  dialog.exec();
}

void TMain::LoadSettings() {
  Commands->LoadSettings();
}

void TMain::SetTopMostChecked(bool checked) {
  Form->TopMost->setChecked(checked); // does not execute the command
}

void TMain::ApplyStayOnTop(bool stayOnTop) {
  if (stayOnTop == StayOnTop()) {
    return;
  }
  // Changing the flags in place: setWindowFlags() would hide the window and
  // create it anew, losing its place.
  const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  overrideWindowFlags(flags);
  if (QWindow *window = windowHandle()) {
    window->setFlags(flags);
  }
}

void TMain::SetStageDescribed(bool described) {
  Form->MemoryBar->SetStageDescribed(described);
}

void TMain::resizeEvent(QResizeEvent *event) {
  // Some window managers give more than a fixed size asks for: KWin keeps a
  // window at least as tall as its title bar, tiling managers float it at
  // their own minimum, and fullscreen is the whole screen.
  Form->MemoryBar->setGeometry(rect());
  QWidget::resizeEvent(event);
}

void TMain::contextMenuEvent(QContextMenuEvent *event) {
  PopupRightMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
  event->accept();
}

void TMain::keyPressEvent(QKeyEvent *event) {
  // Shift+F10 is the other keyboard way to a context menu; Qt turns only the
  // Menu key into a context-menu event.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QPoint cursor = QCursor::pos();
    PopupRightMenu(rect().contains(mapFromGlobal(cursor)) ? cursor : mapToGlobal(rect().center()),
                   true);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMain::PopupRightMenu(const QPoint &globalPos, bool fromKeyboard) {
  QMenu &menu = RightMenu();
  menu.popup(globalPos);
  if (fromKeyboard) {
    SelectFirstItemOnceOpen(menu);
  }
}

void TMain::SelectFirstItemOnceOpen(QMenu &menu) {
  // From the keyboard the first item is selected, as Windows does, so the
  // keys go on from there and a screen reader says where the user is; a
  // menu with nothing selected is silent. Not at once: as the popup takes
  // the keyboard, Qt tells screen readers that this window is active, and
  // told after the item that would draw them off it. So the item is selected
  // once the popup has the focus (or after a moment, where a platform never
  // gives it).
  const QPointer<QMenu> opened(&menu);
  const auto select = [opened] {
    if (opened.isNull() || !opened->isVisible() || opened->activeAction() != nullptr) {
      return; // closed meanwhile, or a key already chose
    }
    for (QAction *item : opened->actions()) {
      if (!item->isSeparator() && item->isEnabled() && item->isVisible()) {
        opened->setActiveAction(item);
        return;
      }
    }
  };
  if (QGuiApplication::focusWindow() != nullptr &&
      QGuiApplication::focusWindow() == menu.windowHandle()) {
    QTimer::singleShot(0, &menu, select);
    return;
  }
  const auto focused = std::make_shared<QMetaObject::Connection>();
  *focused = connect(qApp, &QGuiApplication::focusWindowChanged, &menu,
                     [opened, focused, select](QWindow *window) {
                       if (opened.isNull() || window != opened->windowHandle()) {
                         return;
                       }
                       QObject::disconnect(*focused);
                       QTimer::singleShot(0, opened.data(), select);
                     });
  QTimer::singleShot(FirstItemFallbackMs, &menu, [focused, select] {
    QObject::disconnect(*focused);
    select();
  });
}

QMenu &TMain::RightMenu() {
  if (Menu == nullptr) {
    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("RightMenu"));
    Menu->addActions({Form->OptionsItem, Form->TopMostItem, Form->AboutSeparator, Form->AboutItem});
    // Focus never left the bar as far as Qt knows, so it tells screen
    // readers nothing when the menu closes; they would stay on the vanished
    // item. A chosen command that opens a dialog leaves the window inactive,
    // and the dialog speaks for itself.
    connect(Menu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { AnnounceFocus(); }); });
  }
  return *Menu;
}

void TMain::accessibilityActiveChanged(bool active) {
  // Qt's bridge to screen readers comes up on its own schedule, at times
  // only after the window has been shown and activated; what it would have
  // told of the activation and the focus then is lost, and a screen reader
  // stays silent. Once the bridge is ready (after this call returns), tell
  // it again.
  if (active) {
    QTimer::singleShot(0, this, [this] { AnnounceActivation(); });
  }
}

void TMain::AnnounceActivation() {
  if (!isActiveWindow() || !QAccessible::isActive()) {
    return; // activation to come is told as it happens
  }
  QAccessible::State changed;
  changed.active = true;
  QAccessibleStateChangeEvent activated(this, changed);
  QAccessible::updateAccessibility(&activated);
  AnnounceFocus();
}

void TMain::AnnounceFocus() {
  QWidget *focus = focusWidget();
  if (focus == nullptr || !isActiveWindow() || QApplication::activePopupWidget() != nullptr) {
    return;
  }
  QAccessibleEvent focused(focus, QAccessible::Focus);
  QAccessible::updateAccessibility(&focused);
}

void TMain::SetCaption(std::string_view text) {
  // Compared as bytes first, so a steady load builds no QString at all.
  if (text == ShownCaption) {
    return;
  }
  ShownCaption.assign(text);
  setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace dq
