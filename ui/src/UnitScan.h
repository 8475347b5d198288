#pragma once
// Scanning UTF-16 text for one unit, eight units at a time where the processor has SSE2
// (every x86-64 does): Find's count and search read a listing of tens of millions of units
// on each key typed.

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarrow::ui {

// The first place at or after from where text holds unit, or npos.
inline std::size_t findUnit(std::u16string_view text, std::size_t from, char16_t unit) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    for (; at + 8 <= text.size(); at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
        if (equal != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(equal)) / 2;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        if (text[at] == unit) {
            return at;
        }
    }
    return std::u16string_view::npos;
}

// How many times text holds unit.
inline std::size_t countUnit(std::u16string_view text, char16_t unit) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    for (; at + 8 <= text.size(); at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        // Two mask bits per equal unit.
        count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted))))) / 2;
    }
#endif
    for (; at < text.size(); ++at) {
        count += text[at] == unit ? 1U : 0U;
    }
    return count;
}

}  // namespace quarrow::ui
