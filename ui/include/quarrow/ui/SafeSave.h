#pragma once
// Writing a saved listing so that a failed save leaves an existing file as it was.

#include <string>
#include <string_view>

namespace quarrow::ui {

// Writes bytes to a new file next to path and puts it in path's place once it is complete
// and flushed. False if any step failed; the file at path is then untouched.
// path is UTF-8 (a file-name byte string on POSIX systems).
bool writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace quarrow::ui
