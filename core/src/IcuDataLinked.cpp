#include "IcuData.h"

namespace quarrow {

// The shared ICU libraries bring their data library with them.
void prepareIcuData() {}

}  // namespace quarrow
