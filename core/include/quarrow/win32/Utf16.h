#pragma once
// Conversions between UTF-8, the core's text for paths, and UTF-16, Windows' own.

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::win32 {

// The UTF-16 form of UTF-8 text; nothing when the bytes are not valid UTF-8.
std::optional<std::wstring> widenUtf8(std::string_view utf8);
// The UTF-8 form of UTF-16 text. A lone surrogate, which no UTF-8 can carry, becomes U+FFFD.
std::string narrowToUtf8(std::wstring_view utf16);

}  // namespace quarrow::win32
