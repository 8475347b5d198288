#pragma once
// Locale-aware, case-insensitive ordering of listing keys (Latin-1 bytes): through ICU, or on
// Windows through CompareStringEx.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace quarrow {

// A character's places among the others, one for each primary weight it maps to (most have
// one; a few expand, as German sharp s does to "ss"), ending at the first 0: all 0 for one
// the collation ignores. Places are ranks, in the order the comparison itself puts the
// weights (a locale's script reordering included): characters with the same primary weights
// share them. Comparing keys place by place orders them as the collation does where every
// character is one whose places decide and no two neighbours form a contraction; elsewhere
// the places give a quick first order that the collation then checks.
struct CharacterPlaces {
    static constexpr std::size_t kMaxPlaces = 3;  // one quarter: "1", fraction slash, "4"
    enum Trait : std::uint8_t {
        kDecides = 1,  // every primary weight is among its places: the first differing place decides
        kSettles = 2,  // and the common secondary weight: equal places, equal keys
        kStartsContraction = 4,     // first of a contraction of Latin-1 characters
        kContinuesContraction = 8,  // second of one
    };
    std::array<std::array<std::uint8_t, kMaxPlaces>, 256> places{};
    std::array<std::uint8_t, 256> traits{};

    friend bool operator==(const CharacterPlaces&, const CharacterPlaces&) = default;
};

// ICU is first touched when two keys are compared through it: a run that sorts nothing,
// or only keys whose places settle the order, never loads the collation.
class KeyCollator {
public:
    // Collator for the user's locale (LC_ALL, LC_COLLATE, LANG); root for C, POSIX or unset.
    // On Windows: the user's default locale.
    KeyCollator();
    // An ICU locale name ("" for the root collation); on Windows a Windows locale name
    // ("sv-SE"; "" for the invariant locale).
    explicit KeyCollator(const std::string& icuLocale);
    ~KeyCollator();
    KeyCollator(const KeyCollator&) = delete;
    KeyCollator& operator=(const KeyCollator&) = delete;
    KeyCollator(KeyCollator&&) noexcept;
    KeyCollator& operator=(KeyCollator&&) noexcept;

    // <0, 0 or >0 as a collates before, equal to or after b.
    int compare(std::string_view latin1A, std::string_view latin1B) const;
    // The same, for keys already widened to UTF-16 (one unit per Latin-1 byte): no copies.
    int compare(std::u16string_view a, std::u16string_view b) const;

    // What the sort may learn from each Latin-1 character alone: its places, and which
    // comparisons they settle. Worked out on first use, unless placesAtHand().
    const CharacterPlaces& characterPlaces() const;
    // True when characterPlaces() costs no collation work: the build worked them out for
    // this locale, or they were worked out before.
    bool placesAtHand() const;

#ifndef _WIN32
    // The ICU locale name the environment asks for ("" meaning the root collation).
    static std::string localeFromEnvironment();
    // Maps a POSIX locale name ("de_DE.UTF-8@euro", "C") to an ICU one ("de_DE", "").
    static std::string icuLocaleFromPosix(std::string_view posixLocale);
#endif

private:
#ifdef _WIN32
    const wchar_t* locale() const;  // the name CompareStringEx is given

    std::wstring localeName_;  // CompareStringEx's name; empty for the invariant locale
    bool userDefault_ = false;  // compare by the user's default locale instead
#else
    struct Closer {
        void operator()(UCollator* collator) const;
    };
    UCollator* collator() const;

    std::string icuLocale_;
    mutable std::unique_ptr<UCollator, Closer> collator_;
#endif
#ifndef _WIN32
    // The build's places for the locale, looked up on first use.
    mutable bool knownLookedUp_ = false;
    mutable const CharacterPlaces* knownPlaces_ = nullptr;
#endif
    // Places worked out through the collation, where the build had none.
    mutable std::unique_ptr<const CharacterPlaces> workedOutPlaces_;
};

}  // namespace quarrow
