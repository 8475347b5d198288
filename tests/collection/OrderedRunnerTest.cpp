// The job source's order and the ordered pool, in process: the same items in the same order
// on any number of threads, errors placed on the argument or inside, and cancelling.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quarrow::collection
