/*
 * Builds two tables indexed by UTF-16 unit: its simple case folding from ICU and whether it is a
 * word unit (ICU alphanumeric or underscore). Surrogate units fold to themselves and get no word
 * flag here.
 */
#include "../CaseTables.h"

#include <unicode/uchar.h>

#include <memory>

namespace quarrow::ui {
namespace {

std::unique_ptr<CaseTables> buildTables() {
    auto tables = std::make_unique<CaseTables>();
    for (UChar32 unit = 0; unit < 0x10000; ++unit) {
        const auto index = static_cast<std::size_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            tables->folded[index] = static_cast<char16_t>(unit);
            continue;
        }
        // Simple folding keeps a character of this plane in it.
        tables->folded[index] = static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT));
        tables->wordUnit[index] = u_isalnum(unit) || unit == u'_';
    }
    return tables;
}

}  // namespace

const CaseTables& caseTables() {
    // A function-local static is built once, on the first call, and later calls share it.
    static const std::unique_ptr<CaseTables> tables = buildTables();
    return *tables;
}

}  // namespace quarrow::ui
