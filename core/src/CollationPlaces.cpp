#include "CollationPlaces.h"

#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using Trait = CharacterPlaces::Trait;

void throwIfFailed(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

// The highest primary weight that the comparison ignores: under alternate=shifted, those of
// punctuation and symbols up to the variable top; otherwise none.
std::uint32_t ignoredWeightsTop(UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    const bool shifted = ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_SHIFTED;
    const std::uint32_t variableTop = shifted ? ucol_getVariableTop(collator, &status) : 0;
    throwIfFailed(status, "cannot read ICU's variable top");
    return variableTop;
}

// The primary weights the character maps to, in order, read from its collation elements: a
// weight too long for one element ends in the next, marked as a continuation.
std::vector<std::uint32_t> primaryWeightsOf(UCollator* collator, char16_t character, std::uint32_t ignoredTop) {
    constexpr std::uint32_t kContinuationMark = 0xC0;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollationElements, decltype(&ucol_closeElements)> elements(
        ucol_openElements(collator, &character, 1, &status), &ucol_closeElements);
    throwIfFailed(status, "cannot read ICU's collation elements");
    std::vector<std::uint32_t> weights;
    for (std::int32_t element = ucol_next(elements.get(), &status); element != UCOL_NULLORDER && U_SUCCESS(status);
         element = ucol_next(elements.get(), &status)) {
        const auto half = static_cast<std::uint32_t>(ucol_primaryOrder(element));
        if ((static_cast<std::uint32_t>(element) & kContinuationMark) == kContinuationMark) {
            if (!weights.empty()) {
                weights.back() |= half;
            }
        } else if (half != 0) {
            weights.push_back(half << 16);
        }
    }
    throwIfFailed(status, "cannot read ICU's collation elements");
    std::erase_if(weights, [ignoredTop](std::uint32_t weight) { return weight <= ignoredTop; });
    return weights;
}

using Weights = std::array<std::vector<std::uint32_t>, 256>;

// The distinct primary weights Latin-1 uses, in the order the comparison puts them. The
// weights ucol_next gives come before any script reordering (Greek collation moves the micro
// sign, a Greek letter, ahead of every Latin one), which ICU applies only when it compares.
// So the order is asked of the comparison itself, through a character that maps to that
// weight alone. A weight no such character has (the fraction slash inside the vulgar
// fractions) cannot be ordered that way: it is kept beside the weight that precedes it
// before reordering, a guess that only the quick first order relies on, and is returned
// in unsure.
std::vector<std::uint32_t> weightsInComparedOrder(UCollator* collator, const Weights& weights,
                                                  std::vector<std::uint32_t>& unsure) {
    std::map<std::uint32_t, char16_t> alone;  // a character whose only weight it is
    std::set<std::uint32_t> all;
    for (std::size_t c = 0; c < weights.size(); ++c) {
        all.insert(weights[c].begin(), weights[c].end());
        if (weights[c].size() == 1) {
            alone.try_emplace(weights[c][0], static_cast<char16_t>(c));
        }
    }
    std::vector<std::uint32_t> ordered;
    for (const auto& [weight, character] : alone) {
        ordered.push_back(weight);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [&](std::uint32_t a, std::uint32_t b) {
        const char16_t left = alone.at(a);
        const char16_t right = alone.at(b);
        return ucol_strcoll(collator, &left, 1, &right, 1) == UCOL_LESS;
    });
    for (const std::uint32_t weight : all) {
        if (alone.contains(weight)) {
            continue;
        }
        unsure.push_back(weight);
        // After the nearest ordered weight below it (all comes in ascending order, so several
        // such weights keep theirs among themselves).
        const auto below = alone.lower_bound(weight);
        auto at = below == alone.begin() ? ordered.begin()
                                         : std::find(ordered.begin(), ordered.end(), std::prev(below)->first) + 1;
        while (at != ordered.end() && std::binary_search(unsure.begin(), unsure.end() - 1, *at)) {
            ++at;
        }
        ordered.insert(at, weight);
    }
    return ordered;
}

// Each character's primary weights ranked among all of Latin-1's, in the comparison's order:
// rank 1 for the first. Characters with more weights than places, weights past rank 255, or
// a weight whose rank is a guess decide nothing.
void placeWeights(UCollator* collator, CharacterPlaces& places) {
    Weights weights;
    const std::uint32_t ignoredTop = ignoredWeightsTop(collator);
    for (std::size_t c = 0; c < weights.size(); ++c) {
        weights[c] = primaryWeightsOf(collator, static_cast<char16_t>(c), ignoredTop);
    }
    std::vector<std::uint32_t> unsure;
    const std::vector<std::uint32_t> ordered = weightsInComparedOrder(collator, weights, unsure);
    std::sort(unsure.begin(), unsure.end());
    std::map<std::uint32_t, std::size_t> rankOf;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        rankOf.emplace(ordered[i], i + 1);
    }
    for (std::size_t c = 0; c < weights.size(); ++c) {
        bool placed = weights[c].size() <= CharacterPlaces::kMaxPlaces;
        for (std::size_t i = 0; i < weights[c].size(); ++i) {
            const std::size_t rank = rankOf.at(weights[c][i]);
            placed = placed && rank <= 255 && !std::binary_search(unsure.begin(), unsure.end(), weights[c][i]);
            if (i < CharacterPlaces::kMaxPlaces) {
                places.places[c][i] = static_cast<std::uint8_t>(std::min<std::size_t>(rank, 255));
            }
        }
        if (placed) {
            places.traits[c] |= Trait::kDecides;
        }
    }
}

using SetPointer = std::unique_ptr<USet, decltype(&uset_close)>;

// Calls visit(text) for each string of the set; single code points are left out.
template <typename Visit>
void forEachStringIn(const USet* set, Visit visit) {
    for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
        UChar32 first = 0;
        UChar32 last = 0;
        std::array<UChar, 64> text{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &first, &last, text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            continue;  // a contraction that long holds more than Latin-1
        }
        throwIfFailed(status, "cannot read ICU's contractions");
        if (length > 0) {
            visit(std::u16string_view(text.data(), static_cast<std::size_t>(length)));
        }
    }
}

// Marks the first two characters of every contraction (and prefix mapping) made of Latin-1
// characters alone, the only ones a key can hold. Latin-1 has no combining marks, so such a
// contraction applies only where its characters stand side by side.
void markContractions(UCollator* collator, CharacterPlaces& places) {
    UErrorCode status = U_ZERO_ERROR;
    const SetPointer contractions(uset_openEmpty(), &uset_close);
    ucol_getContractionsAndExpansions(collator, contractions.get(), nullptr, true, &status);
    throwIfFailed(status, "cannot read ICU's contractions");
    forEachStringIn(contractions.get(), [&places](std::u16string_view text) {
        if (text.size() < 2 || std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; })) {
            return;
        }
        places.traits[text[0]] |= Trait::kStartsContraction;
        places.traits[text[1]] |= Trait::kContinuesContraction;
    });
}

// Printable ASCII that the locale's tailoring leaves alone keeps the root collation's common
// secondary weight.
std::array<bool, 256> untailoredAsciiOf(UCollator* collator) {
    std::array<bool, 256> untailored{};
    std::fill(untailored.begin() + ' ', untailored.begin() + '~' + 1, true);
    UErrorCode status = U_ZERO_ERROR;
    const SetPointer tailored(ucol_getTailoredSet(collator, &status), &uset_close);
    throwIfFailed(status, "cannot read ICU's tailoring");
    for (std::size_t c = 0; c < untailored.size(); ++c) {
        untailored[c] = untailored[c] && !uset_contains(tailored.get(), static_cast<UChar32>(c));
    }
    forEachStringIn(tailored.get(), [&untailored](std::u16string_view text) {
        for (const char16_t c : text) {
            if (c < untailored.size()) {
                untailored[c] = false;
            }
        }
    });
    return untailored;
}

bool isOff(UCollator* collator, UColAttribute attribute) {
    UErrorCode status = U_ZERO_ERROR;
    const UColAttributeValue value = ucol_getAttribute(collator, attribute, &status);
    throwIfFailed(status, "cannot read ICU's collation attributes");
    return value == UCOL_OFF;
}

}  // namespace

CharacterPlaces characterPlacesOf(UCollator* collator) {
    CharacterPlaces places;
    placeWeights(collator, places);
    // Digits read as numbers are weighed together, not one by one.
    if (!isOff(collator, UCOL_NUMERIC_COLLATION)) {
        places.traits = {};
        return places;
    }
    const bool secondaryLast = isOff(collator, UCOL_CASE_LEVEL);  // else a case level follows
    const std::array<bool, 256> untailoredAscii = untailoredAsciiOf(collator);
    for (std::size_t c = 0; c < places.places.size(); ++c) {
        const bool onePlace = places.places[c][0] != 0 && places.places[c][1] == 0;
        if ((places.traits[c] & Trait::kDecides) != 0 && onePlace && secondaryLast && untailoredAscii[c]) {
            places.traits[c] |= Trait::kSettles;
        }
    }
    markContractions(collator, places);
    return places;
}

}  // namespace quarrow
