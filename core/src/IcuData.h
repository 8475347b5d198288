#pragma once
// Where ICU finds its data. The build picks one definition: IcuDataLinked.cpp when ICU is
// linked as shared libraries, which find their data themselves; IcuDataLoaded_posix.cpp when
// ICU's code is linked into the program and its data library is loaded only when needed.

namespace quarrow {

// Makes ICU's data available before the first collator opens; throws std::runtime_error if
// it cannot. Cheap after the first call.
void prepareIcuData();

}  // namespace quarrow
