/*
 * Converts text between UTF-8 and UTF-16 with the Win32 MultiByteToWideChar and
 * WideCharToMultiByte calls, each in two passes: the first pass only measures the output, and the
 * second fills a string of exactly that size. Empty input returns an empty result without calling
 * Windows. Input longer than INT_MAX units throws std::length_error, because the API lengths are
 * int. A widening failure returns nullopt, while a narrowing failure throws std::runtime_error.
 */
#include "quarrow/win32/Utf16.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace quarrow::win32 {
namespace {

int checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long to convert");
    }
    return static_cast<int>(size);
}

}  // namespace

std::optional<std::wstring> widenUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int length = checkedLength(utf8.size());
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail the call instead of being replaced, so bad
    // input returns nullopt.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (wide <= 0) {
        return std::nullopt;
    }
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, text.data(), wide) != wide) {
        return std::nullopt;
    }
    return text;
}

std::string narrowToUtf8(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int length = checkedLength(utf16.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        throw std::runtime_error("cannot convert text to UTF-8");
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), bytes, nullptr, nullptr) != bytes) {
        throw std::runtime_error("cannot convert text to UTF-8");
    }
    return text;
}

}  // namespace quarrow::win32
