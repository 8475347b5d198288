/*
 * Builds, on first use, two tables indexed by every UTF-16 code unit: the unit it folds to and
 * whether it counts as part of a word. All units outside the surrogate range go through one
 * invariant-locale lower-casing call and one character-type query. If lower-casing fails, only A
 * to Z fold; if the type query fails, only '_' is a word unit.
 */
#include "../CaseTables.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace quarrow::ui {
namespace {

bool isSurrogate(std::size_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Windows has no case folding of its own: lower case, locale-independent, stands for it.
std::unique_ptr<CaseTables> buildTables() {
    auto tables = std::make_unique<CaseTables>();
    std::vector<wchar_t> units;
    units.reserve(0x10000);
    for (std::size_t unit = 0; unit < 0x10000; ++unit) {
        // Identity first, so surrogate units, which skip both lookups, keep their own value.
        tables->folded[unit] = static_cast<char16_t>(unit);
        if (!isSurrogate(unit)) {
            units.push_back(static_cast<wchar_t>(unit));
        }
    }
    const auto count = static_cast<int>(units.size());
    std::vector<wchar_t> lower(units.size());
    // Taken as success only when exactly count units come back, one for each unit sent, so the
    // results line up with units by index.
    const bool mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units.data(), count, lower.data(), count,
                                      nullptr, nullptr, 0) == count;
    std::vector<WORD> types(units.size());
    const bool typed = GetStringTypeW(CT_CTYPE1, units.data(), count, types.data()) != FALSE;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<std::size_t>(units[i]);
        if (mapped) {
            tables->folded[unit] = static_cast<char16_t>(lower[i]);
        } else if (unit >= u'A' && unit <= u'Z') {
            // For example 'C' (0x43) becomes 0x43 - 0x41 + 0x61 = 0x63, 'c'.
            tables->folded[unit] = static_cast<char16_t>(unit - u'A' + u'a');  // the least that must hold
        }
        tables->wordUnit[unit] = (typed && (types[i] & (C1_ALPHA | C1_DIGIT)) != 0) || unit == u'_';
    }
    return tables;
}

}  // namespace

const CaseTables& caseTables() {
    // Built once, on the first call; local static initialization is thread-safe in C++11 and
    // later.
    static const std::unique_ptr<CaseTables> tables = buildTables();
    return *tables;
}

}  // namespace quarrow::ui
