#pragma once
// The characters' places and traits under an ICU collator: worked out at run time for a
// locale the build did not know, and by the build for the locales it does.

#include "quarrow/KeyCollator.h"

#include <unicode/ucol.h>

namespace quarrow {

// The collator is left as it was found. Throws std::runtime_error if ICU fails.
CharacterPlaces characterPlacesOf(UCollator* collator);

}  // namespace quarrow
