#include "forms/qt/MainForm.h"

#include "forms/ModalResult.h"
#include "forms/qt/AboutDialog.h"
#include "forms/qt/Application.h"
#include "forms/qt/OptionDialog.h"
#include "forms/qt/components/SpinEdit.h"
#include "platform/SettingsLocation.h"
#include "settings/Settings.h"
#include "ui_MainForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWindow>

namespace dq {

TMain *Main = nullptr;

namespace {

constexpr int RefreshIntervalMs = 100;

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
// announced as a "filler" with nothing around it.
QAccessibleInterface *MainWindowAccessible(const QString &className, QObject *object) {
  if (object->isWidgetType() && className == QLatin1String(TMain::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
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
  // window that draws none. The window asks for a fixed size, and resizeEvent
  // keeps the bar on whatever client area it is given instead.
  Form->setupUi(this);
  setFixedSize(size()); // the stored 424x21, in device-independent pixels

  Form->N2->setSeparator(true);
  BindItem(Form->O1, Form->OptionDlgShow);
  BindItem(Form->N1, Form->TopMost);
  BindItem(Form->A1, Form->ShowAbout);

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
  RefTimer->setInterval(RefreshIntervalMs);
  connect(RefTimer, &QTimer::timeout, this, [this] { RunHandler([this] { RefTimerTimer(); }); });
  RefTimer->start();

  MemoryTaskBar = std::make_unique<TTaskbar>(std::move(taskbarBackend));

  Main = this;
  // A failure here is reported and creation goes on: the window still shows.
  RunHandler([this] { FormCreate(); });
}

TMain::~TMain() {
  if (Main == this) {
    Main = nullptr;
  }
}

bool TMain::StayOnTop() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TMain::FormCreate() {
  // X11 and Wayland window menus belong to the window manager; the about box
  // is reached from the popup menu alone.
  IniFilePath = platform::SettingsFileFor(ProgramPath);
  IniFile = std::make_unique<TIniFile>(IniFilePath);
  LoadSettings();
  PrepareGaugeState(GaugeState);
}

void TMain::RefTimerTimer() {
  Tick.Run(GaugeState, TTickTargets{*Memory, *Form->MemoryBar, *MemoryTaskBar, *this});
}

void TMain::OptionDlgShowExecute() {
  TOption dialog(this);
  if (dialog.exec() != mrOk) {
    return;
  }
  IniFile->WriteInteger(SettingsSection, Keys::MemoryUnit, dialog.MemoryShowUnit->currentIndex());
  IniFile->WriteInteger(SettingsSection, Keys::Yellow, dialog.YellowLowerLimit->Value());
  IniFile->WriteInteger(SettingsSection, Keys::Red, dialog.RedLowerLimit->Value());
  IniFile->WriteBool(SettingsSection, Keys::ChangeColor, dialog.MemoryBarColorChange->isChecked());
  IniFile->WriteBool(SettingsSection, Keys::SyncSTaskBar, dialog.ShowBarTaskBar->isChecked());
  LoadSettings();
}

void TMain::TopMostExecute() {
  // The action has already flipped its check mark.
  try {
    IniFile->WriteBool(SettingsSection, Keys::TopMost, Form->TopMost->isChecked());
  } catch (...) {
    // The stacking stays as it was, so the check mark must show it again.
    Form->TopMost->setChecked(StayOnTop());
    throw;
  }
  LoadSettings();
}

void TMain::ShowAboutExecute() {
  TAbout dialog(this);
  dialog.exec();
}

void TMain::LoadSettings() {
  const TLoadedSettings settings = ReadSettings(*IniFile);
  ApplyToGauge(settings, GaugeState);
  Form->MemoryBar->SetStageDescribed(GaugeState.ColorChange);
  Form->TopMost->setChecked(settings.TopMostChecked); // does not execute the command
  ApplyStayOnTop(settings.StayOnTop);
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

void TMain::resizeEvent(QResizeEvent *event) {
  // Some window managers give more than a fixed size asks for: KWin keeps a
  // window at least as tall as its title bar, tiling managers float it at
  // their own minimum, and fullscreen is the whole screen.
  Form->MemoryBar->setGeometry(rect());
  QWidget::resizeEvent(event);
}

void TMain::contextMenuEvent(QContextMenuEvent *event) {
  PopupRightMenu(event->globalPos());
  event->accept();
}

void TMain::keyPressEvent(QKeyEvent *event) {
  // Shift+F10 is the other keyboard way to a context menu; Qt turns only the
  // Menu key into a context-menu event.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QPoint cursor = QCursor::pos();
    PopupRightMenu(rect().contains(mapFromGlobal(cursor)) ? cursor : mapToGlobal(rect().center()));
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMain::PopupRightMenu(const QPoint &globalPos) {
  RightMenu().popup(globalPos);
}

QMenu &TMain::RightMenu() {
  if (Menu == nullptr) {
    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("RightMenu"));
    Menu->addActions({Form->O1, Form->N1, Form->N2, Form->A1});
  }
  return *Menu;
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
