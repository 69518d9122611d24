#pragma once

namespace dq {

// Results of a modal dialog, as QDialog::exec() returns them.
inline constexpr int mrNone = 0; // stay open
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2; // Cancel, Escape or the close box

} // namespace dq
