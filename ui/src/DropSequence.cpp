/*
 * Feeds each dropped file to the caller's function, in order, and turns the first exception into
 * the error box's text.
 */
#include "quarrow/ui/DropSequence.h"

#include <exception>

#include "quarrow/ui/ErrorText.h"

namespace quarrow::ui {

DropOutcome runDrop(std::span<const std::string> files, const std::function<void(const std::string&)>& processFile) {
    DropOutcome outcome;
    for (const std::string& path : files) {
        try {
            processFile(path);
        } catch (...) {
            outcome.error = withFullStop(messageOf(std::current_exception()));
            break;
        }
        // Reached only when processFile returned, so the file that threw is never counted.
        ++outcome.processed;
    }
    return outcome;
}

}  // namespace quarrow::ui
