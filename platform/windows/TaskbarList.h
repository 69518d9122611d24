#pragma once

// The taskbar button's progress indicator through the shell's ITaskbarList3.

#include "platform/TaskbarBackend.h"

#include <functional>
// The shell's header needs the base header first.
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

namespace dq::platform {

// Makes the shell's taskbar list object; on success *list holds one reference
// for the caller. Tests hand in a fake.
using TTaskbarListFactory = std::function<HRESULT(ITaskbarList3 **list)>;

// CoCreateInstance of the shell's taskbar list, then HrInit. Needs COM on the
// calling thread.
HRESULT CreateShellTaskbarList(ITaskbarList3 **list);

// Whether this system's shell has ITaskbarList3: Windows 7 and later.
bool SystemHasTaskbarList();

// The shell's side of the taskbar component. It connects when the window's
// button is announced (the registered message "TaskbarButtonCreated"), not
// before, and hands everything over again at every later announcement, as the
// shell forgets a button's progress when Explorer restarts.
class TTaskbarList final : public ITaskbarBackend {
public:
  // systemHasList false (Windows Vista): the button's announcements are not
  // listened for, and nothing is ever handed to the shell.
  explicit TTaskbarList(TTaskbarListFactory factory = CreateShellTaskbarList,
                        bool systemHasList = SystemHasTaskbarList());
  ~TTaskbarList() override;

  TTaskbarList(const TTaskbarList &) = delete;
  TTaskbarList &operator=(const TTaskbarList &) = delete;

  // The window whose button shows the progress; set once it exists.
  void AttachWindow(HWND window);
  // The message that announces the window's button ("TaskbarButtonCreated"),
  // or 0 where the system has no taskbar list to connect to.
  UINT ButtonCreatedMessage() const;
  // The window received "TaskbarButtonCreated": connects if not yet connected
  // and runs the announced handler. Throws std::runtime_error with the
  // system's result code when the taskbar cannot be initialised; the next
  // announcement tries again.
  void ButtonCreated();

  // Ignored until connected; a failing call changes nothing and raises nothing.
  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override;
  // Ignored until connected; a failing call changes nothing and raises nothing.
  void SetProgressState(TTaskBarProgressState state) override;
  void SetAnnouncedHandler(std::function<void()> announced) override;

private:
  TTaskbarListFactory Factory;
  bool SystemHasList;
  std::function<void()> Announced;
  HWND Window = nullptr;
  ITaskbarList3 *List = nullptr; // one reference, released with the backend
};

// The window message the shell sends when it has made the window's button.
UINT TaskbarButtonCreatedMessage();

// The flag ITaskbarList3::SetProgressState takes for state.
TBPFLAG TaskbarProgressFlag(TTaskBarProgressState state);

} // namespace dq::platform
