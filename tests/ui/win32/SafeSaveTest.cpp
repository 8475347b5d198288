// writeFileReplacing on Windows: a device such as NUL takes the bytes in place, a link is
// followed to the file it leads to and stays, and a folder is refused.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "TempDir.h"
#include "quarrow/ui/SafeSave.h"

namespace quarrow::ui {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Binary mode keeps "\r\n" as two bytes, so the comparisons below see exactly what was written.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An ASSERT inside a void helper returns only from this helper, not from the calling test, which
// goes on with its own checks.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.flush()) << file;
}

// The names are sorted so the comparison does not depend on directory order. The tests use this
// list to show that no temporary or extra file is left beside the target.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The reparse-point bit marks the name itself as a link. A name that does not exist gives
// INVALID_FILE_ATTRIBUTES and counts as no link.
bool isLink(const fs::path& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Made where the system lets this process (developer mode or an administrator). Wine 8
// answers success and makes nothing, so the link is looked for too.
bool makeFileLink(const fs::path& link, const fs::path& leadsTo) {
    // A false result makes each link test skip instead of fail.
    return CreateSymbolicLinkW(link.c_str(), leadsTo.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
           isLink(link);
}

// Throughout these tests a false return from writeFileReplacing means the write went through, and
// true means it was refused. NUL is tried bare, through the device namespace, and inside a folder;
// the folder must stay empty afterwards.
TEST(SafeSaveOnWindows, NulTakesTheBytesAndNothingIsMade) {
    const TempDir folder;
    for (const fs::path& nul : {fs::path(L"NUL"), fs::path(L"\\\\.\\NUL"), folder.path() / L"NUL"}) {
        EXPECT_FALSE(writeFileReplacing(nul, "listing\r\n")) << nul;
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(SafeSaveOnWindows, ReplacesAFile) {
    const TempDir folder;
    const fs::path target = folder.path() / "results.txt";
    writeBytes(target, "old listing\r\n");
    // Only results.txt may remain afterwards, which shows that no side file is left behind.
    EXPECT_FALSE(writeFileReplacing(target, "new\r\n"));
    EXPECT_EQ(readBytes(target), "new\r\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
}

TEST(SafeSaveOnWindows, FolderIsRefusedAndStays) {
    const TempDir folder;
    const fs::path target = folder.path() / "results.txt";
    fs::create_directory(target);
    // Refusal must leave the folder in place, neither removed nor replaced by a file.
    EXPECT_TRUE(writeFileReplacing(target, "new\r\n"));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
}

TEST(SafeSaveOnWindows, LinkStaysAndItsFileIsReplaced) {
    const TempDir folder;
    fs::create_directory(folder.path() / "real");
    const fs::path file = folder.path() / "real" / "results.txt";
    writeBytes(file, "old listing\r\n");
    const fs::path link = folder.path() / "link.txt";
    if (!makeFileLink(link, file)) {
        GTEST_SKIP() << "this system makes no symbolic link for the test";
    }
    ASSERT_EQ(readBytes(link), "old listing\r\n");
    // The write goes through the link: the link itself stays a link, and the file it points to
    // gets the new bytes.
    EXPECT_FALSE(writeFileReplacing(link, "new\r\n"));
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(readBytes(file), "new\r\n");
    // The target's folder holds only the replaced file, with nothing left next to it.
    EXPECT_EQ(namesIn(folder.path() / "real"), std::vector<std::string>{"results.txt"});
}

TEST(SafeSaveOnWindows, LinkThatLeadsNowhereIsRefusedAndStays) {
    const TempDir folder;
    const fs::path link = folder.path() / "link.txt";
    if (!makeFileLink(link, folder.path() / "missing.txt")) {
        GTEST_SKIP() << "this system makes no symbolic link for the test";
    }
    // A link to a missing file is refused. It must not be turned into a regular file, and nothing
    // may be created next to it.
    EXPECT_TRUE(writeFileReplacing(link, "new\r\n"));
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"link.txt"});
}

}  // namespace
}  // namespace quarrow::ui
