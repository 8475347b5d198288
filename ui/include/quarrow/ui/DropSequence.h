#pragma once
// What a drop of files does, whatever toolkit delivered it.

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quarrow::ui {

struct DropOutcome {
    std::size_t processed = 0;         // files reported before the first failure
    std::optional<std::string> error;  // the error box's text (full-stop rule applied), if one failed
};

// Runs processFile on each file in drop order and stops at the first that throws: the
// reports before it stay, the files after it are not touched. Nothing escapes; the caller
// shows the error once the drop is finished with the platform.
DropOutcome runDrop(std::span<const std::string> files, const std::function<void(const std::string&)>& processFile);

}  // namespace quarrow::ui
