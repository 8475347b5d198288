// Image files that are not what a reader expects: sizes from empty to a sparse 4 GB file,
// files that are not regular files, very long paths and names with awkward bytes. Each
// load must end, read at most one image with one read, and report exactly.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HangGuard.h"
#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::HangGuard;
using testing::ImageBuilder;
using testing::TempDir;
using Keys = std::vector<std::string>;

constexpr std::int32_t kRoot = adf::kRootBlock;
constexpr std::chrono::seconds kMustEndWithin{10};
constexpr std::uint64_t kFourGigabytes = std::uint64_t{4} << 30;

// The disk every test writes in one form or another.
ImageBuilder faultsDisk() {
    ImageBuilder disk("Faults");
    disk.addFile(kRoot, "a", 1000);
    disk.addFile(disk.addDirectory(kRoot, "d"), "b");
    return disk;
}
const Keys kFaultsKeys{"/a", "d/b"};

// The process's read counters from /proc/self/io, which count every read the kernel serves.
struct ReadCounters {
    std::uint64_t bytes = 0;  // rchar
    std::uint64_t calls = 0;  // syscr
    std::uint64_t ownBytes = 0;  // what the read of these counters itself took

    static std::optional<ReadCounters> now() {
        const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        std::array<char, 1024> text{};
        const ssize_t got = ::read(fd, text.data(), text.size());
        ::close(fd);
        if (got <= 0) {
            return std::nullopt;
        }
        const std::string_view io(text.data(), static_cast<std::size_t>(got));
        ReadCounters counters;
        counters.ownBytes = static_cast<std::uint64_t>(got);
        if (!field(io, "rchar: ", counters.bytes) || !field(io, "syscr: ", counters.calls)) {
            return std::nullopt;
        }
        return counters;
    }

    // Reads made since `before`, not counting the read that took `before`.
    ReadCounters since(const ReadCounters& before) const {
        return {bytes - before.bytes - before.ownBytes, calls - before.calls - 1, 0};
    }

private:
    static bool field(std::string_view io, std::string_view name, std::uint64_t& value) {
        const auto at = io.find(name);
        if (at == std::string_view::npos) {
            return false;
        }
        const char* start = io.data() + at + name.size();
        return std::from_chars(start, io.data() + io.size(), value).ec == std::errc{};
    }
};

class FileFault : public ::testing::Test {
protected:
    Keys keys() const {
        Keys listed;
        for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
            listed.push_back(reader->listFile(i));
        }
        return listed;
    }

    // Loads path, guarded against a hang, and gives the reads it took.
    std::optional<ReadCounters> load(const std::string& path) {
        const HangGuard guard("loading " + path.substr(0, 200), kMustEndWithin);
        const auto before = ReadCounters::now();
        reader->loadFile(path);
        const auto after = ReadCounters::now();
        if (!before || !after) {
            return std::nullopt;
        }
        return after->since(*before);
    }

    TempDir dir;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

struct SizeCase {
    const char* what;
    std::uint64_t fileSize;  // the disk's bytes first, then zeros, or only the disk's first bytes
    std::uint64_t bytesRead;
    Keys expected;
};

class FileSize : public FileFault, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSize, IsReadWithOneReadOfAtMostOneImage) {
    const SizeCase& c = GetParam();
    std::vector<std::uint8_t> disk = faultsDisk().bytes();
    // Boot code in the boot blocks, so that the bytes of the short files are not zeros.
    for (std::size_t i = 0; i < 2 * adf::kBlockSize; ++i) {
        disk[i] = static_cast<std::uint8_t>(1 + i % 251);
    }
    const std::string path = (dir.path() / "sized.adf").string();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const auto written = static_cast<std::size_t>(std::min<std::uint64_t>(c.fileSize, disk.size()));
        ASSERT_EQ(::write(fd, disk.data(), written), static_cast<ssize_t>(written));
        // Past the first image: a hole, which reads as zeros, and a marker that must not be read.
        if (c.fileSize > disk.size()) {
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.fileSize)), 0);
            ASSERT_EQ(::pwrite(fd, "past", 4, static_cast<off_t>(disk.size())), 4);
        }
        ASSERT_EQ(::close(fd), 0);
    }

    // An earlier image whose bytes must not show past the end of this file.
    reader->loadFile(dir.writeBytes("earlier.adf", std::string(adf::kImageSize, '\xA5')));
    const auto reads = load(path);
    EXPECT_EQ(keys(), c.expected) << c.what;
    const auto image = reader->image();
    const auto loadedBytes = static_cast<std::size_t>(std::min<std::uint64_t>(c.fileSize, disk.size()));
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(loadedBytes), disk.begin()))
        << c.what;
    EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(loadedBytes), image.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << c.what;
    if (!reads) {
        GTEST_SKIP() << "no /proc/self/io: the number of reads is not checked";
    }
    EXPECT_EQ(reads->bytes, c.bytesRead) << c.what;
    EXPECT_EQ(reads->calls, c.bytesRead > 0 ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSize,
    ::testing::Values(SizeCase{"empty", 0, 0, {}}, SizeCase{"one byte", 1, 1, {}},
                      SizeCase{"a thousand bytes", 1000, 1000, {}},
                      SizeCase{"exactly one image", adf::kImageSize, adf::kImageSize, kFaultsKeys},
                      SizeCase{"double size", 2 * adf::kImageSize, adf::kImageSize, kFaultsKeys},
                      SizeCase{"a sparse 4 GB file", kFourGigabytes, adf::kImageSize, kFaultsKeys},
                      SizeCase{"one byte over 4 GB", kFourGigabytes + 1, adf::kImageSize, kFaultsKeys}),
    quarrow::testing::namedBy(&SizeCase::what));

struct SpecialCase {
    const char* what;
    // Makes the file; may hand back a descriptor to keep open while it is loaded.
    std::string (*make)(const TempDir&, int& keepOpen);
};

class SpecialFile : public FileFault, public ::testing::WithParamInterface<SpecialCase> {};

// Such files report no size, so nothing is read: the image stays empty, and opening
// them must not wait for a writer or read on for ever.
TEST_P(SpecialFile, LoadsAsAnEmptyImageWithoutBlocking) {
    const SpecialCase& c = GetParam();
    int keepOpen = -1;
    const std::string path = c.make(dir, keepOpen);
    const auto reads = load(path);
    if (keepOpen >= 0) {
        ::close(keepOpen);
    }
    EXPECT_TRUE(reader->loaded()) << c.what;
    EXPECT_EQ(reader->getBlockType(kRoot), "Data") << c.what;
    EXPECT_EQ(reader->fileCount(), 0) << c.what;
    EXPECT_TRUE(std::all_of(reader->image().begin(), reader->image().end(), [](std::uint8_t b) { return b == 0; }))
        << c.what;
    EXPECT_EQ(reportFile(*reader, path, ReportOptions{}),
              (ReportLines{"", path, "", "        Not a standard AmigaDOS disk"}))
        << c.what;
    if (reads) {
        EXPECT_EQ(reads->calls, 0u) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NotRegular, SpecialFile,
    ::testing::Values(SpecialCase{"a FIFO without a writer",
                                  [](const TempDir& d, int&) {
                                      const std::string fifo = (d.path() / "fifo").string();
                                      if (::mkfifo(fifo.c_str(), 0600) != 0) {
                                          throw std::runtime_error("mkfifo failed");
                                      }
                                      return fifo;
                                  }},
                      SpecialCase{"a FIFO holding the bytes of a disk",
                                  [](const TempDir& d, int& keepOpen) {
                                      const std::string fifo = (d.path() / "fifo").string();
                                      if (::mkfifo(fifo.c_str(), 0600) != 0) {
                                          throw std::runtime_error("mkfifo failed");
                                      }
                                      // Read and write, so that opening does not wait for a reader.
                                      keepOpen = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                                      const std::vector<std::uint8_t> disk = faultsDisk().bytes();
                                      if (keepOpen < 0 || ::write(keepOpen, disk.data(), 4096) != 4096) {
                                          throw std::runtime_error("cannot fill the FIFO");
                                      }
                                      return fifo;
                                  }},
                      SpecialCase{"/dev/zero, which never ends", [](const TempDir&, int&) { return std::string("/dev/zero"); }},
                      SpecialCase{"/dev/null", [](const TempDir&, int&) { return std::string("/dev/null"); }}),
    quarrow::testing::namedBy(&SpecialCase::what));

TEST_F(FileFault, ZeroByteInAPathIsAnInvalidFilename) {
    // The system would open the name up to the zero byte: a file that was not asked for.
    const std::string disk = dir.write("disk.adf", faultsDisk());
    try {
        reader->loadFile(disk + std::string("\0.txt", 5));
        FAIL() << "a path cut short at its zero byte loaded";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "Invalid filename");
    }
    EXPECT_FALSE(reader->loaded());
}

TEST_F(FileFault, PathOf4000CharactersLoadsAndIsReportedAsGiven) {
    // Folders of 200-character names, and a file name that makes up the rest.
    std::filesystem::path folder = dir.path();
    const std::string segment(200, 'p');
    while (folder.string().size() + 1 + segment.size() + 1 + 50 < 4000) {
        folder /= segment;
    }
    std::filesystem::create_directories(folder);
    const std::size_t nameLength = 4000 - folder.string().size() - 1;
    const std::string name = std::string(nameLength - 4, 'n') + ".adf";
    const std::string path = (folder / name).string();
    ASSERT_EQ(path.size(), 4000u);
    faultsDisk().writeTo(path);

    const ReportLines lines = reportFile(*reader, path, ReportOptions{});
    EXPECT_EQ(lines, (ReportLines{"", path, "", "        Disk Label: Faults", "", "       /a", "       d/b"}));
}

struct NameCase {
    const char* what;
    const char* name;
};

class AwkwardFileName : public FileFault, public ::testing::WithParamInterface<NameCase> {};

TEST_P(AwkwardFileName, LoadsAndShowsThePathByteForByte) {
    const NameCase& c = GetParam();
    const std::string path = dir.write(c.name, faultsDisk());
    EXPECT_EQ(reportFile(*reader, path, ReportOptions{}),
              (ReportLines{"", path, "", "        Disk Label: Faults", "", "       /a", "       d/b"}))
        << c.what;

    const std::string missing = path + ".gone";
    try {
        reader->loadFile(missing);
        ADD_FAILURE() << c.what << ": a missing file loaded";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "File not found") << c.what;
    }
    EXPECT_EQ(reader->fileName(), missing) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardFileName,
                         ::testing::Values(NameCase{"spaces", "  a disk with spaces .adf"},
                                           NameCase{"quotes", "\"double\" and 'single' quotes.adf"},
                                           NameCase{"a newline", "two\nlines.adf"},
                                           NameCase{"Latin-1 bytes, not UTF-8", "caf\xE9 \xFF\xFE.adf"},
                                           NameCase{"a broken UTF-8 sequence", "half \xE2\x82.adf"},
                                           NameCase{"a leading dash", "-rf.adf"}),
                         quarrow::testing::namedBy(&NameCase::what));

}  // namespace
}  // namespace quarrow
