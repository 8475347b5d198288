// Reading a drop off the window's thread, with this test's thread as the window: told by
// itemsWaiting, it takes the reports a few at a time, as a window does between repaints.
// Real folders, archives made by libarchive's writer and quarrow-list as the reference.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "CollectionTestSupport.h"
#include "FixtureImages.h"
#include "HangGuard.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/ui/DropReading.h"

namespace quarrow::ui {
namespace {

using namespace std::chrono_literals;
using testing::ArchiveKind;
using testing::bytesOf;
using testing::HangGuard;
using testing::ImageBuilder;
using testing::Member;
using testing::TempDir;

// Stands for the window's message queue: itemsWaiting posts, the window's thread waits.
class Mailbox {
public:
    std::function<void()> poster() {
        return [this] {
            {
                const std::lock_guard lock(mutex_);
                posted_ = true;
                ++posts_;
            }
            arrived_.notify_one();
        };
    }
    void waitForPost() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return posted_; });
        posted_ = false;
    }
    std::size_t posts() const {
        const std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    bool posted_ = false;
    std::size_t posts_ = 0;
};

struct DropResult {
    std::vector<DropReport> reports;
    DropSummary summary;
    DropProgress progress;
};

// A few at a time, so that partial takes are part of every test.
constexpr std::size_t kTakenAtOnce = 7;

// Takes everything as the window does, message by message, until the drop is finished.
DropResult takeToEnd(DropReading& reading, Mailbox& mailbox, std::vector<DropReport> reports = {}) {
    const HangGuard guard("a drop's reading", 60s);
    while (!reading.finished()) {
        mailbox.waitForPost();
        for (;;) {
            std::vector<DropReport> taken = reading.takeReports(kTakenAtOnce);
            const bool all = taken.size() < kTakenAtOnce;
            std::move(taken.begin(), taken.end(), std::back_inserter(reports));
            if (all) {
                break;
            }
        }
    }
    return DropResult{std::move(reports), reading.summary(), reading.progress()};
}

DropResult readDrop(const std::vector<std::string>& files, ReportOptions options = {}) {
    Mailbox mailbox;
    DropReading reading(files, options, mailbox.poster());
    return takeToEnd(reading, mailbox);
}

// Polls as a window's progress dialog does.
void waitForImages(const DropReading& reading, std::size_t count) {
    const HangGuard guard("reading " + std::to_string(count) + " images", 60s);
    while (reading.progress().imagesRead < count) {
        std::this_thread::sleep_for(1ms);
    }
}

// The listing as quarrow-list prints it: each line and a line feed.
std::string listingOf(const std::vector<DropReport>& reports) {
    std::string text;
    for (const DropReport& report : reports) {
        for (const std::string& line : report.lines) {
            text.append(line).append("\n");
        }
    }
    return text;
}

std::string quarrowListJ1(const std::vector<std::string>& files, const std::vector<std::string>& flags = {}) {
    std::vector<std::string> arguments{"-j", "1"};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    arguments.insert(arguments.end(), files.begin(), files.end());
    return testing::quarrowList(arguments).out;
}

// A folder of images, archives and faults inside, and a bare image beside it.
class DropReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path set = dir.path() / "set";
        std::filesystem::create_directories(set / "sub");
        testing::gamesImage().writeTo(set / "a.adf");
        testing::writeArchive(set / "b.zip", ArchiveKind{"zip", ""},
                              {Member{"m.adf", bytesOf(testing::workImage())},
                               Member{"blank.adf", bytesOf(ImageBuilder::blank())},
                               Member{"n.adz", testing::gzipped(bytesOf(testing::gamesImage()))}});
        ImageBuilder::blank().writeTo(set / "sub" / "c.adf");
        std::filesystem::create_symlink(set / "gone", set / "broken.adf");
        // A zip cut short in its first member: the archive cannot be read.
        const std::filesystem::path whole = dir.path() / "whole.zip";
        testing::writeArchive(whole, ArchiveKind{"zip", ""}, {Member{"x.adf", bytesOf(testing::workImage())}});
        std::ifstream in(whole, std::ios::binary);
        std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dir.writeBytes("set/damaged.zip", std::string_view(zip).substr(0, 60));
        dir.writeBytes("set/notes.txt", "not read");
        testing::workImage().writeTo(dir.path() / "plain.adf");
        folder = set.string();
        plain = (dir.path() / "plain.adf").string();
        missing = (dir.path() / "missing.adf").string();
    }

    TempDir dir;
    std::string folder;
    std::string plain;
    std::string missing;
};

struct OptionsCase {
    ReportOptions options;
    std::vector<std::string> flags;
};

TEST_F(DropReadingTest, ReportsAreQuarrowListsInItsOrderUnderEveryOption) {
    const OptionsCase cases[] = {{{true, true, false}, {}},
                                 {{false, true, false}, {"--no-label"}},
                                 {{true, false, false}, {"--no-list"}},
                                 {{false, false, false}, {"--no-label", "--no-list"}},
                                 {{false, false, true}, {"--ndos-only"}}};
    const std::vector<std::string> files{plain, folder, plain};
    for (const OptionsCase& each : cases) {
        const DropResult result = readDrop(files, each.options);
        const std::string expected = quarrowListJ1(files, each.flags);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(listingOf(result.reports), expected) << ::testing::PrintToString(each.flags);
        EXPECT_FALSE(result.summary.fileError);
        EXPECT_FALSE(result.summary.cancelled);
    }
}

TEST_F(DropReadingTest, EachReportNamesItsPathAndHoldsItsLinesWhateverBytesTheyHold) {
    // A line feed in a file name: the report's lines cannot come from splitting text.
    const std::string odd = (dir.path() / "odd\nname.adf").string();
    testing::gamesImage().writeTo(odd);
    const DropResult result = readDrop({odd, folder + "/b.zip"});
    ASSERT_EQ(result.reports.size(), 4u);
    TADFlib reader;
    EXPECT_EQ(result.reports[0].path, odd);
    EXPECT_EQ(result.reports[0].lines, reportFile(reader, odd, ReportOptions{}));
    EXPECT_EQ(result.reports[1].path, folder + "/b.zip/m.adf");
    EXPECT_EQ(result.reports[3].path, folder + "/b.zip/n.adz");
}

TEST_F(DropReadingTest, ErrorsInsideAreCountedAndTheDropGoesOn) {
    const DropResult result = readDrop({folder, plain});
    EXPECT_FALSE(result.summary.fileError);
    EXPECT_EQ(result.summary.insideErrors, 2u);
    ASSERT_EQ(result.summary.firstInsideErrors.size(), 2u);
    EXPECT_EQ(result.summary.firstInsideErrors[0], folder + "/broken.adf: File not found");
    EXPECT_TRUE(result.summary.firstInsideErrors[1].starts_with(folder + "/damaged.zip: "))
        << result.summary.firstInsideErrors[1];
    // The reports after the errors are there: the folder's last image and the bare one.
    ASSERT_FALSE(result.reports.empty());
    EXPECT_EQ(result.reports.back().path, plain);
    EXPECT_EQ(result.reports[result.reports.size() - 2].path, folder + "/sub/c.adf");
    // Jobs: a.adf, b.zip, broken.adf, damaged.zip, sub/c.adf and the bare image.
    EXPECT_EQ(result.progress.total, 6u);
    EXPECT_EQ(result.progress.filesRead, 6u);
    EXPECT_EQ(result.progress.currentPath, plain);
}

TEST_F(DropReadingTest, ADroppedFileThatCannotBeReadEndsTheDropAndKeepsTheReportsBefore) {
    struct FatalCase {
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const FatalCase cases[] = {{{plain}, {folder}}, {{folder, plain}, {plain}}, {{}, {plain, folder}}};
    for (const FatalCase& each : cases) {
        std::vector<std::string> files = each.before;
        files.push_back(missing);
        files.insert(files.end(), each.after.begin(), each.after.end());
        const DropResult result = readDrop(files);
        EXPECT_EQ(result.summary.fileError, "File not found.") << ::testing::PrintToString(files);
        EXPECT_EQ(listingOf(result.reports), each.before.empty() ? "" : quarrowListJ1(each.before));
        EXPECT_FALSE(result.summary.cancelled);
    }
}

// Many small files, each a disk that is not AmigaDOS (reported in four lines): in a folder,
// and as the members of one zip, which is one job however many images it holds.
class LongDropReadingTest : public ::testing::Test {
protected:
    static constexpr int kImages = 2000;

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "many");
        testing::ArchiveFile zip(dir.path() / "many.zip", ArchiveKind{"zip", ""});
        for (int i = 0; i < kImages; ++i) {
            const std::string name = std::to_string(100000 + i) + ".adf";
            dir.writeBytes("many/" + name, "x");
            zip.add(name, "x");
        }
        zip.close();
        folder = (dir.path() / "many").string();
        archive = (dir.path() / "many.zip").string();
    }

    // Each long drop: the folder, and the zip alone.
    std::vector<std::string> drops() const { return {folder, archive}; }

    TempDir dir;
    std::string folder;
    std::string archive;
};

TEST_F(LongDropReadingTest, CancelStopsTheReadingAndKeepsTheReportsSoFarInOrder) {
    for (const std::string& dropped : drops()) {
        Mailbox mailbox;
        DropReading reading({dropped}, ReportOptions{}, mailbox.poster());
        waitForImages(reading, 100);
        reading.cancel();
        const DropResult result = takeToEnd(reading, mailbox, reading.takeReports());
        EXPECT_TRUE(result.summary.cancelled) << dropped;
        EXPECT_FALSE(result.summary.fileError) << dropped;
        ASSERT_FALSE(result.reports.empty()) << dropped;
        // Reading waits for the window once enough are waiting; this window took none before cancelling.
        EXPECT_LE(result.reports.size(), DropReading::kMostWaiting) << dropped;
        EXPECT_TRUE(quarrowListJ1({dropped}).starts_with(listingOf(result.reports))) << dropped;
    }
}

// The window hears of the first reports at once, also of an archive's, whose job has not
// ended: told once, it is not told again until it takes them.
TEST_F(LongDropReadingTest, TheWindowIsToldOnceUntilItTakesAndReadingWaitsForIt) {
    for (const std::string& dropped : drops()) {
        const HangGuard guard("a long drop of " + dropped, 60s);
        Mailbox mailbox;
        DropReading reading({dropped}, ReportOptions{}, mailbox.poster());
        waitForImages(reading, DropReading::kMostWaiting);
        mailbox.waitForPost();
        EXPECT_EQ(mailbox.posts(), 1u) << dropped;
        const DropProgress waiting = reading.progress();
        EXPECT_EQ(waiting.imagesRead, DropReading::kMostWaiting) << dropped;
        if (dropped == archive) {
            EXPECT_EQ(waiting.filesRead, 0u) << "the archive's images are counted as they are read";
        }
        std::vector<DropReport> first = reading.takeReports();
        EXPECT_EQ(first.size(), DropReading::kMostWaiting) << dropped;
        const DropResult result = takeToEnd(reading, mailbox, std::move(first));
        EXPECT_EQ(result.reports.size(), static_cast<std::size_t>(kImages)) << dropped;
        EXPECT_EQ(listingOf(result.reports), quarrowListJ1({dropped})) << dropped;
        EXPECT_EQ(result.progress.total, dropped == archive ? 1u : static_cast<std::size_t>(kImages)) << dropped;
        EXPECT_EQ(result.progress.filesRead, result.progress.total) << dropped;
        EXPECT_FALSE(result.summary.cancelled) << dropped;
    }
}

TEST_F(LongDropReadingTest, DestroyingTheReadingAtAnyPointEndsItsThreads) {
    Mailbox mailbox;
    for (const std::string& dropped : drops()) {
        // While the folder is walked, while reading waits for a window that never takes, and
        // after a first take.
        {
            const HangGuard guard("destroying a reading at its start", 30s);
            DropReading reading({dropped, dropped}, ReportOptions{}, mailbox.poster());
        }
        {
            const HangGuard guard("destroying a reading that waits for the window", 30s);
            DropReading reading({dropped, dropped}, ReportOptions{}, mailbox.poster());
            waitForImages(reading, DropReading::kMostWaiting);
        }
        {
            const HangGuard guard("destroying a reading after a take", 30s);
            DropReading reading({dropped, dropped}, ReportOptions{}, mailbox.poster());
            waitForImages(reading, 1);
            EXPECT_FALSE(reading.takeReports().empty());
        }
    }
}

struct ErrorsTextCase {
    std::size_t count;
    std::vector<std::string> first;
    std::string text;
};

TEST(InsideErrorsText, CountsWhatCouldNotBeReadAndNamesTheFirstFew) {
    const ErrorsTextCase cases[] = {
        {0, {}, ""},
        {1, {"/d/a.zip: Damaged archive"}, "1 file, folder or member could not be read:\n/d/a.zip: Damaged archive"},
        {7,
         {"/d/1.adf: e", "/d/2.adf: e", "/d/3.adf: e", "/d/4.adf: e", "/d/5.adf: e"},
         "7 files, folders or members could not be read:\n/d/1.adf: e\n/d/2.adf: e\n/d/3.adf: e\n/d/4.adf: e\n"
         "/d/5.adf: e\n...and 2 more."},
    };
    for (const ErrorsTextCase& each : cases) {
        DropSummary summary;
        summary.insideErrors = each.count;
        summary.firstInsideErrors = each.first;
        EXPECT_EQ(insideErrorsText(summary), each.text);
    }
}

}  // namespace
}  // namespace quarrow::ui
