#pragma once
// What differs between systems for collections; the build picks posix/ or win32/Platform.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

struct archive;
struct archive_entry;

namespace quarrow::collection::platform {

// The separator in report paths: '/', or '\' on Windows, as Explorer shows a zip's members.
extern const char kPathSeparator;

// An archive's path, the separator, then a member's path (its '/' turned into the separator).
std::string memberReportPath(std::string_view archivePath, std::string_view memberPath);
// A member's path as libarchive read it, as report paths show it; empty when it has none.
std::string memberName(archive_entry* entry);
// A folder's report path joined with one of its entries' names, as reportName shows it.
std::string childReportPath(std::string_view folderPath, std::string_view shownName);
// The text a name is collated by.
std::u16string collationName(const std::filesystem::path& name);
// The name as report paths show it (its bytes, or UTF-8 on Windows).
std::string reportName(const std::filesystem::path& name);
// The file system's path for a report path given by the user.
std::filesystem::path filePath(const std::string& reportPath);

// Whether the path names a folder (links followed); false for anything that cannot be looked at.
bool isFolder(const std::filesystem::path& path);
// A folder's identity (device and file number), so that the walk enters it only once.
std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity(const std::filesystem::path& folder,
                                                                      std::error_code& error);
// The message shown for an error the file system reported.
std::string errorMessage(const std::error_code& error);

// Opens a file, read-only, for libarchive; returns libarchive's status.
int openArchiveFile(archive* reader, const std::string& path, std::size_t blockSize);
// Reads from standard input: the count read, 0 at its end, or -1 with the error in errorCode.
std::ptrdiff_t readStandardInput(std::span<std::uint8_t> into, int& errorCode);
// The message for readStandardInput's error code.
std::string standardInputErrorMessage(int errorCode);

}  // namespace quarrow::collection::platform
