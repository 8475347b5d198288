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

}  // namespace

std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes) {
    // A name of the process's own beside the target, so that the rename stays on one volume.
    const std::wstring temporary = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    std::error_code error = writeNewFile(temporary, bytes);
    if (!error && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = lastError();
    }
    if (error) {
        DeleteFileW(temporary.c_str());
    }
    return error;
}

}  // namespace quarrow::ui
