#pragma once
// Character places the build worked out with ICU, for every locale ICU names, so that a run
// can sort without opening a collator at all.

#include "quarrow/KeyCollator.h"

#include <string_view>

namespace quarrow {

// The places for an ICU locale name ("" for the root collation), or nullptr for a name the
// build did not see.
const CharacterPlaces* knownPlacesOf(std::string_view icuLocale);

}  // namespace quarrow
