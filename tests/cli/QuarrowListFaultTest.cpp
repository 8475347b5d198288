// quarrow-list on damaged disks, files that are not disks and paths that cannot be
// opened: it must end, report what it can exactly and go on past what it cannot.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

constexpr std::int32_t kRoot = adf::kRootBlock;
constexpr const char* kEndsWithin = "60";  // seconds; `timeout` then kills it and the status is 137

// Runs the program under timeout with SIGKILL, so a run that never ends is killed after
// kEndsWithin seconds and fails the exit status check instead of hanging the test. The files come
// after the program path, in the order given.
ProcessResult quarrowList(const std::vector<std::string>& files) {
    std::vector<std::string> arguments{"/usr/bin/timeout", "-s", "KILL", kEndsWithin, QUARROW_LIST_PATH};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return runProcess(arguments);
}

// The full report for a file that is not a standard disk: an empty line, the path, an empty line
// and the indented message, all with LF line ends.
std::string ndosReport(const std::string& path) { return "\n" + path + "\n\n        Not a standard AmigaDOS disk\n"; }

class QuarrowListFaults : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(QuarrowListFaults, DamagedDisksAndSpecialFilesEndAndAreReportedExactly) {
    // The file "loop" names itself as its next in chain, and dirB names its own parent dirA as its
    // next. A walk that followed these links without remembering what it had seen would never end.
    ImageBuilder cycles("Cycles");
    const auto loop = cycles.addFile(kRoot, "loop");
    cycles.setNextInChain(loop, static_cast<std::uint32_t>(loop));
    const auto a = cycles.addDirectory(kRoot, "dirA");
    const auto b = cycles.addDirectory(a, "dirB");
    cycles.addFile(b, "inB");
    cycles.setNextInChain(b, static_cast<std::uint32_t>(a));
    // Only the first empty root slot is changed, and then the loop stops; if the root table has no
    // empty slot, no out-of-range pointer is added at all.
    for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
        if (cycles.longAt(kRoot, adf::kHashTableOffset + 4 * slot) == 0) {
            cycles.setHashSlot(kRoot, slot, 0xFFFFFFFF);  // outside the image
            break;
        }
    }
    const std::string cyclesDisk = dir.write("cycles.adf", cycles);

    ImageBuilder diamond("Diamond");
    std::int32_t above = kRoot;
    // Every hash slot of each level points to the one directory of the next level, 40 levels deep.
    // A walk that entered each slot afresh would make a number of visits that grows as the slot
    // count to the fortieth power.
    for (int level = 0; level < 40; ++level) {
        const auto directory = diamond.addLooseHeader(adf::kStUserDir, std::string("l").append(std::to_string(level)), above);
        for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
            diamond.setHashSlot(above, slot, static_cast<std::uint32_t>(directory));
        }
        above = directory;
    }
    // The expected list holds "l39/bottom" only once, so each directory must be listed once
    // however many slots lead to it.
    diamond.addFile(above, "bottom");
    const std::string diamondDisk = dir.write("diamond.adf", diamond);

    // A 4 GB file that is mostly a hole: only its first image counts.
    const std::string sparse = dir.write("sparse \"4 GB\"\n.adf", cycles);
    // The size is 4 << 30, which is 4294967296 bytes. The report must still match the cycles
    // listing, and the path line shows the name's quotes, space and line end exactly as given.
    std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);

    const std::string fifo = (dir.path() / "fifo").string();
    // A FIFO that no one writes to must still get a report as not a disk, within the time limit.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = dir.writeBytes("empty.adf", "");

    // /dev/zero never ends and the empty file has no bytes, and both are expected as not-a-disk
    // reports in argument order.
    const ProcessResult result = quarrowList({cyclesDisk, fifo, diamondDisk, "/dev/zero", sparse, empty});
    // None of these inputs counts as a failure to open, so the status is 0 and stderr stays empty.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    const std::string cyclesList = "\n\n        Disk Label: Cycles\n\n       /loop\n       dirB/inB\n";
    EXPECT_EQ(result.out, "\n" + cyclesDisk + cyclesList + ndosReport(fifo) + "\n" + diamondDisk +
                              "\n\n        Disk Label: Diamond\n\n       l39/bottom\n" + ndosReport("/dev/zero") + "\n" +
                              sparse + cyclesList + ndosReport(empty));
}

TEST_F(QuarrowListFaults, PathsThatCannotBeOpenedAreNamedOnStderrAndTheRestIsReported) {
    // The good disk's name holds a byte that is not valid text and a line end, and it is given
    // twice to show that it is reported twice.
    const std::string good = dir.write("good\xFF disk\n.adf", ImageBuilder("Good"));
    // A 4000-character name is longer than common filesystems allow for a single component, so
    // opening it fails.
    const std::string longName = (dir.path() / std::string(4000, 'n')).string();
    // A path that goes through a regular file as if it were a folder cannot be opened either.
    const std::string throughFile = good + "/inside.adf";
    const std::string socket = (dir.path() / "socket").string();
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most the buffer size minus one is copied, so the zero left by the {} initialiser
        // still ends the path.
        socket.copy(address.sun_path, sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    const ProcessResult result = quarrowList({longName, good, throughFile, socket, good});
    // Three failed paths make the status 1. The stderr lines follow the order of the arguments,
    // and both good reports are still printed.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "quarrow-list: " + longName + ": Invalid filename\n" + "quarrow-list: " + throughFile +
                              ": Invalid filename\n" + "quarrow-list: " + socket + ": I/O error 6\n");
    // An image with no files ends its report after the label and one empty line.
    const std::string goodReport = "\n" + good + "\n\n        Disk Label: Good\n\n";
    EXPECT_EQ(result.out, goodReport + goodReport);
}

}  // namespace
}  // namespace quarrow
