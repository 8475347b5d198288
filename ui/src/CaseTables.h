#pragma once
// What Find needs to know of each UTF-16 unit of the Basic Multilingual Plane, from the
// platform's Unicode data (ICU, or Windows' national language support): its simple case
// folding and whether it is part of a word. Built once, on first use. Surrogates fold to
// themselves and are no part of a word.

#include <array>
#include <bitset>

namespace quarrow::ui {

struct CaseTables {
    std::array<char16_t, 0x10000> folded{};
    std::bitset<0x10000> wordUnit;  // a letter, a decimal digit or "_"
};

const CaseTables& caseTables();

}  // namespace quarrow::ui
