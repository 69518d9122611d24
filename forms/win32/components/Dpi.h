#pragma once

#include <windows.h>

namespace dq {

// The DPI of the monitor that shows window (per-monitor aware), or the
// system's DPI where the system cannot tell per window (before Windows 10).
UINT WindowDpi(HWND window);

// A system metric (an icon size, say) at dpi.
int SystemMetricForDpi(int index, UINT dpi);

// The outer size of a window with style and exStyle whose client area is
// clientWidth x clientHeight design pixels, scaled to dpi.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// Lets message through to window from a process of higher integrity (the
// shell, when this program runs elevated). Does nothing where the system
// has no such filter.
void AllowMessageFrom(HWND window, UINT message);

} // namespace dq
