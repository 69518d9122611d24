#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace dq {

// The units the amounts are shown in, in the order of the unit index (the
// MemoryUnit key): each a factor of 1024 above the one before. The caption
// and the options dialog's unit list show these labels.
inline constexpr std::string_view UnitLabels[] = {"Byte", "KB", "MB", "GB"};
inline constexpr std::int32_t UnitCount = static_cast<std::int32_t>(std::size(UnitLabels));

} // namespace dq
