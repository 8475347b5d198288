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
// A target that is a symbolic link, or a chain of them, replaces the file the last link
// leads to, and creates it where it does not exist yet; an existing file keeps its
// permissions. A device or a FIFO is never replaced: the bytes are written into it, as any
// program writing to the name would, and a FIFO that no one reads gives an error at once
// instead of waiting for a reader. A folder, a socket, a block device (a disk, which a
// listing would overwrite) and a loop of links give an error and are left as they were.
// On Windows a link that leads nowhere gives an error too, and devices such as NUL are
// written into.
std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quarrow::ui
