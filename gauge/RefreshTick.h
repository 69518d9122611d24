#pragma once

#include "gauge/GaugeState.h"
#include "gauge/Indicators.h"

namespace dq {

// What one tick drives. The main window supplies these; tests record them.
struct TTickTargets {
  IMemorySource &Memory;
  IProgressBar &Bar;
  ITaskbarIndicator &TaskBar;
  ICaptionTarget &Caption;
};

// One refresh tick, always all nine steps in this order: reading, scaling,
// labelling, bar state, taskbar state, bar position, taskbar value, caption
// text, window caption. Holds no data of its own beyond state.
class TRefreshTick {
public:
  void Run(TGaugeState &state, const TTickTargets &targets);

private:
  TCaptionBuffer Buffer{}; // reused every tick so the caption never allocates
};

} // namespace dq
