// writeFileReplacing: the new file replaces the old only when it is whole and on the disk;
// any failure, on full and read-only file systems too, leaves the old file byte for byte
// and nothing beside it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "TempDir.h"
#include "TmpfsMount.h"
#include "quarrow/ui/SafeSave.h"

namespace quarrow::ui {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TmpfsMount;

constexpr std::size_t kPage = 4096;
constexpr std::size_t kSmallDisk = 256 * 1024;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.flush()) << file;
}

// A listing of about the given size, line after line.
std::string listingOf(std::size_t size) {
    std::string listing;
    for (int line = 0; listing.size() < size; ++line) {
        listing += "       docs/file" + std::to_string(line) + "\r\n";
    }
    listing.resize(size);
    return listing;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t permissionsOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

// Sets the process's umask for one test.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

const std::string kOldListing = "old listing\r\n" + std::string(5000, 'o');

// ---- full file systems ----

struct FullDiskCase {
    const char* name;
    std::size_t listingBytes;
    std::size_t freeBytes;
    bool fits;
};

void PrintTo(const FullDiskCase& given, std::ostream* out) { *out << given.name; }

// 16 KB is where buffered writers first pass data to the system: listings below it can look
// written until they are flushed.
const FullDiskCase kFullDiskCases[] = {
    {"under16KbNoSpace", 9870, 0, false},
    {"under16KbRoomForPart", 9870, kPage, false},
    {"over16KbNoSpace", 40000, 0, false},
    {"over16KbRoomForPart", 40000, 4 * kPage, false},
    {"under16KbRoomEnough", 9870, 3 * kPage, true},
    {"over16KbRoomEnough", 40000, 10 * kPage, true},
};

class SafeSaveOnFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(SafeSaveOnFullDisk, ReplacesOnlyWithTheWholeListing) {
    const FullDiskCase& given = GetParam();
    TmpfsMount disk(kSmallDisk);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why();
    }
    const fs::path target = disk.path() / "results.txt";
    writeBytes(target, kOldListing);
    const std::string filled = disk.fillLeaving(given.freeBytes);
    ASSERT_EQ(filled, "");
    const std::string listing = listingOf(given.listingBytes);

    const std::error_code error = writeFileReplacing(target, listing);

    if (given.fits) {
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(readBytes(target), listing);
    } else {
        EXPECT_EQ(error, std::errc::no_space_on_device) << error.message();
        EXPECT_EQ(readBytes(target), kOldListing);
    }
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"filler", "results.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Listings, SafeSaveOnFullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SafeSave, ReadOnlyFileSystemKeepsTheOldFile) {
    TmpfsMount disk(kSmallDisk);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why();
    }
    const fs::path target = disk.path() / "results.txt";
    writeBytes(target, kOldListing);
    // Root writes into folders whatever their mode says; only a read-only mount stops it.
    ASSERT_EQ(disk.makeReadOnly(), "");

    EXPECT_EQ(writeFileReplacing(target, listingOf(9870)), std::errc::read_only_file_system);
    EXPECT_EQ(readBytes(target), kOldListing);
    EXPECT_EQ(disk.names(), std::vector<std::string>{"results.txt"});
}

// ---- ordinary folders ----

TEST(SafeSave, ReplacesAFileAndKeepsItsPermissions) {
    const TempDir folder;
    const Umask mask(022);
    const fs::path target = folder.path() / "results.txt";
    writeBytes(target, kOldListing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_FALSE(writeFileReplacing(target, "new\r\n"));
    EXPECT_EQ(readBytes(target), "new\r\n");
    EXPECT_EQ(permissionsOf(target), 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
}

TEST(SafeSave, NewFileIsMadeAsTheUmaskSays) {
    const TempDir folder;
    const fs::path target = folder.path() / "results.txt";
    {
        const Umask mask(027);
        EXPECT_FALSE(writeFileReplacing(target, ""));
    }
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(permissionsOf(target), 0640u);
}

TEST(SafeSave, SymbolicLinkStaysAndItsFileIsReplaced) {
    const TempDir folder;
    fs::create_directory(folder.path() / "real");
    const fs::path file = folder.path() / "real" / "results.txt";
    writeBytes(file, kOldListing);
    const fs::path link = folder.path() / "link.txt";
    fs::create_symlink(file, link);

    EXPECT_FALSE(writeFileReplacing(link, "new\r\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(file), "new\r\n");
    EXPECT_EQ(namesIn(folder.path() / "real"), std::vector<std::string>{"results.txt"});
}

TEST(SafeSave, LongestNameIsSaved) {
    const TempDir folder;
    const fs::path target = folder.path() / (std::string(251, 'n') + ".txt");
    writeBytes(target, kOldListing);
    EXPECT_FALSE(writeFileReplacing(target, "new\r\n"));
    EXPECT_EQ(readBytes(target), "new\r\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);
}

TEST(SafeSave, MissingFolderCreatesNothing) {
    const TempDir folder;
    EXPECT_EQ(writeFileReplacing(folder.path() / "missing" / "results.txt", "new"),
              std::errc::no_such_file_or_directory);
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(SafeSave, FolderInTheWayStaysAsItWas) {
    const TempDir folder;
    const fs::path target = folder.path() / "results.txt";
    fs::create_directory(target);
    writeBytes(target / "kept.txt", kOldListing);

    EXPECT_EQ(writeFileReplacing(target, "new"), std::errc::is_a_directory);
    EXPECT_EQ(readBytes(target / "kept.txt"), kOldListing);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace quarrow::ui
