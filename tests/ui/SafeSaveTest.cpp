// writeFileReplacing: the new file replaces the old only when it is whole and on the disk;
// any failure, on full and read-only file systems too, leaves the old file byte for byte
// and nothing beside it.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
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

// A descriptor the test opened, closed when it ends.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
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

// Modes the umask would not give a new file, each bit class set on its own somewhere.
class SafeSaveKeepsPermissions : public ::testing::TestWithParam<mode_t> {};

TEST_P(SafeSaveKeepsPermissions, ReplacesAFileAndKeepsItsMode) {
    const TempDir folder;
    const Umask mask(027);
    const fs::path target = folder.path() / "results.txt";
    writeBytes(target, kOldListing);
    ASSERT_EQ(::chmod(target.c_str(), GetParam()), 0);

    EXPECT_FALSE(writeFileReplacing(target, "new\r\n"));
    EXPECT_EQ(readBytes(target), "new\r\n");
    EXPECT_EQ(permissionsOf(target), GetParam());
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
}

INSTANTIATE_TEST_SUITE_P(Modes, SafeSaveKeepsPermissions, ::testing::Values(0640, 0604, 0644, 0600, 0755),
                         [](const auto& test) {
                             std::ostringstream name;
                             name << "mode" << std::oct << test.param;
                             return name.str();
                         });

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

// ---- names that lead elsewhere ----

// What a name is, without following it: "file", "link to X", "fifo", "folder" or "missing".
std::string kindOf(const fs::path& name) {
    const fs::file_status status = fs::symlink_status(name);
    switch (status.type()) {
    case fs::file_type::regular:
        return "file";
    case fs::file_type::symlink:
        return "link to " + fs::read_symlink(name).string();
    case fs::file_type::fifo:
        return "fifo";
    case fs::file_type::character:
        return "character device";
    case fs::file_type::directory:
        return "folder";
    case fs::file_type::not_found:
        return "missing";
    default:
        return "other";
    }
}

// Links made in a folder of their own, away from the working folder, so that a relative link
// read against the working folder leads nowhere.
struct LinkCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link, what it holds
    const char* saved;           // the name the save is given
    const char* written;         // the file that must hold the new listing; nullptr: none
    std::errc error;             // when nothing is written
};

void PrintTo(const LinkCase& given, std::ostream* out) { *out << given.name; }

const LinkCase kLinkCases[] = {
    {"relativeLinkInAnotherFolder", {{"links/results.txt", "../real/results.txt"}}, "links/results.txt",
     "real/results.txt", {}},
    {"chainOfTwoLinks", {{"links/results.txt", "../links2/next.txt"}, {"links2/next.txt", "../real/results.txt"}},
     "links/results.txt", "real/results.txt", {}},
    {"linkInALinkedFolder", {{"links/via", "../links2"}, {"links2/next.txt", "../real/results.txt"}},
     "links/via/next.txt", "real/results.txt", {}},
    {"danglingLinkCreatesItsFile", {{"links/results.txt", "../real/new.txt"}}, "links/results.txt", "real/new.txt", {}},
    {"danglingChainCreatesTheLastFile",
     {{"links/results.txt", "../links2/next.txt"}, {"links2/next.txt", "../real/new.txt"}}, "links/results.txt",
     "real/new.txt", {}},
    {"danglingLinkIntoAMissingFolder", {{"links/results.txt", "../missing/new.txt"}}, "links/results.txt", nullptr,
     std::errc::no_such_file_or_directory},
    {"linkToItself", {{"links/results.txt", "results.txt"}}, "links/results.txt", nullptr,
     std::errc::too_many_symbolic_link_levels},
    {"loopOfTwoLinks", {{"links/results.txt", "../links2/next.txt"}, {"links2/next.txt", "../links/results.txt"}},
     "links/results.txt", nullptr, std::errc::too_many_symbolic_link_levels},
    {"linkToAFolder", {{"links/results.txt", "../real"}}, "links/results.txt", nullptr, std::errc::is_a_directory},
};

// Makes another folder the working folder for one test.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(old_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path old_;
};

class SafeSaveThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SafeSaveThroughLinks, WritesWhereTheLinksLeadAndKeepsThem) {
    const LinkCase& given = GetParam();
    const TempDir folder;
    for (const char* sub : {"links", "links2", "real", "working", "working/deeper"}) {
        fs::create_directory(folder.path() / sub);
    }
    // Links read against the working folder would lead in here, where nothing matches.
    const WorkingFolder working(folder.path() / "working" / "deeper");
    const fs::path old = folder.path() / "real" / "results.txt";
    writeBytes(old, kOldListing);
    for (const auto& [link, holds] : given.links) {
        fs::create_symlink(holds, folder.path() / link);
    }
    const auto kindsOfLinks = [&] {
        std::vector<std::string> kinds;
        for (const auto& link : given.links) {
            kinds.push_back(kindOf(folder.path() / link.first));
        }
        return kinds;
    };
    const std::vector<std::string> linksBefore = kindsOfLinks();
    std::map<std::string, std::vector<std::string>> namesAfter;
    for (const char* sub : {"links", "links2", "real", "working", "working/deeper"}) {
        namesAfter[sub] = namesIn(folder.path() / sub);
    }
    if (given.written != nullptr && !fs::exists(folder.path() / given.written)) {
        const fs::path written(given.written);
        std::vector<std::string>& names = namesAfter[written.parent_path().string()];
        names.push_back(written.filename().string());
        std::sort(names.begin(), names.end());
    }

    const std::error_code error = writeFileReplacing(folder.path() / given.saved, "new\r\n");

    EXPECT_EQ(kindsOfLinks(), linksBefore);
    if (given.written != nullptr) {
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(kindOf(folder.path() / given.written), "file");
        EXPECT_EQ(readBytes(folder.path() / given.written), "new\r\n");
    } else {
        EXPECT_EQ(error, given.error) << error.message();
        EXPECT_EQ(readBytes(old), kOldListing);
    }
    // Nothing else appeared, and nothing was left beside a link or the file.
    for (const auto& [sub, names] : namesAfter) {
        EXPECT_EQ(namesIn(folder.path() / sub), names) << sub;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SafeSaveThroughLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A chain of links as long as the kernel follows in one lookup (40), and one link longer:
// the save follows as far as open() does, no further, and a refused chain leaves every link
// and the file as they were.
struct ChainCase {
    int links;
    bool saved;
};

void PrintTo(const ChainCase& given, std::ostream* out) { *out << given.links << " links"; }

class SafeSaveThroughAChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(SafeSaveThroughAChain, FollowsAsManyLinksAsTheKernel) {
    const ChainCase& given = GetParam();
    const TempDir folder;
    fs::create_directory(folder.path() / "links");
    fs::create_directory(folder.path() / "real");
    const fs::path file = folder.path() / "real" / "results.txt";
    writeBytes(file, kOldListing);
    // link1 -> link2 -> ... -> linkN -> ../real/results.txt
    const auto linkName = [](int n) { return "link" + std::to_string(n); };
    for (int n = 1; n < given.links; ++n) {
        fs::create_symlink(linkName(n + 1), folder.path() / "links" / linkName(n));
    }
    fs::create_symlink("../real/results.txt", folder.path() / "links" / linkName(given.links));
    const fs::path first = folder.path() / "links" / linkName(1);
    // What any program opening the name meets.
    {
        const OpenFile opened(::open(first.c_str(), O_RDONLY | O_CLOEXEC));
        const int openError = errno;
        EXPECT_EQ(opened.get() >= 0, given.saved) << "open() says " << std::strerror(openError);
    }

    const std::error_code error = writeFileReplacing(first, "new\r\n");

    if (given.saved) {
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(readBytes(file), "new\r\n");
    } else {
        EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels) << error.message();
        EXPECT_EQ(readBytes(file), kOldListing);
    }
    EXPECT_EQ(namesIn(folder.path() / "real"), std::vector<std::string>{"results.txt"});
    EXPECT_EQ(namesIn(folder.path() / "links").size(), static_cast<std::size_t>(given.links));
    for (int n = 1; n <= given.links; ++n) {
        EXPECT_TRUE(fs::is_symlink(folder.path() / "links" / linkName(n))) << linkName(n);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SafeSaveThroughAChain,
                         ::testing::Values(ChainCase{40, true}, ChainCase{41, false}),
                         [](const auto& test) { return std::to_string(test.param.links) + "Links"; });

// ---- devices and FIFOs: written into, never replaced ----

// Everything the FIFO holds now, without waiting for more.
std::string drain(int fd) {
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

constexpr auto kPatience = std::chrono::seconds(10);

// Saves on a thread of its own, so that a save that waits for ever fails the test instead
// of hanging it; unblock() must then let the save end.
template <typename Unblock>
std::error_code saveWithin(const fs::path& target, std::string_view bytes, Unblock unblock, bool& waited) {
    std::future<std::error_code> saved = std::async(std::launch::async, [&] { return writeFileReplacing(target, bytes); });
    waited = saved.wait_for(kPatience) != std::future_status::ready;
    if (waited) {
        unblock();
    }
    return saved.get();
}

class SafeSaveIntoFifo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(fifo_.c_str(), 0644), 0) << std::strerror(errno); }
    const TempDir folder_;
    const fs::path fifo_ = folder_.path() / "pipe.txt";
};

TEST_F(SafeSaveIntoFifo, ReaderGetsTheListingAndTheFifoStays) {
    const fs::path link = folder_.path() / "link.txt";
    fs::create_symlink("pipe.txt", link);
    fs::create_directory(folder_.path() / "working");
    const WorkingFolder working(folder_.path() / "working");
    for (const fs::path& target : {fifo_, link}) {
        OpenFile reader(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_GE(reader.get(), 0);
        EXPECT_FALSE(writeFileReplacing(target, kOldListing)) << target;
        EXPECT_EQ(drain(reader.get()), kOldListing) << target;
        EXPECT_EQ(kindOf(fifo_), "fifo");
        EXPECT_EQ(kindOf(link), "link to pipe.txt");
        EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{"link.txt", "pipe.txt", "working"}));
        EXPECT_TRUE(namesIn(folder_.path() / "working").empty());
    }
}

TEST_F(SafeSaveIntoFifo, NoReaderFailsAtOnce) {
    bool waited = false;
    const std::error_code error = saveWithin(fifo_, "new\r\n", [&] { OpenFile(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK)); }, waited);
    EXPECT_FALSE(waited) << "the save waited for a reader";
    EXPECT_EQ(error, std::errc::no_such_device_or_address) << error.message();
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"pipe.txt"});
    EXPECT_EQ(kindOf(fifo_), "fifo");
}

// A listing larger than the pipe holds, read slowly: the save waits for the reader as any
// writer does.
TEST_F(SafeSaveIntoFifo, SlowReaderGetsEveryByte) {
    const std::string listing = listingOf(1024 * 1024);
    OpenFile reader(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_GE(reader.get(), 0);
    std::string received;
    std::future<std::error_code> saved = std::async(std::launch::async, [&] { return writeFileReplacing(fifo_, listing); });
    pollfd readable{reader.get(), POLLIN, 0};
    while (received.size() < listing.size() && ::poll(&readable, 1, 10000) > 0) {
        const std::string more = drain(reader.get());
        if (more.empty()) {
            break;  // the writer has gone
        }
        received += more;
    }
    ASSERT_EQ(saved.wait_for(kPatience), std::future_status::ready);
    EXPECT_FALSE(saved.get());
    EXPECT_EQ(received.size(), listing.size());
    EXPECT_TRUE(received == listing);
}

// A reader that stops reading and goes away: the save reports the broken pipe, and the
// program lives on (SIGPIPE would end it).
TEST_F(SafeSaveIntoFifo, ReaderGoingAwayFailsTheSave) {
    const std::string listing = listingOf(1024 * 1024);
    OpenFile reader(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_GE(reader.get(), 0);
    std::future<std::error_code> saved = std::async(std::launch::async, [&] { return writeFileReplacing(fifo_, listing); });
    pollfd readable{reader.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 10000), 1);
    std::array<char, 16> firstBytes{};
    EXPECT_EQ(::read(reader.get(), firstBytes.data(), firstBytes.size()), 16);
    reader.close();
    ASSERT_EQ(saved.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(saved.get(), std::errc::broken_pipe);
    EXPECT_EQ(kindOf(fifo_), "fifo");
}

// A null device made for the test (only root may make one): a link to a device writes into
// it, and the node stays as it was. The node lives in the test's folder, so that a fault
// here can replace nothing the system needs.
TEST(SafeSave, DeviceIsWrittenIntoAndStays) {
    const TempDir folder;
    const fs::path device = folder.path() / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
    }
    const fs::path link = folder.path() / "results.txt";
    fs::create_symlink(device, link);
    for (const fs::path& target : {device, link}) {
        EXPECT_FALSE(writeFileReplacing(target, kOldListing)) << target;
        struct stat info {};
        ASSERT_EQ(::lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << target;
        EXPECT_EQ(info.st_rdev, ::makedev(1, 3)) << target;
        EXPECT_EQ(kindOf(link), "link to " + device.string());
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"null", "results.txt"}));
    }
}

// A block device is a whole disk: a listing must neither be written onto it nor take its
// name. The node is made in the test's folder with a number no driver here answers (240 is
// for local use), so that even a save that wrongly opened it could write nowhere.
TEST(SafeSave, BlockDeviceIsRefusedAndStays) {
    const TempDir folder;
    const fs::path device = folder.path() / "disk";
    const dev_t number = ::makedev(240, 0);
    if (::mknod(device.c_str(), S_IFBLK | 0644, number) != 0) {
        GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
    }
    if (const OpenFile live(::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); live.get() >= 0) {
        GTEST_SKIP() << "block device 240,0 has a driver on this machine: not written near";
    }
    const fs::path link = folder.path() / "results.txt";
    fs::create_symlink("disk", link);
    for (const fs::path& target : {device, link}) {
        EXPECT_EQ(writeFileReplacing(target, kOldListing), std::errc::operation_not_supported) << target;
        struct stat info {};
        ASSERT_EQ(::lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISBLK(info.st_mode)) << target;
        EXPECT_EQ(info.st_rdev, number) << target;
        EXPECT_EQ(kindOf(link), "link to disk");
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"disk", "results.txt"}));
    }
}

TEST(SafeSave, SocketIsRefusedAndStays) {
    const TempDir folder;
    const fs::path socketFile = folder.path() / "results.txt";
    ASSERT_EQ(::mknod(socketFile.c_str(), S_IFSOCK | 0644, 0), 0) << std::strerror(errno);
    EXPECT_EQ(writeFileReplacing(socketFile, "new\r\n"), std::errc::operation_not_supported);
    EXPECT_EQ(fs::symlink_status(socketFile).type(), fs::file_type::socket);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"results.txt"});
}

}  // namespace
}  // namespace quarrow::ui
