#pragma once
// UTF-8 and UTF-16 text, for windows whose toolkit speaks UTF-16.

#include <string>
#include <string_view>

namespace quarrow::ui {

// Invalid input becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace quarrow::ui
