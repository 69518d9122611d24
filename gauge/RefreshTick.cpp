/*
 * Turns one memory reading into bar, taskbar and caption updates; scaling divides the amounts in
 * place, so each run must begin with a fresh reading.
 */
#include "gauge/RefreshTick.h"

namespace dq {

void TRefreshTick::Run(TGaugeState &state, const TTickTargets &targets) {
  ReadMemory(state, targets.Memory);
  ScaleMemory(state);
  LabelUnit(state);
  targets.Bar.SetState(BarStateFor(state));
  targets.TaskBar.SetProgressState(TaskBarStateFor(state));
  targets.Bar.SetPosition(state.MemoryLoad);
  targets.TaskBar.SetProgressValue(static_cast<std::int64_t>(state.MemoryLoad));
  targets.Caption.SetCaption(CaptionText(state, Buffer));
}

} // namespace dq
