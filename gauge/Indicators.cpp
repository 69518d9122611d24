#include "gauge/Indicators.h"

namespace dq {

// Both rules test red before yellow, each as signed "at or above", so a yellow
// threshold at or above the red one never shows.

TProgressBarState BarStateFor(const TGaugeState &state) {
  if (!state.ColorChange) {
    return TProgressBarState::pbsNormal;
  }
  if (state.MemoryLoad >= state.RedValue) {
    return TProgressBarState::pbsError;
  }
  if (state.MemoryLoad >= state.YellowValue) {
    return TProgressBarState::pbsPaused;
  }
  return TProgressBarState::pbsNormal;
}

TTaskBarProgressState TaskBarStateFor(const TGaugeState &state) {
  if (!state.TaskBarSync) {
    return TTaskBarProgressState::None;
  }
  switch (BarStateFor(state)) {
  case TProgressBarState::pbsError:
    return TTaskBarProgressState::Error;
  case TProgressBarState::pbsPaused:
    return TTaskBarProgressState::Paused;
  case TProgressBarState::pbsNormal:
    break;
  }
  return TTaskBarProgressState::Normal;
}

} // namespace dq
