#pragma once
// Locale-aware, case-insensitive ordering of listing keys (Latin-1 bytes): through ICU, or on
// Windows through CompareStringEx.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace quarrow {

// ICU is first touched when two keys are compared: a run that sorts nothing never loads
// the collation.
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

    // Each Latin-1 character's place among the others by primary weight alone (1 and up;
    // characters that compare equal share a place), or 0 for one the collation ignores.
    // Comparing keys place by place orders them as compare does, except where a character
    // expands or contracts with its neighbours: a quick first order that compare then checks.
    // Worked out on first use: it takes more collation work than sorting one short list.
    const std::array<std::uint8_t, 256>& primaryPlaces() const;
    // True for the characters whose places settle the order wherever they first differ:
    // printable ASCII that the locale leaves as the root collation has it (one primary weight
    // each, no contraction among them), unless digits are compared as numbers.
    const std::array<bool, 256>& placesDecide() const;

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
    void preparePlaces() const;

    std::string icuLocale_;
    mutable std::unique_ptr<UCollator, Closer> collator_;
#endif
    mutable bool placesReady_ = false;
    mutable std::array<std::uint8_t, 256> primaryPlaces_{};
    mutable std::array<bool, 256> placesDecide_{};
};

}  // namespace quarrow
