#pragma once
// The window's texts are UTF-8 like the core's; the Win32 API takes UTF-16.

#include <string>
#include <string_view>

#include "quarrow/win32/Utf16.h"

namespace quarrow::win32 {

// Every text the window builds is valid UTF-8; should one not be, it still shows, marked.
inline std::wstring wide(std::string_view utf8) { return widenUtf8(utf8).value_or(L"\uFFFD"); }

}  // namespace quarrow::win32
