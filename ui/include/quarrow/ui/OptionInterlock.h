#pragma once
// Keeps the three report options consistent: "Only list NDOS disks" is never on together
// with "Disk Label" or "Directory List".

#include "quarrow/Report.h"

namespace quarrow::ui {

enum class OptionBox { DiskLabel, DirList, NdosOnly };

// The options after the user set box to its state in options. Checking "Only list NDOS
// disks" unchecks the other two; checking either of those unchecks it; unchecking a box
// changes nothing else. The result is a fixed point: applying it again changes nothing, so
// a toolkit that reports changes made from code does not start a chain.
ReportOptions interlock(ReportOptions options, OptionBox box);

}  // namespace quarrow::ui
