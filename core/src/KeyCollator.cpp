#include "quarrow/KeyCollator.h"

#include "IcuData.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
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

// Sorts the 256 characters by primary weight; those equal to the empty string are ignorable.
std::array<std::uint8_t, 256> primaryPlacesOf(UCollator* collator) {
    const UCollationStrength strength = ucol_getStrength(collator);
    ucol_setStrength(collator, UCOL_PRIMARY);
    const auto comparePrimary = [collator](char16_t a, char16_t b) {
        return ucol_strcoll(collator, &a, 1, &b, 1);
    };
    std::array<char16_t, 256> characters{};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        characters[i] = static_cast<char16_t>(i);
    }
    std::stable_sort(characters.begin(), characters.end(),
                     [&comparePrimary](char16_t a, char16_t b) { return comparePrimary(a, b) == UCOL_LESS; });
    std::array<std::uint8_t, 256> places{};
    std::uint8_t place = 0;
    const char16_t* previous = nullptr;
    for (const char16_t& character : characters) {
        const char16_t empty = 0;
        if (ucol_strcoll(collator, &character, 1, &empty, 0) == UCOL_EQUAL) {
            continue;  // ignorable: place 0
        }
        if ((previous == nullptr || comparePrimary(*previous, character) != UCOL_EQUAL) && place < 255) {
            ++place;
        }
        places[character] = place;
        previous = &character;
    }
    ucol_setStrength(collator, strength);
    return places;
}

// Printable ASCII minus every character that the locale's tailoring mentions, alone or in a
// contraction; nothing when digits compare as numbers.
std::array<bool, 256> placesDecideOf(UCollator* collator) {
    std::array<bool, 256> decide{};
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF || U_FAILURE(status)) {
        return decide;
    }
    std::fill(decide.begin() + ' ', decide.begin() + '~' + 1, true);
    const std::unique_ptr<USet, decltype(&uset_close)> tailored(ucol_getTailoredSet(collator, &status), &uset_close);
    if (U_FAILURE(status) || !tailored) {
        return {};
    }
    for (int32_t item = 0; item < uset_getItemCount(tailored.get()); ++item) {
        UChar32 first = 0;
        UChar32 last = 0;
        std::array<UChar, 64> text{};
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(tailored.get(), item, &first, &last, text.data(),
                                            static_cast<int32_t>(text.size()), &itemStatus);
        if (U_FAILURE(itemStatus)) {
            return {};
        }
        if (length == 0) {
            for (UChar32 c = first; c <= last && c < 256; ++c) {
                decide[static_cast<std::size_t>(c)] = false;
            }
        } else {
            for (int32_t i = 0; i < length; ++i) {
                if (text[static_cast<std::size_t>(i)] < 256) {
                    decide[text[static_cast<std::size_t>(i)]] = false;
                }
            }
        }
    }
    return decide;
}

}  // namespace

void KeyCollator::Closer::operator()(UCollator* collator) const { ucol_close(collator); }

KeyCollator::KeyCollator() : KeyCollator(localeFromEnvironment()) {}

KeyCollator::KeyCollator(const std::string& icuLocale) : icuLocale_(icuLocale) {}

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

UCollator* KeyCollator::collator() const {
    if (!collator_) {
        collator_.reset(openCollator(icuLocale_));
    }
    return collator_.get();
}

void KeyCollator::preparePlaces() const {
    if (!placesReady_) {
        primaryPlaces_ = primaryPlacesOf(collator());
        placesDecide_ = placesDecideOf(collator());
        placesReady_ = true;
    }
}

const std::array<std::uint8_t, 256>& KeyCollator::primaryPlaces() const {
    preparePlaces();
    return primaryPlaces_;
}

const std::array<bool, 256>& KeyCollator::placesDecide() const {
    preparePlaces();
    return placesDecide_;
}

int KeyCollator::compare(std::string_view latin1A, std::string_view latin1B) const {
    const std::u16string a = latin1ToUtf16(latin1A);
    const std::u16string b = latin1ToUtf16(latin1B);
    return compare(std::u16string_view(a), std::u16string_view(b));
}

int KeyCollator::compare(std::u16string_view a, std::u16string_view b) const {
    return ucol_strcoll(collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                        static_cast<int32_t>(b.size()));
}

}  // namespace quarrow
