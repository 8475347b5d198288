// Reading an image file through the Win32 API, by its full UTF-16 path.

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "quarrow/ADF_file_routines.h"
#include "quarrow/win32/Utf16.h"

namespace quarrow {
namespace {

using layout::kImageSize;

// Closes a handle on every path out of readImageFile; the normal close is checked explicitly.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

// The path as CreateFileW takes it. Past MAX_PATH characters it is made absolute and given
// the \\?\ prefix, the form that lifts the limit without the long-path setting.
std::wstring win32PathOf(const std::string& utf8Path) {
    std::optional<std::wstring> path = win32::widenUtf8(utf8Path);
    if (!path) {
        throw IoError::fromWindowsError(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (path->size() < MAX_PATH || path->starts_with(L"\\\\?\\")) {
        return *path;
    }
    const DWORD needed = GetFullPathNameW(path->c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        throw IoError::fromWindowsError(GetLastError());
    }
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path->c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        throw IoError::fromWindowsError(written == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
    }
    full.resize(written);
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// Why a path could not be opened. No file's name holds a wildcard, so a name with one (a
// pattern the command line matched to nothing) names no file, rather than an invalid one.
DWORD openFailure(const std::string& utf8Path) {
    const DWORD error = GetLastError();
    const std::size_t separator = utf8Path.find_last_of("\\/:");
    const std::string_view name = std::string_view(utf8Path).substr(separator == std::string::npos ? 0 : separator + 1);
    if (error == ERROR_INVALID_NAME && name.find_first_of("*?") != std::string_view::npos) {
        return ERROR_FILE_NOT_FOUND;
    }
    return error;
}

}  // namespace

void TADFlib::readImageFile(const std::string& path) {
    // Shares reading and writing: the open denies nothing to other programs.
    FileHandle file(CreateFileW(win32PathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        throw IoError::fromWindowsError(openFailure(path));
    }
    // Devices and pipes have no size, so nothing is read from them.
    std::uint64_t fileSize = 0;
    if (GetFileType(file.get()) == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) {
            throw IoError::fromWindowsError(GetLastError());
        }
        fileSize = static_cast<std::uint64_t>(size.QuadPart);
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kImageSize));
    // The read overwrites the first wanted bytes; only an earlier, longer image's tail needs zeroing.
    zeroBytesFrom(wanted);
    if (wanted > 0) {
        dirtyBytes_ = wanted;  // a failed read may still have written into the image
        DWORD got = 0;
        if (!ReadFile(file.get(), image_.data(), static_cast<DWORD>(wanted), &got, nullptr)) {
            throw IoError::fromWindowsError(GetLastError());
        }
        if (got < wanted) {
            throw IoError::readBeyondEnd();
        }
    }
    if (!CloseHandle(file.release())) {
        throw IoError::fromWindowsError(GetLastError());
    }
}

}  // namespace quarrow
