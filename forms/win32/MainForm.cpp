#include "forms/win32/MainForm.h"

#include "forms/ModalResult.h"
#include "forms/win32/AboutDialog.h"
#include "forms/win32/Application.h"
#include "forms/win32/OptionDialog.h"
#include "forms/win32/ResourceIds.h"
#include "forms/win32/components/Dpi.h"
#include "platform/SettingsFileFacts.h"
#include "platform/windows/WideText.h"
#include "settings/ProgramWords.h"

#include <stdexcept>
#include <system_error>
#include <windowsx.h>

namespace dq {

namespace {

constexpr UINT_PTR RefTimerId = 1;
// Posted to the window to show why the taskbar could not start, once the
// announcement that found it out has been answered.
constexpr UINT ShowTaskbarErrorMessage = WM_APP + 1;
// A caption, a thin fixed border, the window menu and the minimise box:
// no sizing frame, no maximise box.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD MainExStyle = 0;
// The window menu's about entry; the identifier 0 is what HandleSysCommand knows it by.
constexpr UINT SystemAboutId = 0;
// RightMenu's items top to bottom: the actions they are bound to, 0 for the separator.
constexpr UINT RightMenuItems[] = {IDA_OPTIONDLGSHOW, IDA_TOPMOST, 0, IDA_SHOWABOUT};

HINSTANCE Instance() {
  return ::GetModuleHandleW(nullptr);
}

void RegisterMainClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = TMain::ClassName;
    return ::RegisterClassExW(&windowClass);
  }();
  if (atom == 0)
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "RegisterClassExW");
}

} // namespace

TMain::TMain(std::unique_ptr<IMemorySource> memory, const std::string &programPath,
             std::unique_ptr<platform::TTaskbarList> taskbarList)
    : TaskbarList(taskbarList.get()),
      MemoryTaskBar(std::make_unique<TTaskbar>(std::move(taskbarList))), Memory(std::move(memory)),
      Actions(MakeActions()), ProgramPath(programPath) {
  RegisterMainClass(WindowProc);
  // The system picks the place; WM_CREATE sets the size for the monitor's DPI.
  const HWND window = ::CreateWindowExW(MainExStyle, ClassName, L"", MainStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, Numbers::ClientWidth, Numbers::ClientHeight,
                                        nullptr, nullptr, Instance(), this);
  if (window == nullptr)
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateWindowExW");
  // A failure here is reported and creation goes on: the window still shows.
  RunHandler(Window, [this] { FormCreate(); });
  // One reading before the window shows: its title and bar hold the load
  // from the first moment, and a screen reader announces real values.
  RunHandler(Window, [this] { RefTimerTimer(); });
}

std::array<TAction, 3> TMain::MakeActions() {
  return {
      {{IDA_OPTIONDLGSHOW, platform::Widen(Words::OptionsItem), false, false,
        &TMain::OptionDlgShowExecute},
       {IDA_TOPMOST, platform::Widen(Words::TopMostItem), true, false, &TMain::TopMostExecute},
       {IDA_SHOWABOUT, platform::Widen(Words::AboutItem), false, false, &TMain::ShowAboutExecute}}};
}

TMain::~TMain() {
  if (Window != nullptr)
    ::DestroyWindow(Window);
  if (BigIcon != nullptr)
    ::DestroyIcon(BigIcon);
  if (SmallIcon != nullptr)
    ::DestroyIcon(SmallIcon);
}

const TAction *TMain::Action(UINT id) const {
  for (const TAction &action : Actions) {
    if (action.Id == id)
      return &action;
  }
  return nullptr;
}

TAction *TMain::FindAction(UINT id) {
  return const_cast<TAction *>(static_cast<const TMain *>(this)->Action(id));
}

LRESULT CALLBACK TMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto *form = static_cast<TMain *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
    form->Window = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto *form = reinterpret_cast<TMain *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr)
    return ::DefWindowProcW(window, message, wParam, lParam);
  // Handlers catch what they raise; this catch is for the rest of the
  // procedure, since nothing may unwind through the system's frames.
  LRESULT result = 0;
  RunHandler(window, [&] { result = form->HandleMessage(message, wParam, lParam); });
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->Window = nullptr;
  }
  return result;
}

LRESULT TMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ButtonCreatedMessage && message != 0) {
    TaskbarButtonCreated();
    return 0;
  }
  switch (message) {
  case ShowTaskbarErrorMessage:
    ShowTaskbarError();
    return 0;
  case WM_CREATE: {
    const UINT dpi = WindowDpi(Window);
    ApplyDpi(dpi);
    RECT client{};
    ::GetClientRect(Window, &client);
    MemoryBar.Create(Window, client);
    TaskbarList->AttachWindow(Window);
    ButtonCreatedMessage = TaskbarList->ButtonCreatedMessage();
    if (ButtonCreatedMessage != 0)
      AllowMessageFrom(Window, ButtonCreatedMessage);
    // The timer counts from here; its first tick needs the message loop, so
    // it always follows FormCreate.
    ::SetTimer(Window, RefTimerId, Numbers::RefreshIntervalMs, nullptr);
    return 0;
  }
  case WM_SIZE:
    ::MoveWindow(MemoryBar.Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  case WM_DPICHANGED: {
    const auto *suggested = reinterpret_cast<const RECT *>(lParam);
    ::SetWindowPos(Window, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyDpi(HIWORD(wParam));
    return 0;
  }
  case WM_TIMER:
    if (wParam == RefTimerId) {
      RunHandler(Window, [this] { RefTimerTimer(); });
      return 0;
    }
    break;
  case WM_COMMAND:
    // Menu choices (notification code 0, no control) run their action.
    if (HIWORD(wParam) == 0 && lParam == 0) {
      if (TAction *action = FindAction(LOWORD(wParam))) {
        Execute(*action);
        return 0;
      }
    }
    break;
  case WM_CONTEXTMENU:
    RunHandler(Window, [this, lParam] { PopupRightMenu(lParam); });
    return 0;
  case WM_SYSCOMMAND:
    HandleSysCommand(wParam, lParam);
    return 0;
  case WM_DESTROY:
    ::KillTimer(Window, RefTimerId);
    return 0;
  default:
    break;
  }
  return ::DefWindowProcW(Window, message, wParam, lParam);
}

void TMain::FormCreate() {
  // The window menu's own copy; the entries stay for the window's whole life,
  // since stacking changes never create the window anew.
  const HMENU systemMenu = ::GetSystemMenu(Window, FALSE);
  ::InsertMenuW(systemMenu, 0, MF_BYPOSITION | MF_STRING, SystemAboutId,
                platform::Widen(Words::AboutItem).c_str());
  ::InsertMenuW(systemMenu, 1, MF_BYPOSITION | MF_SEPARATOR, SystemAboutId, nullptr);
  IniFilePath = platform::SettingsFileFor(ProgramPath);
  IniFile = std::make_unique<TIniFile>(IniFilePath);
  IMainView &view = *this;
  Commands = std::make_unique<TSettingsCommands>(*IniFile, GaugeState, view);
  LoadSettings();
}

void TMain::TaskbarButtonCreated() {
  // Any process on the desktop may send the announcement, as often as it
  // likes: while a failure waits to be shown or is on screen, there is
  // nothing more to tell.
  if (TaskbarError)
    return;
  try {
    TaskbarList->ButtonCreated();
  } catch (const std::exception &error) {
    // The sender waits for the answer: the box comes after it, from the
    // window's own queue.
    TaskbarError = std::string(error.what());
    if (!::PostMessageW(Window, ShowTaskbarErrorMessage, 0, 0))
      TaskbarError.reset(); // a full queue: the next announcement tells
  }
}

void TMain::ShowTaskbarError() {
  if (TaskbarError)
    ShowException(Window, std::runtime_error(*TaskbarError));
  // Closed: the next announcement tries again.
  TaskbarError.reset();
}

void TMain::RefTimerTimer() {
  Tick.Run(GaugeState, TTickTargets{*Memory, MemoryBar, *MemoryTaskBar, *this});
}

void TMain::OptionDlgShowExecute() {
  TOption dialog(Window, Commands->OptionValues());
  if (dialog.ShowModal() == mrOk)
    Commands->ApplyOptions(dialog.Values());
}

void TMain::TopMostExecute() {
  // The action has already flipped its check mark.
  Commands->TopMostExecute(FindAction(IDA_TOPMOST)->Checked);
}

void TMain::ShowAboutExecute() {
  TAbout dialog(Window);
  dialog.ShowModal();
}

void TMain::HandleSysCommand(WPARAM wParam, LPARAM lParam) {
  // The command value is 32 bits; exactly 0 is the about entry, from
  // whatever source.
  if (static_cast<std::uint32_t>(wParam) == SystemAboutId)
    Execute(*FindAction(IDA_SHOWABOUT));
  ::DefWindowProcW(Window, WM_SYSCOMMAND, wParam, lParam);
}

void TMain::LoadSettings() {
  Commands->LoadSettings();
}

void TMain::SetTopMostChecked(bool checked) {
  FindAction(IDA_TOPMOST)->Checked = checked; // does not execute the command
}

void TMain::SetStageDescribed(bool described) {
  MemoryBar.SetStageDescribed(described);
}

void TMain::Execute(TAction &action) {
  if (action.AutoCheck)
    action.Checked = !action.Checked;
  RunHandler(Window, [this, &action] { (this->*action.Execute)(); });
}

void TMain::ApplyStayOnTop(bool stayOnTop) {
  if (stayOnTop == FormStyleStayOnTop)
    return;
  FormStyleStayOnTop = stayOnTop;
  // Only the place in the z-order changes: no move, no resize, no activation.
  ::SetWindowPos(Window, stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TMain::PopupRightMenu(LPARAM screenPoint) {
  POINT point{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  const bool fromKeyboard = point.x == -1 && point.y == -1;
  if (fromKeyboard) {
    // From the keyboard: over the middle of the bar.
    RECT client{};
    ::GetClientRect(Window, &client);
    point = {(client.right - client.left) / 2, (client.bottom - client.top) / 2};
    ::ClientToScreen(Window, &point);
  }
  // Built afresh each time, so the items show the actions as they are now.
  const HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr)
    return;
  for (const UINT id : RightMenuItems) {
    if (id == 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const TAction &action = *Action(id);
    const UINT flags = static_cast<UINT>(MF_STRING) |
                       static_cast<UINT>(action.Checked ? MF_CHECKED : MF_UNCHECKED);
    ::AppendMenuW(menu, flags, action.Id, action.Caption.c_str());
  }
  // From the keyboard the first item is selected as the menu opens, so the
  // keys go on from there and a screen reader names it: the menu's own loop
  // takes this Down key first.
  if (fromKeyboard)
    ::PostMessageW(Window, WM_KEYDOWN, VK_DOWN, 0);
  // The choice arrives as WM_COMMAND once the menu has closed.
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0,
                   Window, nullptr);
  ::DestroyMenu(menu);
  // The menu never took the focus, so nothing tells a screen reader, still
  // on the vanished item, that it is back on the window: this does.
  if (::GetFocus() == Window)
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, Window, OBJID_CLIENT, CHILDID_SELF);
}

void TMain::SetCaption(std::string_view text) {
  // Compared as bytes first, so a steady load converts and sets nothing.
  if (text == ShownCaption)
    return;
  ShownCaption.assign(text);
  ::SetWindowTextW(Window, platform::Widen(text).c_str());
}

void TMain::ApplyDpi(UINT dpi) {
  const SIZE size =
      WindowSizeForClient(Numbers::ClientWidth, Numbers::ClientHeight, MainStyle, MainExStyle, dpi);
  ::SetWindowPos(Window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LoadIcons(dpi);
}

void TMain::LoadIcons(UINT dpi) {
  // The window's own icons in the sizes this monitor wants, from MAINICON;
  // the ones they replace are freed once the window no longer uses them.
  const auto load = [dpi](int metric) {
    const int size = SystemMetricForDpi(metric, dpi);
    return static_cast<HICON>(
        ::LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  };
  const HICON big = load(SM_CXICON);
  const HICON small = load(SM_CXSMICON);
  ::SendMessageW(Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  ::SendMessageW(Window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (BigIcon != nullptr)
    ::DestroyIcon(BigIcon);
  if (SmallIcon != nullptr)
    ::DestroyIcon(SmallIcon);
  BigIcon = big;
  SmallIcon = small;
}

} // namespace dq
