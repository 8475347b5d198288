// The job source's order and the ordered pool, in process: the same items in the same order
// on any number of threads, errors placed on the argument or inside, and cancelling.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "ArchiveWriter.h"
#include "FixtureImages.h"
#include "TempDir.h"
#include "quarrow/collection/OrderedRunner.h"

namespace quarrow::collection {
namespace {

using testing::ArchiveKind;
using testing::bytesOf;
using testing::ImageBuilder;
using testing::Member;
using testing::TempDir;

std::vector<std::string> jobPaths(std::vector<std::string> arguments) {
    JobSource source(std::move(arguments));
    std::vector<std::string> paths;
    while (auto job = source.next()) {
        std::string shown = job->path;
        if (job->kind == Job::Kind::WalkError) {
            shown.append(" ! ").append(job->error);
        }
        paths.push_back(std::move(shown));
    }
    return paths;
}

// "B" sorts before "b.adf" as a prefix does; "linked" leads to B again and is passed over.
TEST(JobSource, SortsEachFolderByCollationThenBytesAndEntersEachFolderOnce) {
    TempDir dir;
    const std::filesystem::path root = dir.path() / "c";
    std::filesystem::create_directories(root / "B" / "inner");
    for (const char* name : {"b.adf", "a.ADF", "A.adf", "ä.zip", "z.7z", "skip.txt", "x.tar.bz2", "B/inner/y.lzh"}) {
        std::ofstream(root / name) << "x";
    }
    std::filesystem::create_directory_symlink("..", root / "B" / "inner" / "again");
    std::filesystem::create_directory_symlink(root / "B", root / "linked");
    const std::string top = root.string();
    EXPECT_EQ(jobPaths({top, top + "/b.adf", "-"}),
              (std::vector<std::string>{top + "/A.adf", top + "/a.ADF", top + "/ä.zip", top + "/B/inner/y.lzh",
                                        top + "/b.adf", top + "/x.tar.bz2", top + "/z.7z", top + "/b.adf",
                                        "-"}));
}

TEST(JobSource, FilesThatAreNotFoldersAreJobsOfTheirOwn) {
    TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    EXPECT_EQ(jobPaths({missing, "-"}), (std::vector<std::string>{missing, "-"}));
}

using Seen = std::vector<std::tuple<std::string, std::string, std::string, ErrorPlace>>;

Seen runAll(const std::vector<std::string>& arguments, unsigned threads, std::size_t cancelAfter = 0) {
    JobSource source(arguments);
    Seen seen;
    std::atomic<bool> cancel = false;
    std::size_t jobsWritten = 0;
    OrderedRunner(threads, ItemFormat{}).run(
        source,
        [&](Items& items) {
            for (const Item& item : items) {
                seen.emplace_back(item.path, item.text, item.error, item.errorPlace);
            }
            if (++jobsWritten == cancelAfter) {
                cancel = true;
            }
        },
        cancel);
    return seen;
}

// A folder named by the user that cannot be read ends a window's drop (an argument's error);
// one found inside a folder is one line of its error box. Run in a child process as a user
// without root's right to read any folder.
TEST(JobSource, AnUnreadableFolderIsTheArgumentsErrorOrOneInside) {
    TempDir dir;
    const std::filesystem::path top = dir.path() / "top";
    std::filesystem::create_directories(top / "locked");
    testing::gamesImage().writeTo(top / "locked" / "x.adf");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(top, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(top / "locked", std::filesystem::perms::none);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        std::string seen;
        for (const auto& [path, text, error, place] : runAll({(top / "locked").string(), top.string()}, 1)) {
            seen.append(path).append(" ").append(error).append(place == ErrorPlace::Argument ? " argument\n" : " inside\n");
        }
        const bool written = ::write(channel[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    std::string seen;
    std::array<char, 4096> block{};
    for (ssize_t got; (got = ::read(channel[0], block.data(), block.size())) > 0;) {
        seen.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::permissions(top / "locked", std::filesystem::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string locked = (top / "locked").string();
    EXPECT_EQ(seen, locked + " File access denied argument\n" + locked + " File access denied inside\n");
}

class Pool : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path root = dir.path() / "set";
        std::filesystem::create_directories(root);
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::string(i < 10 ? "0" : "").append(std::to_string(i));
            ImageBuilder disk(std::string("D").append(n));
            for (int f = 0; f < i; ++f) {
                disk.addFile(testing::adf::kRootBlock, std::string("F").append(std::to_string(f)));
            }
            disk.writeTo(root / ("d" + n + ".adf"));
            testing::writeArchive(root / ("z" + n + ".zip"), ArchiveKind{"zip", ""},
                                  {Member{"m.adf", bytesOf(disk)}, Member{"n.adz", testing::gzipped(bytesOf(disk))}});
        }
        std::filesystem::create_symlink(root / "gone", root / "broken.adf");
        arguments = {root.string(), (dir.path() / "missing.adf").string(), root.string()};
    }

    TempDir dir;
    std::vector<std::string> arguments;
};

TEST_F(Pool, AnyNumberOfThreadsGivesTheItemsInJobOrder) {
    const Seen one = runAll(arguments, 1);
    ASSERT_EQ(one.size(), 2u * (1 + 20 * 3) + 1);
    EXPECT_EQ(runAll(arguments, 2), one);
    EXPECT_EQ(runAll(arguments, 7), one);
}

TEST_F(Pool, ErrorsAreOnTheArgumentOrInside) {
    Seen errors;
    for (const auto& item : runAll(arguments, 3)) {
        if (std::get<3>(item) != ErrorPlace::None) {
            errors.push_back(item);
        }
    }
    const std::string root = arguments[0];
    EXPECT_EQ(errors, (Seen{{root + "/broken.adf", "", "File not found", ErrorPlace::Inside},
                            {arguments[1], "", "File not found", ErrorPlace::Argument},
                            {root + "/broken.adf", "", "File not found", ErrorPlace::Inside}}));
}

TEST_F(Pool, CancellingStopsBeforeTheNextJobIsWritten) {
    for (const unsigned threads : {1u, 4u}) {
        const Seen seen = runAll(arguments, threads, 3);
        // broken.adf, d00.adf, d01.adf: one item each.
        EXPECT_EQ(seen.size(), 3u) << threads << " threads";
    }
}

// A tar's hard link gives the report of the image it names, under its own path, also as the
// lines a window's listing takes.
TEST(HardLink, GivesTheNamedImagesLinesUnderItsOwnPath) {
    TempDir dir;
    const std::string tar = (dir.path() / "links.tar").string();
    testing::writeArchive(tar, ArchiveKind{"pax", ""},
                          {Member{"games.adf", bytesOf(testing::gamesImage())}, Member{"again.adf", "", "", "games.adf"}});
    ItemFormat format;
    format.asLines = true;
    JobSource source({tar});
    std::vector<Item> items;
    std::atomic<bool> cancel = false;
    OrderedRunner(1, format).run(
        source, [&](Items& each) { items.insert(items.end(), each.begin(), each.end()); }, cancel);
    ASSERT_EQ(items.size(), 2u);
    ReportLines expected = items[0].lines;
    ASSERT_GT(expected.size(), 4u);
    expected[1] = tar + "/again.adf";
    EXPECT_EQ(items[1].path, tar + "/again.adf");
    EXPECT_EQ(items[1].lines, expected);
}

}  // namespace
}  // namespace quarrow::collection
