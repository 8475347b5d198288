/*
 * Given which box was changed, clears the options it excludes: turning on ndosOnly clears
 * diskLabel and dirList, turning on either of those clears ndosOnly, and turning a box off changes
 * nothing else.
 */
#include "quarrow/ui/OptionInterlock.h"

namespace quarrow::ui {

ReportOptions interlock(ReportOptions options, OptionBox box) {
    switch (box) {
    case OptionBox::NdosOnly:
        if (options.ndosOnly) {
            options.diskLabel = false;
            options.dirList = false;
        }
        break;
    case OptionBox::DiskLabel:
        if (options.diskLabel) {
            options.ndosOnly = false;
        }
        break;
    case OptionBox::DirList:
        if (options.dirList) {
            options.ndosOnly = false;
        }
        break;
    }
    return options;
}

}  // namespace quarrow::ui
