#pragma once

#include "gauge/Indicators.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace dq {

// The memory bar: a common-controls progress bar, range 0..100, whose colour
// stage is the control state (normal green, error red, paused yellow). A
// screen reader is told its name (Words::MemoryBarName), its role, the position as
// a percentage, and, while the stages are described, the colour stage as the
// description (BarStageDescription).
class TProgressBar final : public IProgressBar {
public:
  // Makes the control as a child of parent covering bounds, at position 0 in
  // the normal state.
  void Create(HWND parent, const RECT &bounds);
  HWND Handle() const { return Window; }

  // Passed to the control on every call, as PBM_SETSTATE 1, 2 or 3; the
  // accessible description follows it.
  void SetState(TProgressBarState state) override;
  // Whether the accessible description names the colour stage; off, it is
  // empty. Off until set.
  void SetStageDescribed(bool described);
  // Passed to the control when it differs from the last one passed (the
  // control starts at 0), so a steady load sends it nothing.
  void SetPosition(std::int32_t position) override;

private:
  void ApplyDescription();

  HWND Window = nullptr;
  TProgressBarState CurrentState = TProgressBarState::pbsNormal;
  std::int32_t CurrentPosition = 0;
  bool StageDescribed = false;
};

} // namespace dq
