#pragma once
// Saving a file so that a failure can never cost the file that was there before.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quarrow::ui {

// Writes bytes to target, replacing an existing file. The bytes go to a new file in the
// target's folder, which replaces the target only once every byte is written and flushed to
// the disk. On any failure before that the old file stays as it was, the new one is removed,
// and the system's error is returned. The folder is synced last, so that the replacement
// lasts; should that fail, the new file is in place but the error is returned all the same.
// An empty error_code means the file holds the bytes.
// A target that is a symbolic link replaces the file the link leads to, and an existing
// file keeps its permissions.
std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quarrow::ui
