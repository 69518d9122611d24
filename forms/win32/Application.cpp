/*
 * Prepares the calling thread for COM and the common controls, and shows errors in message boxes
 * captioned from the program's path.
 */
#include "forms/win32/Application.h"

#include "platform/ProgramFile.h"
#include "platform/windows/WideText.h"
#include "settings/ApplicationTitle.h"
#include "settings/ErrorText.h"
#include "settings/ProgramWords.h"

#include <commctrl.h>
#include <objbase.h>
#include <string_view>

namespace dq {

namespace {

// The box runs its own message loop, so the owner's timer ticks and other messages are still
// handled while it is open.
void ShowErrorBox(HWND owner, std::string_view message) {
  const std::wstring text = platform::Widen(ErrorMessageText(message));
  ::MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

} // namespace

void InitializeApplication() {
  // S_FALSE (already initialised) is as good as S_OK; a failure leaves the
  // taskbar list unavailable, which its own initialisation then reports.
  static_cast<void>(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // A dialog whose template names an unregistered control class fails to open.
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_PROGRESS_CLASS | ICC_LINK_CLASS | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&controls);
}

const std::wstring &ApplicationTitle() {
  // Built on the first call and then kept, so the returned reference stays valid for later
  // callers.
  static const std::wstring title = platform::Widen(
      ApplicationTitleFor(platform::RunningProgramPath(), platform::FolderSeparators()));
  return title;
}

void ShowException(HWND owner, const std::exception &error) {
  ShowErrorBox(owner, error.what());
}

void ShowUnknownException(HWND owner) {
  ShowErrorBox(owner, Words::UnknownError);
}

} // namespace dq
