#pragma once

#include "gauge/Indicators.h"
#include "platform/TaskbarBackend.h"

#include <cstdint>
#include <memory>

namespace dq {

// The taskbar button's progress indicator. It holds state and value and hands
// them to the desktop through its backend: after each accepted change first
// the value out of ProgressMaxValue, then the state; and both again whenever
// the backend reports that the desktop's taskbar or dock has (re)appeared.
class TTaskbar final : public ITaskbarIndicator {
public:
  static constexpr std::int64_t ProgressMaxValue = 100;

  // backend may be null: the component then only holds its values.
  explicit TTaskbar(std::unique_ptr<platform::ITaskbarBackend> backend);

  TTaskbar(const TTaskbar &) = delete;
  TTaskbar &operator=(const TTaskbar &) = delete;

  // Normal until first changed.
  TTaskBarProgressState ProgressState() const { return State; }
  // 0 until first changed; always within 0..ProgressMaxValue.
  std::int64_t ProgressValue() const { return Value; }

  // A state equal to the one held is ignored; otherwise held and handed over.
  void SetProgressState(TTaskBarProgressState state) override;
  // Clamped to 0..ProgressMaxValue; a value equal to the one held is ignored.
  void SetProgressValue(std::int64_t value) override;

private:
  void HandOver();

  std::unique_ptr<platform::ITaskbarBackend> Backend;
  TTaskBarProgressState State = TTaskBarProgressState::Normal;
  std::int64_t Value = 0;
};

} // namespace dq
