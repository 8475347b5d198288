/*
 * Orders Latin-1 and UTF-16 keys with an ICU collator for a locale named by the caller or taken
 * from the environment. The collator opens lazily on first need, after ICU's data is prepared.
 * Character places come from the build's table when the locale is known; otherwise they are worked
 * out once from the collator and kept for later calls.
 */
#include "quarrow/KeyCollator.h"

#include "CollationPlaces.h"
#include "IcuData.h"
#include "KnownPlaces.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quarrow {
namespace {

// Latin-1 maps one to one onto the first 256 code points.
std::u16string latin1ToUtf16(std::string_view latin1) {
    std::u16string text(latin1.size(), u'\0');
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(latin1[i]));
    }
    return text;
}

// Falls back to the root collation when ICU cannot open the named locale, and throws only if even
// the root fails to open.
UCollator* openCollator(const std::string& icuLocale) {
    prepareIcuData();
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

KeyCollator::KeyCollator(const std::string& icuLocale) : icuLocale_(icuLocale) {}

KeyCollator::~KeyCollator() = default;
KeyCollator::KeyCollator(KeyCollator&&) noexcept = default;
KeyCollator& KeyCollator::operator=(KeyCollator&&) noexcept = default;

std::string KeyCollator::localeFromEnvironment() {
    // The first variable that is set and non-empty wins, in POSIX's order of precedence; none at
    // all gives the root collation.
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return icuLocaleFromPosix(value);
        }
    }
    return "";
}

std::string KeyCollator::icuLocaleFromPosix(std::string_view posixLocale) {
    // Drops the codeset and modifier: "de_DE.UTF-8@euro" gives "de_DE".
    const std::string_view language = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") {
        return "";  // ICU would map these to en_US_POSIX, which orders by code point
    }
    return std::string(language);
}

UCollator* KeyCollator::collator() const {
    if (!collator_) {
        collator_.reset(openCollator(icuLocale_));
    }
    return collator_.get();
}

const CharacterPlaces& KeyCollator::characterPlaces() const {
    if (placesAtHand()) {
        return knownPlaces_ != nullptr ? *knownPlaces_ : *workedOutPlaces_;
    }
    // Reached only when neither the table nor an earlier call has places, so the collator is
    // opened and walked just once.
    workedOutPlaces_ = std::make_unique<const CharacterPlaces>(characterPlacesOf(collator()));
    return *workedOutPlaces_;
}

// The build worked out the places of every locale ICU names, so most runs find them here
// and sort without ICU wherever the places settle the order.
bool KeyCollator::placesAtHand() const {
    // The table lookup runs once; a nullptr result is remembered too, so an unknown locale is not
    // looked up again.
    if (!knownLookedUp_) {
        knownPlaces_ = knownPlacesOf(icuLocale_);
        knownLookedUp_ = true;
    }
    return knownPlaces_ != nullptr || workedOutPlaces_ != nullptr;
}

int KeyCollator::compare(std::string_view latin1A, std::string_view latin1B) const {
    // Each byte widens to its own code point, so byte 0xE9 becomes U+00E9.
    const std::u16string a = latin1ToUtf16(latin1A);
    const std::u16string b = latin1ToUtf16(latin1B);
    return compare(std::u16string_view(a), std::u16string_view(b));
}

int KeyCollator::compare(std::u16string_view a, std::u16string_view b) const {
    return ucol_strcoll(collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                        static_cast<int32_t>(b.size()));
}

}  // namespace quarrow
