#include "quarrow/KeyCollator.h"

#include <unicode/ucol.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace quarrow {
namespace {

// Listing keys are at most 30 + 1 + 30 bytes; anything longer takes the slow path.
constexpr std::size_t kShortKey = 128;

// Latin-1 maps one to one onto the first 256 code points.
std::u16string latin1ToUtf16(std::string_view latin1) {
    std::u16string text(latin1.size(), u'\0');
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(latin1[i]));
    }
    return text;
}

UCollator* openCollator(const std::string& icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(icuLocale.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || collator == nullptr) {
        throw std::runtime_error(std::string("cannot open the ICU collator: ") + u_errorName(status));
    }
    // Secondary strength: case is ignored, accents and punctuation count.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

}  // namespace

void KeyCollator::Closer::operator()(UCollator* collator) const { ucol_close(collator); }

KeyCollator::KeyCollator() : KeyCollator(localeFromEnvironment()) {}

KeyCollator::KeyCollator(const std::string& icuLocale) : collator_(openCollator(icuLocale)) {}

KeyCollator::~KeyCollator() = default;
KeyCollator::KeyCollator(KeyCollator&&) noexcept = default;
KeyCollator& KeyCollator::operator=(KeyCollator&&) noexcept = default;

std::string KeyCollator::localeFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return icuLocaleFromPosix(value);
        }
    }
    return "";
}

std::string KeyCollator::icuLocaleFromPosix(std::string_view posixLocale) {
    const std::string_view language = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") {
        return "";  // ICU would map these to en_US_POSIX, which orders by code point
    }
    return std::string(language);
}

std::string KeyCollator::sortKey(std::string_view latin1Key) const {
    std::array<char16_t, kShortKey> shortText{};
    std::u16string longText;
    const UChar* text = shortText.data();
    if (latin1Key.size() <= shortText.size()) {
        for (std::size_t i = 0; i < latin1Key.size(); ++i) {
            shortText[i] = static_cast<char16_t>(static_cast<unsigned char>(latin1Key[i]));
        }
    } else {
        longText = latin1ToUtf16(latin1Key);
        text = longText.data();
    }
    const auto length = static_cast<int32_t>(latin1Key.size());

    std::string key(kShortKey * 2, '\0');
    auto* out = reinterpret_cast<uint8_t*>(key.data());
    int32_t needed = ucol_getSortKey(collator_.get(), text, length, out, static_cast<int32_t>(key.size()));
    if (needed > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(needed));
        out = reinterpret_cast<uint8_t*>(key.data());
        needed = ucol_getSortKey(collator_.get(), text, length, out, needed);
    }
    // The length counts the terminating zero, which plain byte order does not need.
    key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);
    return key;
}

int KeyCollator::compare(std::string_view latin1A, std::string_view latin1B) const {
    const std::u16string a = latin1ToUtf16(latin1A);
    const std::u16string b = latin1ToUtf16(latin1B);
    return compare(std::u16string_view(a), std::u16string_view(b));
}

int KeyCollator::compare(std::u16string_view a, std::u16string_view b) const {
    return ucol_strcoll(collator_.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                        static_cast<int32_t>(b.size()));
}

}  // namespace quarrow
