#pragma once

#include "forms/win32/components/ProgressBar.h"
#include "gauge/GaugeState.h"
#include "gauge/RefreshTick.h"
#include "gauge/Taskbar.h"
#include "platform/IniFile.h"
#include "platform/MemorySource.h"
#include "platform/ProgramFile.h"
#include "platform/windows/TaskbarList.h"
#include "settings/Commands.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <windows.h>

namespace dq {

class TMain;

// A command of the main window, as the popup menu's items show and run it.
struct TAction {
  UINT Id;
  std::wstring Caption;
  bool AutoCheck; // executing flips Checked before the handler runs
  bool Checked;
  void (TMain::*Execute)();
};

// The program's one lasting window (window class "TMain"): a fixed 424x21
// strip filled by the memory bar, refreshed every 100 ms, with the load and
// the amounts in its title, a popup menu with three commands and an about
// entry at the top of its window menu. It shows what the settings commands
// (TSettingsCommands) decide and binds its commands to them.
class TMain final : private IMainView, private ICaptionTarget {
public:
  // Makes the window, hidden, and runs FormCreate. The arguments exist so
  // tests can run the window on fixtures; the defaults give the real program.
  // programPath is the program file that decides where the settings file
  // lives (platform::SettingsFileFor: beside it, same name, ".ini").
  explicit TMain(std::unique_ptr<IMemorySource> memory = platform::CreateSystemMemorySource(),
                 const std::string &programPath = platform::RunningProgramPath(),
                 std::unique_ptr<platform::TTaskbarList> taskbarList =
                     std::make_unique<platform::TTaskbarList>());
  // Destroys the window if it still exists.
  ~TMain() override;

  TMain(const TMain &) = delete;
  TMain &operator=(const TMain &) = delete;

  // The window; null once it has been destroyed (closed).
  HWND Handle() const { return Window; }
  // The command with identifier id (IDA_...), or null.
  const TAction *Action(UINT id) const;

  // The window's class name.
  static constexpr wchar_t ClassName[] = L"TMain";

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void RefTimerTimer();
  // The shell announced the button: connects the taskbar list and hands it
  // everything. A failure is shown later, by ShowTaskbarError, one box at a
  // time; announcements meanwhile are ignored.
  void TaskbarButtonCreated();
  void ShowTaskbarError();
  void OptionDlgShowExecute();
  void TopMostExecute();
  void ShowAboutExecute();
  void HandleSysCommand(WPARAM wParam, LPARAM lParam);
  void LoadSettings();

  // The three commands of RightMenu, unchecked.
  static std::array<TAction, 3> MakeActions();
  // Runs the action's command as a menu choice does.
  void Execute(TAction &action);
  TAction *FindAction(UINT id);
  // IMainView: the top-most command's check mark, the stacking (switched in
  // place; no window call when it is already in force) and the bar's stage
  // description, as the settings commands set them.
  void SetTopMostChecked(bool checked) override;
  bool StayOnTop() const override { return FormStyleStayOnTop; }
  void ApplyStayOnTop(bool stayOnTop) override;
  void SetStageDescribed(bool described) override;
  // Opens RightMenu at screenPoint, or over the window for (-1, -1), the
  // keyboard's way to a context menu.
  void PopupRightMenu(LPARAM screenPoint);
  void SetCaption(std::string_view text) override;
  // Sizes the window so its client area is 424x21 at 96 DPI scaled to dpi,
  // and takes the icons of that size.
  void ApplyDpi(UINT dpi);
  void LoadIcons(UINT dpi);

  HWND Window = nullptr;
  TProgressBar MemoryBar;
  platform::TTaskbarList *TaskbarList = nullptr; // owned by MemoryTaskBar
  UINT ButtonCreatedMessage = 0;                 // 0: the system has no taskbar list
  std::optional<std::string> TaskbarError;       // to show, or on screen
  std::unique_ptr<TTaskbar> MemoryTaskBar;
  std::unique_ptr<IMemorySource> Memory;
  std::array<TAction, 3> Actions;
  TRefreshTick Tick;
  TGaugeState GaugeState;
  std::string ProgramPath;
  std::string IniFilePath;
  // The settings object and the commands over it, made by FormCreate.
  std::unique_ptr<TIniFile> IniFile;
  std::unique_ptr<TSettingsCommands> Commands;
  std::string ShownCaption; // the title as the last tick set it
  bool FormStyleStayOnTop = false;
  HICON BigIcon = nullptr;
  HICON SmallIcon = nullptr;
};

} // namespace dq
