// Key order through the platform's own comparison: CompareStringEx, ignoring case.

#include "quarrow/KeyCollator.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace quarrow {
namespace {

// Latin-1 maps one to one onto the first 256 code points.
std::wstring latin1ToUtf16(std::string_view latin1) {
    std::wstring text(latin1.size(), L'\0');
    std::transform(latin1.begin(), latin1.end(), text.begin(),
                   [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
    return text;
}

std::wstring_view asWide(std::u16string_view text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

// An empty view may have no data at all, which CompareStringEx refuses.
const wchar_t* dataOf(std::wstring_view text) { return text.empty() ? L"" : text.data(); }

int compareStrings(const wchar_t* locale, DWORD flags, std::wstring_view a, std::wstring_view b) {
    const int result = CompareStringEx(locale, flags, dataOf(a), static_cast<int>(a.size()), dataOf(b),
                                       static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result == 0) {
        throw std::runtime_error("CompareStringEx failed with error " + std::to_string(GetLastError()));
    }
    return result - CSTR_EQUAL;
}

// Case and accents aside: as near as CompareStringEx comes to a primary comparison.
constexpr DWORD kPrimaryFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE;

// Sorts the 256 characters by their primary order; those equal to the empty string are
// ignorable (the word sort ignores '-' and '\'', for one).
std::array<std::uint8_t, 256> primaryPlacesOf(const wchar_t* locale) {
    std::array<wchar_t, 256> characters{};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        characters[i] = static_cast<wchar_t>(i);
    }
    const auto comparePrimary = [locale](wchar_t a, wchar_t b) {
        return compareStrings(locale, kPrimaryFlags, {&a, 1}, {&b, 1});
    };
    std::stable_sort(characters.begin(), characters.end(),
                     [&comparePrimary](wchar_t a, wchar_t b) { return comparePrimary(a, b) < 0; });
    std::array<std::uint8_t, 256> places{};
    std::uint8_t place = 0;
    const wchar_t* previous = nullptr;
    for (const wchar_t& character : characters) {
        if (compareStrings(locale, kPrimaryFlags, {&character, 1}, {}) == 0) {
            continue;  // ignorable: place 0
        }
        if ((previous == nullptr || comparePrimary(*previous, character) != 0) && place < 255) {
            ++place;
        }
        places[static_cast<std::size_t>(character)] = place;
        previous = &character;
    }
    return places;
}

}  // namespace

KeyCollator::KeyCollator() : userDefault_(true) {}

// An unknown name falls back to the invariant locale, as ICU falls back to its root.
KeyCollator::KeyCollator(const std::string& localeName) {
    const std::wstring name(localeName.begin(), localeName.end());
    if (!name.empty() && IsValidLocaleName(name.c_str())) {
        localeName_ = name;
    }
    // The places only give the sort a quick first order: no character's place is trusted to
    // settle it (the traits stay empty), since Windows' word sort ignores some punctuation
    // and expands some letters, and the places cannot show either.
}

KeyCollator::~KeyCollator() = default;
// Worked out on first use: a run that sorts one short list never needs them.
const CharacterPlaces& KeyCollator::characterPlaces() const {
    if (!workedOutPlaces_) {
        auto places = std::make_unique<CharacterPlaces>();
        const std::array<std::uint8_t, 256> primary = primaryPlacesOf(locale());
        for (std::size_t c = 0; c < primary.size(); ++c) {
            places->places[c][0] = primary[c];
        }
        workedOutPlaces_ = std::move(places);
    }
    return *workedOutPlaces_;
}
bool KeyCollator::placesAtHand() const { return workedOutPlaces_ != nullptr; }
KeyCollator::KeyCollator(KeyCollator&&) noexcept = default;
KeyCollator& KeyCollator::operator=(KeyCollator&&) noexcept = default;

const wchar_t* KeyCollator::locale() const { return userDefault_ ? LOCALE_NAME_USER_DEFAULT : localeName_.c_str(); }

int KeyCollator::compare(std::string_view latin1A, std::string_view latin1B) const {
    const std::wstring a = latin1ToUtf16(latin1A);
    const std::wstring b = latin1ToUtf16(latin1B);
    return compareStrings(locale(), NORM_IGNORECASE, a, b);
}

int KeyCollator::compare(std::u16string_view a, std::u16string_view b) const {
    return compareStrings(locale(), NORM_IGNORECASE, asWide(a), asWide(b));
}

}  // namespace quarrow
