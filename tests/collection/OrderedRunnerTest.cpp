// The job source's order and the ordered pool, in process: the same items in the same order
// on any number of threads, archives larger than a job may read ahead, each item written as
// soon as the items before it are, errors placed on the argument or inside, cancelling, and
// a writing that fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ArchiveWriter.h"
#include "FixtureImages.h"
#include "HangGuard.h"
#include "TempDir.h"
#include "quarrow/collection/OrderedRunner.h"

namespace quarrow::collection {
namespace {

using namespace std::chrono_literals;
using testing::ArchiveKind;
using testing::bytesOf;
using testing::HangGuard;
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

// Where a run is cancelled from its output: after so many jobs or so many items (0: never).
struct CancelPoint {
    std::size_t jobs = 0;
    std::size_t items = 0;
};

Seen runAll(const std::vector<std::string>& arguments, unsigned threads, CancelPoint cancelAt = {}) {
    const HangGuard guard("a run on " + std::to_string(threads) + " threads", 60s);
    JobSource source(arguments);
    Seen seen;
    std::atomic<bool> cancel = false;
    std::size_t jobsWritten = 0;
    OrderedRunner::Output output;
    output.item = [&](Item& item) {
        seen.emplace_back(item.path, item.text, item.error, item.errorPlace);
        if (seen.size() == cancelAt.items) {
            cancel = true;
        }
    };
    output.jobEnded = [&] {
        if (++jobsWritten == cancelAt.jobs) {
            cancel = true;
        }
    };
    OrderedRunner(threads, ItemFormat{}).run(source, output, cancel);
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
        const Seen seen = runAll(arguments, threads, CancelPoint{.jobs = 3});
        // broken.adf, d00.adf, d01.adf: one item each.
        EXPECT_EQ(seen.size(), 3u) << threads << " threads";
    }
}

// A tar of count members, each a file too short to be a disk: one small report each.
std::string writeManyImagesTar(const std::filesystem::path& path, std::size_t count) {
    testing::ArchiveFile archive(path, ArchiveKind{"ustar", ""});
    for (std::size_t i = 0; i < count; ++i) {
        archive.add("disk" + std::to_string(1000 + i) + ".adf", "x");
    }
    archive.close();
    return path.string();
}

// Archives holding more images than a job may read ahead of the writing, between small jobs:
// the later archives wait for their turn (the oldest job never does) and nothing is lost.
class LargeArchives : public ::testing::Test {
protected:
    static constexpr std::size_t kImages = OrderedRunner::kMostWaitingPerJob + 100;

    void SetUp() override {
        const std::string small = dir.write("small.adf", testing::gamesImage());
        arguments = {writeManyImagesTar(dir.path() / "a.tar", kImages), small,
                     writeManyImagesTar(dir.path() / "b.tar", kImages),
                     writeManyImagesTar(dir.path() / "c.tar", kImages), small};
    }

    TempDir dir;
    std::vector<std::string> arguments;
};

TEST_F(LargeArchives, AnyNumberOfThreadsGivesTheItemsInOrder) {
    const Seen one = runAll(arguments, 1);
    ASSERT_EQ(one.size(), 3 * kImages + 2);
    EXPECT_EQ(std::get<0>(one[kImages]), arguments[1]);
    for (const unsigned threads : {2u, 3u, 8u}) {
        EXPECT_EQ(runAll(arguments, threads), one) << threads << " threads";
    }
}

TEST_F(LargeArchives, CancellingInsideAnArchiveStopsItsItems) {
    for (const unsigned threads : {1u, 4u}) {
        EXPECT_EQ(runAll(arguments, threads, CancelPoint{.items = kImages + 10}).size(), kImages + 10)
            << threads << " threads";
    }
}

// The writing fails: the run ends at once with the writing's own exception, which no reader
// takes for a failed image, and its threads end.
TEST_F(LargeArchives, AnExceptionFromTheWritingEndsTheRun) {
    for (const unsigned threads : {1u, 2u, 4u}) {
        const HangGuard guard("a run whose writing fails", 60s);
        JobSource source(arguments);
        std::size_t written = 0;
        OrderedRunner::Output output;
        output.item = [&](Item& item) {
            if (item.failed()) {
                ADD_FAILURE() << item.path << ": " << item.error;
            }
            if (++written == 20) {
                throw std::runtime_error("the listing cannot be written");
            }
        };
        const std::atomic<bool> cancel = false;
        EXPECT_THROW(OrderedRunner(threads, ItemFormat{}).run(source, output, cancel), std::runtime_error)
            << threads << " threads";
        EXPECT_EQ(written, 20u) << threads << " threads";
    }
}

// Standard input from a pipe for one test; the test's own comes back afterwards.
class StandardInputPipe {
public:
    StandardInputPipe() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        saved_ = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        writeEnd_ = ends[1];
    }
    ~StandardInputPipe() {
        end();
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    StandardInputPipe(const StandardInputPipe&) = delete;
    StandardInputPipe& operator=(const StandardInputPipe&) = delete;

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t got = ::write(writeEnd_, bytes.data(), bytes.size());
            if (got <= 0) {
                throw std::runtime_error("writing to the pipe failed");
            }
            bytes.remove_prefix(static_cast<std::size_t>(got));
        }
    }
    // As much of bytes as the pipe takes now, without waiting for the reader; the count.
    std::size_t writeWithoutWaiting(std::string_view bytes) {
        const int flags = ::fcntl(writeEnd_, F_GETFL);
        ::fcntl(writeEnd_, F_SETFL, flags | O_NONBLOCK);
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t got = ::write(writeEnd_, bytes.data() + written, bytes.size() - written);
            if (got <= 0) {
                break;
            }
            written += static_cast<std::size_t>(got);
        }
        ::fcntl(writeEnd_, F_SETFL, flags);
        return written;
    }
    // The reader sees the input's end.
    void end() {
        if (writeEnd_ >= 0) {
            ::close(writeEnd_);
            writeEnd_ = -1;
        }
    }

private:
    int saved_ = -1;
    int writeEnd_ = -1;
};

// An archive on standard input whose second half has not come yet: its first images are
// written meanwhile, on one thread and on a pool (with a second job after it).
TEST(Streaming, AnArchivesFirstItemsAreWrittenBeforeItIsReadWhole) {
    TempDir dir;
    constexpr std::size_t kImages = 600;
    std::ifstream in(writeManyImagesTar(dir.path() / "many.tar", kImages), std::ios::binary);
    const std::string tar{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string small = dir.write("small.adf", testing::gamesImage());
    for (const unsigned threads : {1u, 2u}) {
        const HangGuard guard("reading standard input on " + std::to_string(threads) + " threads", 60s);
        StandardInputPipe input;
        std::mutex mutex;
        std::condition_variable written;
        std::size_t count = 0;
        OrderedRunner::Output output;
        output.item = [&](Item& item) {
            EXPECT_FALSE(item.failed()) << item.path << ": " << item.error;
            {
                const std::lock_guard lock(mutex);
                ++count;
            }
            written.notify_one();
        };
        const std::atomic<bool> cancel = false;
        std::jthread running([&] {
            JobSource source({"-", small});
            OrderedRunner(threads, ItemFormat{}).run(source, output, cancel);
        });
        input.write(std::string_view(tar).substr(0, tar.size() / 2));
        bool early = false;
        {
            std::unique_lock lock(mutex);
            early = written.wait_for(lock, 10s, [&] { return count > 0; });
        }
        input.write(std::string_view(tar).substr(tar.size() / 2));
        input.end();
        running.join();
        EXPECT_TRUE(early) << threads << " threads: nothing was written before the archive's end came";
        EXPECT_EQ(count, kImages + 1) << threads << " threads";
    }
}

// While the writing waits on an earlier job, an archive's reader reads no further than its
// share of items ahead: the rest of the archive stays in the pipe, however large it is.
TEST(Streaming, AnArchiveIsReadOnlyItsShareAheadOfTheWriting) {
    TempDir dir;
    constexpr std::size_t kImages = 3000;  // about 3 MB of tar, far more than the share
    std::ifstream in(writeManyImagesTar(dir.path() / "many.tar", kImages), std::ios::binary);
    const std::string tar{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string small = dir.write("small.adf", testing::gamesImage());
    const HangGuard guard("an archive read while the writing waits", 60s);
    StandardInputPipe input;
    std::mutex mutex;
    std::condition_variable released;
    bool writing = false;
    std::size_t count = 0;
    OrderedRunner::Output output;
    output.item = [&](Item&) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return writing; });
        ++count;
    };
    const std::atomic<bool> cancel = false;
    std::jthread running([&] {
        JobSource source({small, "-"});
        OrderedRunner(2, ItemFormat{}).run(source, output, cancel);
    });
    // Feeds the pipe until the reader has stopped taking bytes for a second.
    std::size_t taken = 0;
    for (auto lastProgress = std::chrono::steady_clock::now();
         taken < tar.size() && std::chrono::steady_clock::now() - lastProgress < 1s;) {
        const std::size_t more = input.writeWithoutWaiting(std::string_view(tar).substr(taken));
        if (more > 0) {
            taken += more;
            lastProgress = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(10ms);
    }
    // 256 items of about 1 KB each, with the pipe's and the reader's buffers.
    EXPECT_LT(taken, tar.size() / 3) << "the reader took " << taken << " of " << tar.size() << " bytes";
    {
        const std::lock_guard lock(mutex);
        writing = true;
    }
    released.notify_all();
    input.write(std::string_view(tar).substr(taken));
    input.end();
    running.join();
    EXPECT_EQ(count, kImages + 1);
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
    OrderedRunner::Output output;
    output.item = [&](Item& item) { items.push_back(item); };
    OrderedRunner(1, format).run(source, output, cancel);
    ASSERT_EQ(items.size(), 2u);
    ReportLines expected = items[0].lines;
    ASSERT_GT(expected.size(), 4u);
    expected[1] = tar + "/again.adf";
    EXPECT_EQ(items[1].path, tar + "/again.adf");
    EXPECT_EQ(items[1].lines, expected);
}

}  // namespace
}  // namespace quarrow::collection
