#pragma once

#include <string>
#include <string_view>

namespace dq::platform {

// UTF-8, as the portable code keeps text, to the UTF-16 of the wide Windows
// calls. Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view text);

// UTF-16 from a wide Windows call back to UTF-8. An unpaired surrogate
// becomes U+FFFD.
std::string Narrow(std::wstring_view text);

} // namespace dq::platform
