#pragma once

#include "gauge/MemoryStatus.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dq {

// The title until the first reading succeeds ("the memory status cannot be
// read"): a reading of zeros would show as a load of 0%.
inline constexpr std::string_view NoReadingCaption = "メモリの状態を読み取れません";

// Everything the refresh tick reads and writes. A new state is all zero,
// false or empty (the load 0 included); window creation then loads the
// settings.
struct TGaugeState {
  TMemoryStatus MemoryInfo{};    // the last good reading; a failed one leaves it
  bool ReadingTaken = false;     // a reading has succeeded since window creation
  std::uint64_t AvailMemory = 0; // scaled to the display unit between ticks
  std::uint64_t TotalMemory = 0; // scaled to the display unit between ticks
  std::int32_t MemoryLoad = 0;
  std::string UnitStr;        // empty until a tick with a unit index of 0..3
  std::int32_t UnitIndex = 0; // 0 bytes, 1 KB, 2 MB, 3 GB; others kept as they are
  std::int32_t YellowValue = 0;
  std::int32_t RedValue = 0;
  bool ColorChange = false;
  bool TaskBarSync = false;
};

// Reading: one reading into MemoryInfo, then load and byte counts copied out.
// A failed reading leaves MemoryInfo as it was, so the last good one stands.
void ReadMemory(TGaugeState &state, IMemorySource &source);

// Scaling: divides both amounts by 1024 UnitIndex times (none when it is 0 or
// negative). Bounded work for any index: from seven divisions on both are 0.
void ScaleMemory(TGaugeState &state);

// Labelling: "Byte", "KB", "MB" or "GB" for indexes 0..3; any other index
// leaves UnitStr as it was.
void LabelUnit(TGaugeState &state);

// Room for the longest caption the template can produce.
using TCaptionBuffer = std::array<char, 128>;

// Caption text: "%d%%(%d%s/%d%s)" with the load, the available amount, the
// label, the total amount and the label; NoReadingCaption until a reading has
// succeeded. The result points into buffer and is
// valid until buffer is reused. Never allocates.
std::string_view CaptionText(const TGaugeState &state, TCaptionBuffer &buffer);

// Convenience form for callers that want an owning string.
std::string CaptionText(const TGaugeState &state);

} // namespace dq
