#pragma once
// UTF-8 to and from the Win32 API's wchar_t strings, which are UTF-16 there.

#include <string>
#include <string_view>

#include "quarrow/ui/Utf16.h"

namespace quarrow::ui {

inline std::wstring toWide(std::string_view text) {
    const std::u16string wide = utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string fromWide(std::wstring_view text) {
    return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace quarrow::ui
