// The least Win32 program that does the gauge's visible job, as a yardstick
// for the Windows program's own cost: a window of 424x21 client pixels with a
// progress bar filling it, a 100 ms timer that reads GlobalMemoryStatusEx, and
// the load with the amounts in MB in the title, set only when it changes. No
// settings, no menus, no icon, no taskbar progress, no COM.
//
// With --state it also passes the bar's state (PBM_SETSTATE, PBST_NORMAL) to
// the control at every tick, before its position, as the Windows program does;
// nothing else differs, so what that message costs is measured on its own.
//
// Built by the Windows build as LeastWin32.exe; bench/compare.sh runs it, plain
// and with --state, beside Dravenquill.exe under Wine (--wine).
// The control header needs the base header first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

namespace {

constexpr UINT_PTR TimerId = 1;
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

HWND Bar = nullptr;
bool PassState = false; // --state
wchar_t Shown[64] = {};

// Appends value in decimal; ASCII digits are the same in UTF-16.
wchar_t *Append(wchar_t *out, unsigned long long value) {
  wchar_t digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
}

wchar_t *Append(wchar_t *out, const wchar_t *text) {
  while (*text != L'\0') {
    *out++ = *text++;
  }
  return out;
}

void Tick(HWND window) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  ::GlobalMemoryStatusEx(&status);
  if (PassState) {
    ::SendMessageW(Bar, PBM_SETSTATE, PBST_NORMAL, 0);
  }
  ::SendMessageW(Bar, PBM_SETPOS, status.dwMemoryLoad, 0);
  wchar_t title[64];
  wchar_t *out = Append(title, status.dwMemoryLoad);
  out = Append(out, L"%(");
  out = Append(out, status.ullAvailPhys / (1024 * 1024));
  out = Append(out, L"MB/");
  out = Append(out, status.ullTotalPhys / (1024 * 1024));
  out = Append(out, L"MB)");
  *out = L'\0';
  if (::lstrcmpW(title, Shown) != 0) {
    ::lstrcpyW(Shown, title);
    ::SetWindowTextW(window, title);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: {
    RECT client{};
    ::GetClientRect(window, &client);
    Bar = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                            client.bottom, window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetTimer(window, TimerId, 100, nullptr);
    return 0;
  }
  case WM_TIMER:
    Tick(window);
    return 0;
  case WM_DESTROY:
    ::KillTimer(window, TimerId);
    ::PostQuitMessage(0);
    return 0;
  default:
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int showCommand) {
  PassState = ::lstrcmpW(arguments, L"--state") == 0;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"LeastWin32";
  ::RegisterClassExW(&windowClass);

  RECT bounds{0, 0, 424, 21};
  ::AdjustWindowRectEx(&bounds, Style, FALSE, 0);
  const HWND window = ::CreateWindowExW(
      0, windowClass.lpszClassName, L"", Style, CW_USEDEFAULT, CW_USEDEFAULT,
      bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);
  ::ShowWindow(window, showCommand);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
