#include "gauge/GaugeState.h"

#include "gauge/MemoryUnits.h"

#include <charconv>
#include <cstring>

namespace dq {

namespace {

// Past this many divisions any 64-bit amount is already 0.
constexpr std::int32_t DivisionsToZero = 7;

char *AppendNumber(char *out, char *end, std::int64_t value) {
  return std::to_chars(out, end, value).ptr;
}

char *AppendText(char *out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

} // namespace

void ReadMemory(TGaugeState &state, IMemorySource &source) {
  if (source.Read(state.MemoryInfo)) {
    state.ReadingTaken = true;
  }
  state.MemoryLoad = static_cast<std::int32_t>(state.MemoryInfo.dwMemoryLoad);
  state.AvailMemory = state.MemoryInfo.ullAvailPhys;
  state.TotalMemory = state.MemoryInfo.ullTotalPhys;
}

void ScaleMemory(TGaugeState &state) {
  if (state.UnitIndex >= DivisionsToZero) {
    state.AvailMemory = 0;
    state.TotalMemory = 0;
    return;
  }
  for (std::int32_t i = 0; i < state.UnitIndex; ++i) {
    state.AvailMemory /= 1024;
    state.TotalMemory /= 1024;
  }
}

void LabelUnit(TGaugeState &state) {
  if (state.UnitIndex >= 0 && state.UnitIndex < 4) {
    state.UnitStr = UnitLabels[state.UnitIndex];
  }
}

std::string_view CaptionText(const TGaugeState &state, TCaptionBuffer &buffer) {
  if (!state.ReadingTaken) {
    return NoReadingCaption;
  }
  // The label is one of the four unit names or empty; anything longer would
  // not fit, so it is cut rather than overrun the buffer.
  const std::string_view label = std::string_view(state.UnitStr).substr(0, 16);
  char *const begin = buffer.data();
  char *const end = begin + buffer.size();
  char *out = AppendNumber(begin, end, state.MemoryLoad);
  out = AppendText(out, "%(");
  // The amounts are shown as signed 64-bit numbers, as the template's %d does.
  out = AppendNumber(out, end, static_cast<std::int64_t>(state.AvailMemory));
  out = AppendText(out, label);
  *out++ = '/';
  out = AppendNumber(out, end, static_cast<std::int64_t>(state.TotalMemory));
  out = AppendText(out, label);
  *out++ = ')';
  return {begin, static_cast<std::size_t>(out - begin)};
}

std::string CaptionText(const TGaugeState &state) {
  TCaptionBuffer buffer;
  return std::string(CaptionText(state, buffer));
}

} // namespace dq
