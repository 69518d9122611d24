/*
 * Answers DPI questions and opens the message filter through user32 functions found at run time.
 * Each public function keeps its looked-up pointer in a static, so the search happens once, on
 * first use. Where a pointer is null, the sizing functions fall back on system-wide calls, with
 * SystemDpi as the common base.
 */
#include "forms/win32/components/Dpi.h"

#include "platform/windows/LibrarySearch.h"

namespace dq {

// The per-monitor calls arrived with Windows 10 and the message filter with
// Windows 7; they are looked up at run time so the program still starts on
// the older systems its manifest names.
namespace {

template <typename TFunction> TFunction User32Function(const char *name) {
  return platform::SystemFunction<TFunction>("user32.dll", name);
}

using TGetDpiForWindow = UINT(WINAPI *)(HWND);
using TGetSystemMetricsForDpi = int(WINAPI *)(int, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);
using TChangeWindowMessageFilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);

constexpr DWORD MessageFilterAllow = 1; // MSGFLT_ALLOW
// The layouts' design resolution.
constexpr UINT DesignDpi = 96;

UINT SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr)
    ::ReleaseDC(nullptr, screen);
  // A positive result is guaranteed here, which SystemMetricForDpi relies on when it divides by
  // it.
  return dpi > 0 ? static_cast<UINT>(dpi) : DesignDpi;
}

} // namespace

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    // GetDpiForWindow returns 0 for an invalid window; the system's DPI then stands in.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0)
      return dpi;
  }
  return SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
  static const auto getSystemMetricsForDpi =
      User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
  if (getSystemMetricsForDpi != nullptr)
    return getSystemMetricsForDpi(index, dpi);
  // GetSystemMetrics answers for the system's DPI, so the value is scaled from there: 32 at a
  // system DPI of 96 becomes 48 for 144. MulDiv rounds to nearest and keeps the product in 64
  // bits.
  return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustWindowRectExForDpi =
      User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  const int scale = static_cast<int>(dpi);
  // The client area is scaled before the frame is added, because the frame follows its own
  // metrics: 400 design pixels at 144 DPI become 600, plus borders.
  RECT bounds{0, 0, ::MulDiv(clientWidth, scale, DesignDpi),
              ::MulDiv(clientHeight, scale, DesignDpi)};
  if (adjustWindowRectExForDpi != nullptr)
    adjustWindowRectExForDpi(&bounds, style, FALSE, exStyle, dpi);
  else
    ::AdjustWindowRectEx(&bounds, style, FALSE, exStyle);
  // The adjustment moves left and top below zero, so the size is the difference of the edges, not
  // right and bottom alone.
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void AllowMessageFrom(HWND window, UINT message) {
  static const auto changeWindowMessageFilterEx =
      User32Function<TChangeWindowMessageFilterEx>("ChangeWindowMessageFilterEx");
  if (changeWindowMessageFilterEx != nullptr)
    changeWindowMessageFilterEx(window, message, MessageFilterAllow, nullptr);
}

} // namespace dq
