#pragma once

// The program's own words and numbers, each defined once for both front ends:
// what the windows show and say, their ranges and sizes. Text is UTF-8; the
// front ends convert it for their toolkit. The dialogs' labels and captions
// stand in their layouts (.ui, .rc), which are the front ends' stored data.

#include <cstdint>
#include <string_view>

namespace dq {

namespace Words {
// The popup menu's items, top to bottom with a separator before the last,
// and the window menu's entry (Windows), which is the about item's caption.
inline constexpr std::string_view OptionsItem = "オプション(&O)";
inline constexpr std::string_view TopMostItem = "最前面に表示(&T)";
inline constexpr std::string_view AboutItem = "バージョン情報(&A)..";

// What a screen reader calls the memory bar.
inline constexpr std::string_view MemoryBarName = "メモリ使用率";

// The options dialog's warning when red does not lie above yellow.
inline constexpr std::string_view ThresholdOrderWarning =
    "バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。";

// The about box's link.
inline constexpr std::string_view AccessLinkText = "作者のサイトにアクセス";

// The error display's message for a failure that carries no message of its own.
inline constexpr std::string_view UnknownError = "不明なエラーが発生しました";
} // namespace Words

namespace Numbers {
// The main window's client area at 96 pixels per inch, scaled to the monitor.
inline constexpr int ClientWidth = 424;
inline constexpr int ClientHeight = 21;
// How often the gauge takes a reading.
inline constexpr int RefreshIntervalMs = 100;
// The options dialog's threshold fields.
inline constexpr std::int32_t YellowMin = 1;
inline constexpr std::int32_t YellowMax = 100;
inline constexpr std::int32_t RedMin = 2;
inline constexpr std::int32_t RedMax = 100;
} // namespace Numbers

} // namespace dq
