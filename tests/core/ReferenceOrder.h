#pragma once
// The platform's own collation, asked directly, for tests that hold the reader's order
// against it: ICU at secondary strength on POSIX systems, CompareStringEx ignoring case on
// Windows. An empty locale name is the root (ICU) or the invariant locale (Windows).

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#else
#include "IcuReference.h"
#endif

namespace quarrow::testing {

#ifdef _WIN32
class ReferenceOrder {
public:
    explicit ReferenceOrder(const char* locale) : locale_(widen(locale)) {}

    // <0, 0 or >0 as a sorts before, equal to or after b.
    int compare(const std::string& a, const std::string& b) const {
        const std::wstring wideA = widen(a);
        const std::wstring wideB = widen(b);
        // An empty string still needs a pointer.
        const wchar_t empty = L'\0';
        const int result = CompareStringEx(locale_.c_str(), NORM_IGNORECASE, wideA.empty() ? &empty : wideA.data(),
                                           static_cast<int>(wideA.size()), wideB.empty() ? &empty : wideB.data(),
                                           static_cast<int>(wideB.size()), nullptr, nullptr, 0);
        if (result == 0) {
            throw std::runtime_error("CompareStringEx failed");
        }
        return result - CSTR_EQUAL;
    }

private:
    // Each Latin-1 byte stands for the code point of its value.
    static std::wstring widen(const std::string& latin1) {
        std::wstring wide;
        for (const char c : latin1) {
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
        return wide;
    }

    std::wstring locale_;
};
#else
using ReferenceOrder = IcuReference;
#endif

}  // namespace quarrow::testing
