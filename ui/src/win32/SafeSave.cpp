#include "quarrow/ui/SafeSave.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

namespace quarrow::ui {
namespace {

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // A failed close may mean that written data never reached the disk.
    std::error_code close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0 ? std::error_code() : lastError();
    }

private:
    HANDLE handle_;
};

std::error_code writeAll(HANDLE file, std::string_view bytes) {
    constexpr std::size_t kLargestWrite = std::numeric_limits<DWORD>::max() / 2;
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) {
            return lastError();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code writeNewFile(const std::wstring& path, std::string_view bytes) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return lastError();
    }
    if (const std::error_code error = writeAll(file.get(), bytes)) {
        return error;
    }
    if (FlushFileBuffers(file.get()) == 0) {
        return lastError();
    }
    return file.close();
}

// Where a save lands. A device (NUL, CON, a COM port, a named pipe) takes the bytes in
// place; a name that is or leads through links, junctions or mounted folders names the
// final file, which is replaced in its own folder. A link whose target does not open
// (dangling, or a loop) gives that error: the link itself is never replaced.
struct Destination {
    std::error_code error;
    bool device = false;
    std::wstring file;
};

// GetFinalPathNameByHandleW's answer, "\\?\C:\..." (long paths included).
std::wstring finalPathOf(HANDLE handle, std::error_code& error) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            error = lastError();
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

Destination findDestination(const std::wstring& target) {
    Destination found;
    // No access asked: only what the name is, without touching its contents.
    FileHandle existing(CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing.valid()) {
        const DWORD why = GetLastError();
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) && !isLink) {
            found.file = target;  // a new file
        } else {
            found.error = {static_cast<int>(why), std::system_category()};
        }
        return found;
    }
    if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        found.device = true;
        found.file = target;
        return found;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(existing.get(), &information) == 0) {
        found.error = lastError();
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        found.error = {ERROR_ACCESS_DENIED, std::system_category()};  // as writing to a folder answers
    } else {
        found.file = finalPathOf(existing.get(), found.error);
    }
    return found;
}

std::error_code writeIntoDevice(const std::wstring& device, std::string_view bytes) {
    FileHandle opened(CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.valid()) {
        return lastError();
    }
    if (const std::error_code error = writeAll(opened.get(), bytes)) {
        return error;
    }
    return opened.close();
}

std::error_code replaceFile(const std::wstring& file, std::string_view bytes) {
    // A name of the process's own beside the file, so that the rename stays on one volume.
    const std::wstring temporary = file + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    std::error_code error = writeNewFile(temporary, bytes);
    if (!error && MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = lastError();
    }
    if (error) {
        DeleteFileW(temporary.c_str());
    }
    return error;
}

}  // namespace

std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes) {
    const Destination destination = findDestination(target.wstring());
    if (destination.error) {
        return destination.error;
    }
    return destination.device ? writeIntoDevice(destination.file, bytes) : replaceFile(destination.file, bytes);
}

}  // namespace quarrow::ui
