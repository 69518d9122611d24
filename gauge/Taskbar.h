#pragma once

#include "gauge/Indicators.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dq {

// The desktop's side of the taskbar button's progress indicator. The taskbar
// component decides what to show; a backend only passes it on.
class ITaskbarBackend {
public:
  virtual ~ITaskbarBackend() = default;
  // Takes the progress as completed out of total. The desktop may show it at
  // once or together with the next SetProgressState; callers hand the state
  // after every value. Never throws.
  virtual void SetProgressValue(std::uint64_t completed, std::uint64_t total) = 0;
  // Shows state with the last value taken. Never throws; without a desktop
  // that listens, the call changes nothing else.
  virtual void SetProgressState(TTaskBarProgressState state) = 0;
  // announced runs on the user-interface thread each time the desktop's
  // taskbar or dock (re)appears; it should hand value and state again.
  virtual void SetAnnouncedHandler(std::function<void()> announced) = 0;
};

// The taskbar button's progress indicator. It holds state and value and hands
// them to the desktop through its backend: after each accepted change first
// the value out of ProgressMaxValue, then the state; and both again whenever
// the backend reports that the desktop's taskbar or dock has (re)appeared.
class TTaskbar final : public ITaskbarIndicator {
public:
  static constexpr std::int64_t ProgressMaxValue = 100;

  // backend may be null: the component then only holds its values.
  explicit TTaskbar(std::unique_ptr<ITaskbarBackend> backend);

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

  std::unique_ptr<ITaskbarBackend> Backend;
  TTaskBarProgressState State = TTaskBarProgressState::Normal;
  std::int64_t Value = 0;
};

} // namespace dq
