// Loading through the Win32 API: the error codes Windows raises and their messages, sharing,
// and paths that only full UTF-16 paths can name.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::TempDir;

// The UTF-8 text of a path, as the core takes paths.
std::string utf8(const std::filesystem::path& path) {
    // u8string yields char8_t, and copying it into std::string keeps the UTF-8 bytes unchanged.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The inverse of utf8: the bytes are read as UTF-8, so non-ASCII names reach the wide Win32 calls
// intact.
std::filesystem::path fromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// One root file "Zork" on a disk named "Games"; the tests check these names after a load.
ImageBuilder gamesDisk() {
    ImageBuilder disk("Games");
    disk.addFile(layout::kRootBlock, "Zork");
    return disk;
}

// Each test gets its own scratch folder and a reader whose collator uses the invariant locale.
class Win32Load : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

struct ErrorCase {
    const char* what;
    // A captureless lambda converts to this plain function pointer, which builds the path from the
    // scratch folder.
    std::string (*makePath)(const TempDir&);
    const char* message;
    int code;
};

class Win32LoadFailure : public Win32Load, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Win32LoadFailure, RaisesTheCodesMessageAndLeavesTheReaderEmpty) {
    const ErrorCase& c = GetParam();
    // A good image is loaded first, so the checks after the failure show that the failed load
    // cleared earlier state rather than finding a reader that was never loaded.
    reader->loadFile(dir.write("good.adf", gamesDisk()));
    const std::string path = c.makePath(dir);
    try {
        reader->loadFile(path);
        // Reached only if loadFile returned normally; exceptions other than IoError propagate and
        // fail the test.
        FAIL() << c.what << ": no error";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), c.message) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
    }
    EXPECT_FALSE(reader->loaded());
    // fileName keeps the path of the failed load even though nothing is loaded.
    EXPECT_EQ(reader->fileName(), path);
    EXPECT_EQ(reader->getBlockType(880), "No File Loaded");
    EXPECT_EQ(reader->fileCount(), 0);
}

// Holds a file open with no sharing for as long as the test needs it.
struct ExclusiveOpen {
    // Share mode 0 refuses every other open of the file while the handle lives. An open failure
    // throws, so the test never runs against a file that is not held.
    explicit ExclusiveOpen(const std::filesystem::path& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open " + utf8(path) + " exclusively");
        }
    }
    ~ExclusiveOpen() { CloseHandle(handle); }
    // Copies are deleted so that the handle is closed exactly once.
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
    HANDLE handle;
};

INSTANTIATE_TEST_SUITE_P(
    Failures, Win32LoadFailure,
    ::testing::Values(
        ErrorCase{"missing file", [](const TempDir& d) { return utf8(d.path() / "missing.adf"); }, "File not found",
                  ERROR_FILE_NOT_FOUND},
        ErrorCase{"missing folder", [](const TempDir& d) { return utf8(d.path() / "none" / "disk.adf"); },
                  "Invalid filename", ERROR_PATH_NOT_FOUND},
        ErrorCase{"a folder", [](const TempDir& d) { return utf8(d.path()); }, "File access denied",
                  ERROR_ACCESS_DENIED},
        ErrorCase{"a path that is not UTF-8", [](const TempDir& d) { return utf8(d.path()) + "\\caf\xE9.adf"; },
                  "I/O error 1113", ERROR_NO_UNICODE_TRANSLATION}),
    quarrow::testing::namedBy(&ErrorCase::what));

TEST_F(Win32Load, FileHeldWithoutSharingIsASharingViolation) {
    const std::string path = dir.write("held.adf", gamesDisk());
    {
        const ExclusiveOpen held(fromUtf8(path));
        try {
            reader->loadFile(path);
            FAIL() << "a file held without sharing loaded";
        } catch (const IoError& error) {
            EXPECT_STREQ(error.what(), "I/O error 32");
            EXPECT_EQ(error.code(), ERROR_SHARING_VIOLATION);
        }
    }
    EXPECT_FALSE(reader->loaded());
    reader->loadFile(path);
    EXPECT_EQ(reader->getDiskName(), "Games");
}

// Under Windows sharing rules this load succeeds only if the reader's own open shares writing,
// since another handle already holds GENERIC_WRITE.
TEST_F(Win32Load, FileOpenForWritingElsewhereStillLoads) {
    const std::string path = dir.write("busy.adf", gamesDisk());
    // Another program writing the image, sharing reading and writing, as editors do.
    const HANDLE writer = CreateFileW(fromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(reader->loadFile(path));
    CloseHandle(writer);
    EXPECT_EQ(reader->getDiskName(), "Games");
    ASSERT_EQ(reader->fileCount(), 1);
    EXPECT_EQ(reader->listFile(0), "/Zork");
}

struct PathCase {
    const char* what;
    std::string (*relativePath)();  // UTF-8, under the scratch folder
};

class Win32Path : public Win32Load, public ::testing::WithParamInterface<PathCase> {};

TEST_P(Win32Path, LoadsAndKeepsThePathAsGiven) {
    // The relative path may hold several folders, so its parents are created before the image is
    // written.
    const std::filesystem::path file = dir.path() / fromUtf8(GetParam().relativePath());
    std::filesystem::create_directories(file.parent_path());
    gamesDisk().writeTo(file);
    const std::string path = utf8(file);
    reader->loadFile(path);
    // The name kept must be the exact string passed in, with no normalisation and no long-path
    // prefix.
    EXPECT_EQ(reader->fileName(), path) << GetParam().what;
    EXPECT_EQ(reader->getDiskName(), "Games") << GetParam().what;
    EXPECT_EQ(reader->fileCount(), 1) << GetParam().what;
}

// MAX_PATH is 260. Three 120-character segments exceed it even without the scratch folder, and the
// last case does so with forward slashes.
INSTANTIATE_TEST_SUITE_P(
    Paths, Win32Path,
    ::testing::Values(
        PathCase{"letters outside every ANSI code page", [] { return std::string("caf\xC3\xA9 \xE2\x98\x83 \xE6\x97\xA5.adf"); }},
        PathCase{"a character outside the BMP", [] { return std::string("\xF0\x9F\x92\xBE disk.adf"); }},
        PathCase{"spaces, single quotes and a leading dash", [] { return std::string("-rf 'a disk' with spaces.adf"); }},
        PathCase{"longer than MAX_PATH",
                 [] { return std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\" + std::string(120, 'c') +
                             ".adf"; }},
        PathCase{"forward slashes and longer than MAX_PATH",
                 [] { return std::string(150, 'd') + "/" + std::string(150, 'e') + "/disk.adf"; }}),
    quarrow::testing::namedBy(&PathCase::what));

// The NUL device opens and reads as empty. The reader then counts as loaded and the earlier Games
// image is gone: block 880 reads "Data", the disk name is empty and there are no files.
TEST_F(Win32Load, DeviceLoadsAsAnEmptyImage) {
    reader->loadFile(dir.write("good.adf", gamesDisk()));
    reader->loadFile("NUL");
    EXPECT_TRUE(reader->loaded());
    EXPECT_EQ(reader->getBlockType(880), "Data");
    EXPECT_EQ(reader->getDiskName(), "");
    EXPECT_EQ(reader->fileCount(), 0);
}

}  // namespace
}  // namespace quarrow
