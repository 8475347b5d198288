// writeFileReplacing's order of syncs, seen on its real calls: the test binary is linked with
// fsync and rename wrapped (-Wl,--wrap), and the wrappers note each call before making it.

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "TempDir.h"
#include "quarrow/ui/SafeSave.h"

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __wrap_fsync(int fd);
int __wrap_rename(const char* from, const char* to);
}

namespace {

// One call as the wrappers saw it: "fsync file", "fsync folder" or "rename", and the file's
// inode (for a folder, 0).
struct Call {
    std::string what;
    ino_t file = 0;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out) { *out << call.what << " " << call.file; }

std::vector<Call> calls;
// What a folder's fsync answers instead of syncing; 0 lets it sync.
int folderSyncFails = 0;

}  // namespace

int __wrap_fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        calls.push_back({"fsync folder", 0});
        if (folderSyncFails != 0) {
            errno = folderSyncFails;
            return -1;
        }
    } else {
        calls.push_back({"fsync file", info.st_ino});
    }
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    struct stat info {};
    static_cast<void>(::lstat(from, &info));
    calls.push_back({"rename", info.st_ino});
    return __real_rename(from, to);
}

namespace quarrow::ui {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_ino;
}

struct FolderSyncCase {
    const char* name;
    int answer;          // what the folder's fsync answers; 0: it syncs
    std::errc expected;  // what the save reports
};

void PrintTo(const FolderSyncCase& given, std::ostream* out) { *out << given.name; }

// EINVAL is how some file systems say that they cannot sync a folder: the save is done all
// the same. Any other failure is reported, with the new file in place.
const FolderSyncCase kFolderSyncCases[] = {
    {"folderSyncs", 0, {}},
    {"folderCannotBeSynced", EINVAL, {}},
    {"folderSyncFails", EIO, std::errc::io_error},
};

class SafeSaveSyncOrder : public ::testing::TestWithParam<FolderSyncCase> {
protected:
    void SetUp() override {
        calls.clear();
        folderSyncFails = GetParam().answer;
    }
    void TearDown() override { folderSyncFails = 0; }
};

TEST_P(SafeSaveSyncOrder, NewFileIsSyncedBeforeItReplacesTheOldAndTheFolderAfter) {
    const TempDir folder;
    const fs::path target = folder.path() / "results.txt";
    {
        std::ofstream old(target, std::ios::binary);
        old << "old listing\r\n";
    }

    const std::error_code error = writeFileReplacing(target, "new listing\r\n");

    EXPECT_EQ(error, GetParam().expected) << error.message();
    EXPECT_EQ(readBytes(target), "new listing\r\n");
    const ino_t saved = inodeOf(target);
    const std::vector<Call> expected{{"fsync file", saved}, {"rename", saved}, {"fsync folder", 0}};
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, SafeSaveSyncOrder, ::testing::ValuesIn(kFolderSyncCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quarrow::ui
