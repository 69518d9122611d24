#pragma once

#include "gauge/Indicators.h"

#include <string_view>

namespace dq {

// What a screen reader hears of the memory bar's colour while the bar is
// coloured by the load: its colour by name, yellow and red in the options
// dialog's words. UTF-8; both front ends tell the same words.
inline constexpr std::string_view BarStageDescription(TProgressBarState state) {
  switch (state) {
  case TProgressBarState::pbsError:
    return "バーの色: 赤";
  case TProgressBarState::pbsPaused:
    return "バーの色: 黄";
  case TProgressBarState::pbsNormal:
    break;
  }
  return "バーの色: 緑";
}

} // namespace dq
