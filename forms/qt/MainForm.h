#pragma once

#include "gauge/GaugeState.h"
#include "gauge/Indicators.h"
#include "gauge/RefreshTick.h"
#include "gauge/Taskbar.h"
#include "platform/IniFile.h"
#include "platform/MemorySource.h"
#include "platform/ProgramFile.h"
#include "platform/TaskbarBackend.h"
#include "settings/Commands.h"

#include <QAccessible>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QTimer;

namespace Ui {
class TMain;
}

namespace dq {

class TNotice;

// The program's one lasting window: a fixed 424x21 strip filled by the memory
// bar, refreshed every 100 ms, with the load and the amounts in its title and
// a popup menu leading to the options, stay-on-top and the about box. It is
// the view of the settings commands: they load, write and apply the settings,
// it shows what they decide.
class TMain : public QWidget,
              private IMainView,
              private ICaptionTarget,
              private QAccessible::ActivationObserver {
  Q_OBJECT

public:
  // The arguments exist so tests can run the window on fixtures; the
  // defaults give the real program. programPath is the program file that
  // decides where the settings file lives (platform::SettingsFileFor).
  explicit TMain(
      std::unique_ptr<IMemorySource> memory = platform::CreateSystemMemorySource(),
      const std::string &programPath = platform::RunningProgramPath(),
      std::unique_ptr<platform::ITaskbarBackend> taskbarBackend = platform::CreateTaskbarBackend());
  ~TMain() override;

  TMain(const TMain &) = delete;
  TMain &operator=(const TMain &) = delete;

  // What the refresh tick works from, as the last tick or LoadSettings left it.
  const TGaugeState &Gauge() const { return GaugeState; }
  // True while the window is kept above other windows.
  bool StayOnTop() const override;

protected:
  // Keeps the bar over the whole client area, whatever size the window
  // manager gives the window.
  void resizeEvent(QResizeEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void FormCreate();
  void RefTimerTimer();
  void OptionDlgShowExecute();
  void TopMostExecute();
  void ShowAboutExecute();
  void LoadSettings();

  void SetTopMostChecked(bool checked) override;
  // Switches stacking in place; no window call when it is already in force.
  void ApplyStayOnTop(bool stayOnTop) override;
  void SetStageDescribed(bool described) override;
  // Opens RightMenu at globalPos; from the keyboard its first item is selected.
  void PopupRightMenu(const QPoint &globalPos, bool fromKeyboard);
  // Selects the first item of the menu just opened, once it has the keyboard.
  void SelectFirstItemOnceOpen(QMenu &menu);
  // The popup menu, made on its first opening: an idle gauge never needs it.
  QMenu &RightMenu();
  void SetCaption(std::string_view text) override;
  void accessibilityActiveChanged(bool active) override;
  // Tells screen readers that this window is active and where its focus is.
  void AnnounceActivation();
  // Tells screen readers where the focus is while this window is active.
  void AnnounceFocus();

  std::unique_ptr<Ui::TMain> Form;
  QTimer *RefTimer = nullptr;
  QMenu *Menu = nullptr;
  TNotice *Notice = nullptr;
  std::unique_ptr<TTaskbar> MemoryTaskBar;
  std::unique_ptr<IMemorySource> Memory;
  TRefreshTick Tick;
  TGaugeState GaugeState;
  std::string ProgramPath;
  std::string IniFilePath;
  // The settings file, open for the window's whole life, and the commands
  // over it; both made by FormCreate.
  std::unique_ptr<TIniFile> IniFile;
  std::optional<TSettingsCommands> Commands;
  std::string ShownCaption; // the title as the last tick set it
};

} // namespace dq
