#pragma once

#include <functional>
#include <string>
#include <windows.h>

namespace dq {

// What a screen reader is told about one control where the system's own
// account of it (its standard accessible object) falls short. Each member
// left empty leaves that part to the system.
struct TAccessibleInfo {
  std::wstring Name{};
  LONG Role = 0;       // a ROLE_SYSTEM_ value
  LONG AddedState = 0; // STATE_SYSTEM_ bits told on top of the system's
  // Read each time a screen reader asks, so it follows the control.
  std::function<std::wstring()> Value{};
  std::wstring Description{};
  std::wstring DefaultAction{}; // the words for what DoDefaultAction does
  // Runs on the user-interface thread and must return at once: a screen
  // reader in another process waits for it.
  std::function<void()> DoDefaultAction{};
};

// From now until control is destroyed, the control answers a screen
// reader's request for its accessible object (WM_GETOBJECT) with the
// system's standard object for it, corrected by info. Where the system's
// accessibility library cannot be loaded the control stays as it was.
void AnnotateAccessible(HWND control, TAccessibleInfo info);

// Replaces the description of a control annotated above; when it differs
// from the one told so far, screen readers listening are told it changed.
void SetAccessibleDescription(HWND control, const std::wstring &description);

} // namespace dq
