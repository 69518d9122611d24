#pragma once

#include "gauge/GaugeState.h"

#include <cstdint>
#include <string_view>

namespace dq {

// Colour stages of the bar: ordinary (green), red, yellow.
enum class TProgressBarState { pbsNormal, pbsError, pbsPaused };

// States of the taskbar button's progress indicator.
enum class TTaskBarProgressState { None, Normal, Error, Paused };

// The bar's colour for the gauge's load, thresholds and colour switch.
TProgressBarState BarStateFor(const TGaugeState &state);

// The taskbar indicator's state for the load, thresholds and both switches.
TTaskBarProgressState TaskBarStateFor(const TGaugeState &state);

// The memory bar as the tick sees it.
class IProgressBar {
public:
  virtual ~IProgressBar() = default;
  // Called on every tick; the bar shows the state in its colour.
  virtual void SetState(TProgressBarState state) = 0;
  // Called on every tick with the load, 0..100.
  virtual void SetPosition(std::int32_t position) = 0;
};

// The taskbar button's progress indicator as the tick sees it.
class ITaskbarIndicator {
public:
  virtual ~ITaskbarIndicator() = default;
  // Called on every tick; an unchanged state must cost nothing.
  virtual void SetProgressState(TTaskBarProgressState state) = 0;
  // Called on every tick with the load; an unchanged value must cost nothing.
  virtual void SetProgressValue(std::int64_t value) = 0;
};

// The main window's title as the tick sees it.
class ICaptionTarget {
public:
  virtual ~ICaptionTarget() = default;
  // Called on every tick; text equal to the current title must not be set again.
  virtual void SetCaption(std::string_view text) = 0;
};

} // namespace dq
