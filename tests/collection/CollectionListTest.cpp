// quarrow-list on archives, compressed images, folders and standard input: each image
// member's report is the bare image's with the path changed.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "CollectionTestSupport.h"
#include "FixtureImages.h"
#include "HangGuard.h"
#include "TempDir.h"

namespace quarrow::testing {
namespace {

// Each test gets a scratch folder holding three bare images, written before the test body runs;
// their paths are the references that member reports are compared with through bareReport.
class Collection : public ::testing::Test {
protected:
    // The member fields hold the paths that dir.write returns, so tests can name the images
    // without rebuilding them.
    void SetUp() override {
        gamesDisk = dir.write("games.adf", gamesImage());
        workDisk = dir.write("work.adf", workImage());
        blankDisk = dir.write("blank.adf", ImageBuilder::blank());
    }

    // Only joins the name under the scratch folder; nothing is created, so writeArchive or
    // copy_file must make the file.
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
    std::string gamesDisk;
    std::string workDisk;
    std::string blankDisk;
};

// The archive's file name and the ArchiveKind handed to writeArchive, which is brace-built from a
// format name and a compression filter name, left empty for zip and 7z in the cases below.
struct FormatCase {
    std::string fileName;
    ArchiveKind kind;
};

// gtest prints a parameter through this in failure messages, so a failing format is shown by its
// file name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const FormatCase& format) { return out << format.fileName; }

// Inherits the fixture, so every format gets freshly written reference images from SetUp.
class ArchiveFormat : public Collection, public ::testing::WithParamInterface<FormatCase> {};

// Members in stored order; a text file and a nested archive are skipped, a gzipped image
// is read, and names are matched in any case.
TEST_P(ArchiveFormat, EachImageMemberReportsAsTheBareImageWithItsPath) {
    const FormatCase& format = GetParam();
    const std::string archive = path(format.fileName);
    // Seven members, but only five reports are expected: readme.txt and inner.zip give nothing,
    // even though inner.zip begins with a zip signature. The name endings .ADZ and .Adf.Gz check
    // that matching ignores case, and "\xC3\xA4" is the UTF-8 encoding of ä.
    writeArchive(archive, format.kind,
                 {Member{"games.adf", bytesOf(gamesImage())}, Member{"readme.txt", "not an image"},
                  Member{"inner.zip", "PK\x03\x04 not opened"}, Member{"Disks/WORK.ADZ", gzipped(bytesOf(workImage()))},
                  Member{"Disks/blank.adf.gz", gzipped(bytesOf(ImageBuilder::blank()))},
                  Member{"Disks/Games.Adf.Gz", gzipped(bytesOf(gamesImage()))},
                  Member{"Spiel \xC3\xA4.adf", bytesOf(gamesImage())}});
    // No shared pipe here, so stderr is captured on its own and must be empty even when the
    // archive holds members that are not images.
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // Names are UTF-8, also those a format stores as UTF-16 (7z), whatever the locale.
    EXPECT_EQ(result.out, bareReport(gamesDisk, archive + "/games.adf") +
                              bareReport(workDisk, archive + "/Disks/WORK.ADZ") +
                              bareReport(blankDisk, archive + "/Disks/blank.adf.gz") +
                              bareReport(gamesDisk, archive + "/Disks/Games.Adf.Gz") +
                              bareReport(gamesDisk, archive + "/Spiel \xC3\xA4.adf"));
}

// Seven formats, covering zip both deflated and stored, 7z, and tar plain and under gzip, bzip2
// and xz, with pax, ustar and gnutar headers.
INSTANTIATE_TEST_SUITE_P(
    Formats, ArchiveFormat,
    ::testing::Values(FormatCase{"set.zip", {"zip", ""}}, FormatCase{"stored.zip", {"zip", "", "zip:compression=store"}},
                      FormatCase{"set.7z", {"7zip", ""}}, FormatCase{"set.tar", {"pax", ""}},
                      FormatCase{"set.tar.gz", {"pax", "gzip"}}, FormatCase{"set.tar.bz2", {"ustar", "bzip2"}},
                      FormatCase{"set.tar.xz", {"gnutar", "xz"}}),
    [](const ::testing::TestParamInfo<FormatCase>& caseInfo) {
        // gtest accepts only letters, digits and underscores in parameter names, so "set.tar.gz"
        // becomes "set_tar_gz".
        std::string name = caseInfo.param.fileName;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Made by a real LhA tool (data/make-lha.sh) from the builder's images.
TEST_F(Collection, LhaMembersReportAsTheBareImages) {
    const std::string archive = path("images.lha");
    std::filesystem::copy_file(LHA_FIXTURE, archive);
    std::string expected;
    // One scratch file, bare.adf, is rewritten on each pass, so each member's report has to be
    // taken in the same pass, before the next member's bytes replace it.
    for (const Member& member : lhaFixtureMembers()) {
        const std::string bare = dir.writeBytes("bare.adf", member.bytes);
        expected += bareReport(bare, archive + "/" + member.name);
    }
    // The expected reports follow lhaFixtureMembers' order, so the fixture and that list must name
    // the members in the order the archive stores them.
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

// Amiga LhA and jlha store names in Latin-1: shown as their bytes, as names on a disk are.
TEST_F(Collection, LhaNamesInLatin1AreShownAsTheirBytes) {
    const std::string archive = path("latin1-names.lha");
    std::filesystem::copy_file(std::string(FIXTURE_DIR) + "/latin1-names.lha", archive);
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // "\xC4" is the Latin-1 byte for Ä, passed through unchanged, unlike the UTF-8 "\xC3\xA4" that
    // the format test expects.
    EXPECT_EQ(result.out, bareReport(gamesDisk, archive + "/a.adf") + bareReport(workDisk, archive + "/\xC4rger.adf") +
                              bareReport(blankDisk, archive + "/z.adf"));
}

// A disk whose last block holds a file's header: a member is read to its last byte, or that
// file is lost.
TEST_F(Collection, MembersAreReadToTheImagesLastByte) {
    ImageBuilder last("Last");
    last.addFile(adf::kRootBlock, "First");
    // The empty body is intended: allocateBlock is called until it returns 1758 or more, which
    // leaves block 1759 free for the next file.
    while (last.allocateBlock() < 1758) {
    }
    // An 880 KiB disk has 1760 blocks of 512 bytes (901,120 bytes), numbered 0 to 1759, so this
    // pins Final's header to the very last block.
    ASSERT_EQ(last.addFile(adf::kRootBlock, "Final"), 1759);
    const std::string bare = dir.write("last.adf", last);
    // Each format carries the image both raw and gzipped, so both a plain read and a decompressed
    // read must reach the final byte.
    for (const FormatCase& format : {FormatCase{"last.zip", {"zip", ""}}, FormatCase{"last.7z", {"7zip", ""}},
                                     FormatCase{"last.tar.gz", {"pax", "gzip"}}, FormatCase{"last.tar", {"pax", ""}}}) {
        const std::string archive = path(format.fileName);
        writeArchive(archive, format.kind, {Member{"last.adf", bytesOf(last)}, Member{"last.adz", gzipped(bytesOf(last))}});
        const std::string expected = bareReport(bare, archive + "/last.adf") + bareReport(bare, archive + "/last.adz");
        // This guards the test itself: if the bare report did not list /Final, an equal comparison
        // would prove nothing about the last block.
        ASSERT_NE(expected.find("/Final"), std::string::npos);
        EXPECT_EQ(quarrowList({archive}).out, expected) << format.fileName;
    }
}

// A tar's hard link is a second name of a member before it: the same report under its own
// name, in every form.
TEST_F(Collection, TarHardLinkReportsAsTheImageItNames) {
    const std::string archive = path("links.tar.gz");
    // A Member's fourth field names the earlier member that the entry is a hard link to; the
    // link's bytes are left empty.
    writeArchive(archive, {"pax", "gzip"},
                 {Member{"disks/games.adf", bytesOf(gamesImage())}, Member{"Copy of games.adf", "", "", "disks/games.adf"},
                  Member{"blank.adf", bytesOf(ImageBuilder::blank())}, Member{"b2.adf", "", "", "blank.adf"}});
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, bareReport(gamesDisk, archive + "/disks/games.adf") +
                              bareReport(gamesDisk, archive + "/Copy of games.adf") +
                              bareReport(blankDisk, archive + "/blank.adf") + bareReport(blankDisk, archive + "/b2.adf"));
    // Checks the link in JSON as well: games holds the bare image's line, and linked is everything
    // from its "amigados" key to its closing newline.
    const std::string json = quarrowList({"--json", archive}).out;
    const std::string games = quarrowList({"--json", gamesDisk}).out;
    const std::string linked = games.substr(games.find(",\"amigados\""));
    // This only matches if "path" comes first and the link's object ends exactly as the bare
    // image's line does, so the label and file list must be the same too.
    EXPECT_NE(json.find("{\"path\":\"" + archive + "/Copy of games.adf\"" + linked), std::string::npos) << json;
    // The games disk is an AmigaDOS disk and is left out under --ndos-only, so only blank.adf and
    // its link b2.adf remain.
    EXPECT_EQ(quarrowList({"--ndos-only", archive}).out,
              bareReport(blankDisk, archive + "/blank.adf", {"--ndos-only"}) +
                  bareReport(blankDisk, archive + "/b2.adf", {"--ndos-only"}));
}

TEST_F(Collection, GzippedImageIsTheImageWhateverItsName) {
    const std::string adz = dir.writeBytes("games.adz", gzipped(bytesOf(gamesImage())));
    // A file with no extension at all, so only its gzip content can tell that it holds an image.
    const std::string unnamed = dir.writeBytes("disk", gzipped(bytesOf(workImage())));
    const ProcessResult result = quarrowList({"--no-label", adz, unnamed});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, bareReport(gamesDisk, adz, {"--no-label"}) + bareReport(workDisk, unnamed, {"--no-label"}));
}

// Content decides: an image named like an archive is an image, an archive named like an
// image is an archive, and an archive without images is not an AmigaDOS disk, as before.
TEST_F(Collection, ContentNotNameDecides) {
    // An image's bytes under a .zip name, listed as a bare image at its own path with no member
    // part.
    const std::string imageNamedZip = dir.write("games.zip", gamesImage());
    const std::string zipNamedAdf = path("work.adf.zipped");
    writeArchive(zipNamedAdf, {"zip", ""}, {Member{"work.adf", bytesOf(workImage())}});
    // A zip with no image members gets the same "Not a standard AmigaDOS disk" report as a bare
    // file that holds no disk, and the exit status stays 0.
    const std::string noImages = path("docs.zip");
    writeArchive(noImages, {"zip", ""}, {Member{"readme.txt", "text"}});
    const ProcessResult result = quarrowList({imageNamedZip, zipNamedAdf, noImages});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, bareReport(gamesDisk, imageNamedZip) + bareReport(workDisk, zipNamedAdf + "/work.adf") +
                              "\n" + noImages + "\n\n        Not a standard AmigaDOS disk\n");
}

TEST_F(Collection, OptionsApplyToEachMember) {
    const std::string archive = path("set.zip");
    writeArchive(archive, {"zip", ""},
                 {Member{"games.adf", bytesOf(gamesImage())}, Member{"blank.adf", bytesOf(ImageBuilder::blank())}});
    // Each option set goes before the archive path; the member reports must match bareReport under
    // the same options, and options.front() labels any failure.
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--ndos-only"}, {"--no-list", "--crlf"}, {"--no-label"}}) {
        std::vector<std::string> arguments = options;
        arguments.push_back(archive);
        EXPECT_EQ(quarrowList(arguments).out, bareReport(gamesDisk, archive + "/games.adf", options) +
                                                  bareReport(blankDisk, archive + "/blank.adf", options))
            << options.front();
    }
}

// Writes the file's bytes into a FIFO that quarrow-list reads as its standard input, as a
// pipe gives them: no seeking.
ProcessResult listFromPipe(const TempDir& dir, const std::string& file) {
    const std::filesystem::path fifo = dir.path() / "stdin.fifo";
    // Removed first, because mkfifo fails if the name already exists and one test calls this once
    // for each input.
    std::filesystem::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    std::ifstream in(file, std::ios::binary);
    // The whole file is read into memory before the writer thread starts, so the thread only has
    // to copy bytes into the FIFO.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // quarrow-list may stop reading early (a 7z): the write then fails instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    // Opening a FIFO for writing blocks until a reader opens it, here the started process, so the
    // writer has to run on its own thread while quarrowList waits for the process.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    ProcessOptions options;
    options.stdinFile = fifo.string();
    options.oneSharedPipe = true;
    ProcessResult result = quarrowList({"-"}, options);
    // Joined only after the process has ended: by then the writer has either finished or had its
    // write fail against a closed FIFO, since SIGPIPE is ignored.
    writer.join();
    return result;
}

TEST_F(Collection, StandardInputTakesAnImageAGzippedImageOrAnArchive) {
    const std::string zip = path("set.zip");
    writeArchive(zip, {"zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
    const std::string tarXz = path("set.tar.xz");
    writeArchive(tarXz, {"pax", "xz"}, {Member{"a/work.adf", bytesOf(workImage())}});
    const std::string adz = dir.writeBytes("games.adz", gzipped(bytesOf(gamesImage())));
    // One input file and the exact shared-pipe output it should give; an expected value that
    // starts with "quarrow-list:" also means exit status 1.
    struct StdinCase {
        std::string file;
        std::string expected;
    };
    const std::string sevenZip = path("set.7z");
    writeArchive(sevenZip, {"7zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
    // One deadline covers both loops, so a reader stuck on a FIFO fails the test instead of
    // hanging it.
    const HangGuard guard("quarrow-list reading standard input", std::chrono::seconds(60));
    // From a pipe, everything is read as a stream; redirected from a file, as the file.
    for (const StdinCase& input : {StdinCase{gamesDisk, bareReport(gamesDisk, "-")},
                                   StdinCase{adz, bareReport(gamesDisk, "-")},
                                   StdinCase{zip, bareReport(gamesDisk, "-/games.adf")},
                                   StdinCase{tarXz, bareReport(workDisk, "-/a/work.adf")},
                                   StdinCase{sevenZip, "quarrow-list: -: 7z needs a file\n"}}) {
        const ProcessResult result = listFromPipe(dir, input.file);
        EXPECT_EQ(result.exitStatus, input.expected.starts_with("quarrow-list:") ? 1 : 0) << input.file;
        EXPECT_EQ(result.out, input.expected) << input.file << " from a pipe";
    }
    // Redirected from a real file, the same 7z is listed, so whether the input can seek, and not
    // its format, decides what happens.
    for (const StdinCase& input : {StdinCase{gamesDisk, bareReport(gamesDisk, "-")},
                                   StdinCase{zip, bareReport(gamesDisk, "-/games.adf")},
                                   StdinCase{sevenZip, bareReport(gamesDisk, "-/games.adf")}}) {
        ProcessOptions options;
        options.stdinFile = input.file;
        options.oneSharedPipe = true;
        const ProcessResult result = quarrowList({"-"}, options);
        EXPECT_EQ(result.exitStatus, 0) << input.file;
        EXPECT_EQ(result.out, input.expected) << input.file << " redirected";
    }
}

// From a pipe, passing a member means reading it through, in every format: a member that
// decompresses to far more than it takes, or one whose bytes never end, stops the archive
// rather than the command.
TEST_F(Collection, PipedArchivesStopAtAMemberTooCostlyToPass) {
    const std::string zip = path("zeros.zip");
    // 80 MiB of zeros at compression level 1 is small on disk but costly to read through, and it
    // comes before the image.
    writeArchive(zip, {"zip", "", "zip:compression-level=1"},
                 {Member{"zeros.bin", std::string(80 << 20, '\0')}, Member{"games.adf", bytesOf(gamesImage())}});
    const HangGuard guard("quarrow-list reading costly members from a pipe", std::chrono::seconds(60));
    // As a file, the zip's directory passes the member for nothing.
    EXPECT_EQ(quarrowList({zip}).out, bareReport(gamesDisk, zip + "/games.adf"));
    const ProcessResult piped = listFromPipe(dir, zip);
    EXPECT_EQ(piped.exitStatus, 1);
    // From the pipe, the first member stops the archive: the error line is the whole output and
    // games.adf is never reported.
    EXPECT_EQ(piped.out, "quarrow-list: -/zeros.bin: Member too large to skip\n");

    // A plain tar member of 8 GiB, whose zeros keep coming.
    const std::filesystem::path fifo = dir.path() / "endless.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        // The size field is 11 octal digits, all sevens: 8^11 − 1 = 8,589,934,591 bytes, just
        // under 8 GiB.
        const std::string header = ustarHeader("endless.bin", "77777777777");
        const std::string zeros(1 << 20, '\0');
        // If the open or the header write fails, the zero loop never starts, and the descriptor is
        // closed only if the open worked.
        bool open = fd >= 0 && ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
        while (open) {
            // Writes 1 MiB blocks until a write fails, which happens once quarrow-list has stopped
            // and closed its end; with SIGPIPE ignored this shows up as a failed write instead of
            // a signal.
            open = ::write(fd, zeros.data(), zeros.size()) > 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    });
    ProcessOptions endless;
    endless.stdinFile = fifo.string();
    endless.oneSharedPipe = true;
    const ProcessResult result = quarrowList({"-"}, endless);
    writer.join();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "quarrow-list: -/endless.bin: Member too large to skip\n");
}

// A tree with archives, skipped files, a link back up (a loop) and a folder that cannot be
// read; names sort under the collation, so "a.zip" < "B.adf" < "locked" < "sub", and
// "d.adz" < "deeper".
TEST_F(Collection, FolderTreeInCollationOrderWithLoopsEndedAndUnreadableFoldersReported) {
    const std::filesystem::path root = dir.path() / "tree";
    // Both folders are made at once, and locked stays readable until its file has been copied in
    // at the end of setup.
    std::filesystem::create_directories(root / "sub" / "deeper");
    std::filesystem::create_directories(root / "locked");
    writeArchive(root / "a.zip", {"zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
    std::filesystem::copy_file(workDisk, root / "B.adf");
    std::ofstream(root / "notes.txt") << "skipped";
    std::ofstream(root / "sub" / "work.adf.bak") << "skipped";
    std::ofstream(root / "sub" / "d.adz", std::ios::binary) << gzipped(bytesOf(gamesImage()));
    writeArchive(root / "sub" / "deeper" / "e.tar.gz", {"pax", "gzip"}, {Member{"x.adf", bytesOf(workImage())}});
    // The link "up" points two levels up, back to root; the expected output has no line for it, so
    // ending the loop is silent.
    std::filesystem::create_directory_symlink("../..", root / "sub" / "deeper" / "up");
    std::filesystem::copy_file(blankDisk, root / "locked" / "hidden.adf");
    // No rights at all on locked, which later gives its "File access denied" line and exit status
    // 1.
    std::filesystem::permissions(root / "locked", std::filesystem::perms::none);

    std::vector<std::string> command;
    if (::geteuid() == 0) {
        // Root reads any folder: run as nobody, who may enter the scratch folder but not "locked".
        if (!std::filesystem::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "running as root without setpriv: an unreadable folder cannot be made";
        }
        // Gives others read and traverse rights on the scratch folder, so that user 65534 can
        // reach the tree inside it.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // recursive_directory_iterator does not follow directory links by default, so "up" is not
        // entered. Links are skipped because changing a link's permissions would change its
        // target's.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const bool locked = entry.path() == root / "locked" || entry.path().parent_path() == root / "locked";
            if (!locked && !entry.is_symlink()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::others_read |
                                                               std::filesystem::perms::others_exec,
                                             std::filesystem::perm_options::add);
            }
        }
        // The iterator yields only entries below root, so root needs its rights added separately.
        std::filesystem::permissions(root, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }
    command.push_back(QUARROW_LIST_PATH);
    command.push_back("--no-list");
    command.push_back(root.string());
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    // runProcess takes the full command, so under root the setpriv prefix runs quarrow-list as
    // user 65534.
    const ProcessResult result = runProcess(command, sharedPipe);
    // Rights on locked are given back right after the run, before the checks, so the folder can be
    // entered again and its file removed.
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);

    const std::string top = root.string();
    EXPECT_EQ(result.exitStatus, 1);
    // Case-blind order puts a.zip before B.adf, whereas byte order would put B (0x42) before a
    // (0x61). The unreadable folder's error line takes its place among the reports.
    EXPECT_EQ(result.out, bareReport(gamesDisk, top + "/a.zip/games.adf", {"--no-list"}) +
                              bareReport(workDisk, top + "/B.adf", {"--no-list"}) + "quarrow-list: " + top +
                              "/locked: File access denied\n" + bareReport(gamesDisk, top + "/sub/d.adz", {"--no-list"}) +
                              bareReport(workDisk, top + "/sub/deeper/e.tar.gz/x.adf", {"--no-list"}));
}

// One folder entry of each kind a walk meets, in a folder of its own; the command is run as
// a user without root's right to read any folder.
struct FolderCase {
    // Names the case and, through operator<<, identifies it in failure messages.
    std::string name;
    // Fills the folder; returns what quarrow-list --no-label --no-list prints for it (stdout
    // and stderr in one pipe).
    std::function<std::string(const std::filesystem::path& folder)> fill;
    // A path below the folder, passed to the command instead of the folder itself, as
    // link_loop_given does with loop.adf.
    std::string argument = {};  // below the folder; the folder itself when empty
};

std::ostream& operator<<(std::ostream& out, const FolderCase& folder) { return out << folder.name; }

class FolderEntry : public ::testing::TestWithParam<FolderCase> {};

// The whole report for one AmigaDOS disk under --no-label --no-list: a blank line, then the path.
std::string shown(const std::filesystem::path& path) {
    std::string lines(1, '\n');
    return lines.append(path.string()).append(1, '\n');
}
// One error line as quarrow-list prints it: program name, path, message.
std::string failed(const std::filesystem::path& path, const std::string& message) {
    std::string line("quarrow-list: ");
    return line.append(path.string()).append(": ").append(message).append(1, '\n');
}

TEST_P(FolderEntry, IsReadSkippedOrToldAsItsKindWants) {
    const FolderCase& folder = GetParam();
    TempDir dir;
    const std::filesystem::path root = dir.path() / "folder";
    std::filesystem::create_directory(root);
    // The folder is filled before any privilege change, so the locks a case sets are made by the
    // current user and only later face user 65534.
    const std::string expected = folder.fill(root);
    std::vector<std::string> command;
    if (::geteuid() == 0) {
        // Root reads any folder: run as nobody, who may read all but what a case locks.
        if (!std::filesystem::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "running as root without setpriv: an unreadable folder cannot be made";
        }
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // Only traverse rights are added on the scratch folder: user 65534 has to pass through it
        // but does not need to list it.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    }
    command.insert(command.end(), {QUARROW_LIST_PATH, "--no-label", "--no-list",
                                   (folder.argument.empty() ? root : root / folder.argument).string()});
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const HangGuard guard("quarrow-list on a folder with " + folder.name, std::chrono::seconds(30));
    const ProcessResult result = runProcess(command, sharedPipe);
    EXPECT_EQ(result.out, expected);
    // Any error line in the expected output means exit status 1, and otherwise 0.
    EXPECT_EQ(result.exitStatus, expected.find("quarrow-list: ") != std::string::npos ? 1 : 0);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Walk, FolderEntry,
    ::testing::Values(
        FolderCase{"every_ending_read",
                   [](const std::filesystem::path& f) {
                       const std::string games = bytesOf(gamesImage());
                       writeArchive(f / "a.tgz", {"pax", "gzip"}, {Member{"g.adf", games}});
                       writeArchive(f / "b.adf.xz", {"raw", "xz"}, {Member{"image", games}});
                       writeArchive(f / "c.ADF.BZ2", {"raw", "bzip2"}, {Member{"image", games}});
                       writeFile(f / "d.adf.gz", gzipped(games));
                       // e.txt holds a full image but, found in a folder walk, it is skipped by
                       // its name, whereas ContentNotNameDecides passes files as arguments, where
                       // content decides.
                       writeFile(f / "e.txt", games);
                       // The single-image xz and bzip2 files report at their own paths, with no
                       // member part; the uppercase .ADF.BZ2 is still read.
                       return shown(f / "a.tgz/g.adf") + shown(f / "b.adf.xz") + shown(f / "c.ADF.BZ2") +
                              shown(f / "d.adf.gz");
                   }},
        // Their bytes would be gone for the reader, or never end.
        FolderCase{"fifo_and_device_skipped",
                   [](const std::filesystem::path& f) {
                       if (::mkfifo((f / "fifo.adf").c_str(), 0644) != 0) {
                           throw std::runtime_error("mkfifo failed");
                       }
                       // Links to devices under image names, together with the FIFO, give no line
                       // at all, not even an error.
                       std::filesystem::create_symlink("/dev/null", f / "null.adf");
                       std::filesystem::create_symlink("/dev/zero", f / "zero.adf");
                       gamesImage().writeTo(f / "games.adf");
                       return shown(f / "games.adf");
                   }},
        // Two entries, made so that the folder gives them out of order.
        FolderCase{"two_entries_sorted",
                   [](const std::filesystem::path& f) {
                       // The order a folder gives follows the names' hash on some file systems,
                       // the order they were made in on others.
                       for (int i = 0; i < 50; ++i) {
                           const std::string a = std::string("a").append(std::to_string(i)).append(".adf");
                           const std::string b = std::string("b").append(std::to_string(i)).append(".adf");
                           gamesImage().writeTo(f / a);
                           workImage().writeTo(f / b);
                           // A pair is kept only if the folder gives b first, so the a-before-b
                           // expectation can only hold if quarrow-list sorts. Otherwise both files
                           // are removed and new names are tried, up to 50 pairs.
                           if (std::filesystem::directory_iterator(f)->path().filename() == b) {
                               return shown(f / a) + shown(f / b);
                           }
                           std::filesystem::remove(f / a);
                           std::filesystem::remove(f / b);
                       }
                       // Thrown only when no pair in fifty comes out unsorted, which fails the
                       // case rather than letting it pass without testing the order.
                       throw std::runtime_error("the folder gives its entries sorted, whatever their names");
                   }},
        FolderCase{"link_loop_inside",
                   [](const std::filesystem::path& f) {
                       // The link names itself, so resolving it fails with ELOOP. Its error line
                       // comes after games.adf because "games.adf" sorts before "loop".
                       std::filesystem::create_symlink("loop", f / "loop");
                       gamesImage().writeTo(f / "games.adf");
                       return shown(f / "games.adf") + failed(f / "loop", "Too many levels of symbolic links");
                   }},
        FolderCase{"link_loop_given",
                   [](const std::filesystem::path& f) {
                       std::filesystem::create_symlink("loop.adf", f / "loop.adf");
                       // Given as the argument itself, the loop gives the same error, with nothing
                       // before it.
                       return failed(f / "loop.adf", "Too many levels of symbolic links");
                   },
                   "loop.adf"},
        FolderCase{"link_into_a_folder_not_entered",
                   [](const std::filesystem::path& f) {
                       std::filesystem::create_directory(f / "locked");
                       gamesImage().writeTo(f / "locked" / "x.adf");
                       std::filesystem::create_symlink("locked/x.adf", f / "into");
                       std::filesystem::permissions(f / "locked", std::filesystem::perms::none);
                       // Two lines: the link "into", which sorts first and cannot reach its
                       // target, and then the locked folder the walk meets.
                       return failed(f / "into", "File access denied") + failed(f / "locked", "File access denied");
                   }},
        FolderCase{"path_too_long",
                   [](const std::filesystem::path& f) {
                       // Made a level at a time, each below the last, as no path this long can be.
                       const std::string name(200, 'd');
                       // Each level is made relative to an open descriptor of the level above,
                       // because mkdir on the full path would fail once it grew too long.
                       int folder = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                       std::string path = f.string();
                       // Adds 201 bytes per level. With a 30-byte folder path, twenty levels reach
                       // 4,050 bytes; the loop stops because 4,251 would not be under Linux's
                       // PATH_MAX of 4,096.
                       while (path.size() + 1 + name.size() < PATH_MAX) {
                           if (::mkdirat(folder, name.c_str(), 0755) != 0) {
                               throw std::runtime_error("mkdirat failed");
                           }
                           const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                           ::close(folder);
                           folder = inner;
                           path.append(1, '/').append(name);
                       }
                       // This last level is made through the descriptor, so the deepest folder's
                       // full path is at least PATH_MAX long and quarrow-list cannot name it.
                       const bool made = ::mkdirat(folder, name.c_str(), 0755) == 0;
                       ::close(folder);
                       if (!made) {
                           throw std::runtime_error("mkdirat failed");
                       }
                       return failed(path.append(1, '/').append(name), "Invalid filename");
                   }},
        // A link to nothing is read when its name is an image's, so that it is told.
        FolderCase{"broken_links",
                   [](const std::filesystem::path& f) {
                       // Both links point at a name that does not exist; only the one with an
                       // image's name gives a line.
                       std::filesystem::create_symlink("gone", f / "gone.adf");
                       std::filesystem::create_symlink("gone", f / "gone.txt");
                       return failed(f / "gone.adf", "File not found");
                   }}),
    [](const ::testing::TestParamInfo<FolderCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(Collection, ManyThreadsWriteTheSameBytesAsOne) {
    // Images, archives, errors and skipped files, so that jobs finish out of order.
    const std::filesystem::path root = dir.path() / "mixed";
    std::filesystem::create_directories(root);
    // Disk i holds i+1 files, so the jobs differ in size and finish out of order; each round also
    // adds a zip, a tar.xz and a broken zip.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        ImageBuilder disk("Disk" + n);
        for (int f = 0; f <= i; ++f) {
            disk.addFile(adf::kRootBlock, "File" + std::to_string(f) + "x" + n);
        }
        disk.writeTo(root / ("disk" + n + ".adf"));
        writeArchive(root / ("set" + n + ".zip"), {"zip", ""},
                     {Member{"a" + n + ".adf", bytesOf(disk)}, Member{"b.adf", bytesOf(ImageBuilder::blank())}});
        writeArchive(root / ("set" + n + ".tar.xz"), {"pax", "xz"}, {Member{"c.adf", bytesOf(disk)}});
        // Only a signature and text, so the broken zip gives an error line among the reports.
        std::ofstream(root / ("broken" + n + ".zip")) << "PK\x03\x04 cut short";
    }
    // Archives of more images than a job may read ahead of the writing, with an error line
    // among their reports: written as they are read, on any number of threads.
    for (const char* name : {"large1.tar", "large2.tar"}) {
        ArchiveFile large(root / name, {"ustar", ""});
        for (int i = 0; i < 600; ++i) {
            // 600 one-byte members per tar; each has an image's name but holds no disk.
            large.add("disk" + std::to_string(1000 + i) + ".adf", "x");
            if (i == 300) {
                // The explicit length of 17 keeps the embedded NUL bytes, which a plain string
                // literal would end at. This member, placed after the 301st, gives the "Damaged
                // member" line in the middle of the archive's reports.
                large.add("damaged.adz", std::string_view("\x1F\x8B\x08\0\0\0\0\0\0\x03garbage", 17));
            }
        }
        large.close();
    }
    // The tree is listed twice, with a missing file between the two listings, so an error line for
    // a whole argument also has to keep its place.
    const std::vector<std::string> arguments{root.string(), gamesDisk, path("missing.adf"), root.string()};
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    std::vector<std::string> one{"-j", "1"};
    one.insert(one.end(), arguments.begin(), arguments.end());
    const ProcessResult single = quarrowList(one, sharedPipe);
    EXPECT_EQ(single.exitStatus, 1);
    // Checks that the run reached both the last broken zip and the error inside the second large
    // tar, so the reference output is complete before the others are compared with it.
    EXPECT_NE(single.out.find("broken11.zip: "), std::string::npos);
    EXPECT_NE(single.out.find("large2.tar/damaged.adz: Damaged member"), std::string::npos);
    for (const std::string jobs : {"2", "4", "16"}) {
        std::vector<std::string> many{"--jobs", jobs};
        many.insert(many.end(), arguments.begin(), arguments.end());
        const ProcessResult parallel = quarrowList(many, sharedPipe);
        EXPECT_EQ(parallel.exitStatus, 1);
        // Byte-for-byte equal to the single-job output, whatever the thread count.
        EXPECT_EQ(parallel.out, single.out) << jobs << " threads";
    }
}

TEST_F(Collection, JsonLinesFollowTheOptions) {
    // The label holds the Latin-1 byte 0xE4 (ä) and a newline; the expected JSON shows them as
    // UTF-8 ä and an escaped \n.
    ImageBuilder latin(std::string("Dat\xE4\n", 5));
    latin.addFile(adf::kRootBlock, "\xC4pfel \"q\"\\");
    latin.addFile(latin.addDirectory(adf::kRootBlock, "Dir"), "b");
    const std::string latinDisk = dir.write("latin.adf", latin);
    // 0xFF cannot begin any UTF-8 sequence, so the path appears in JSON with U+FFFD (EF BF BD) in
    // its place.
    const std::string oddName = dir.write("odd\xFFname.adf", gamesImage());
    // Each output line must parse as one JSON object by itself, so a line that is not JSON makes
    // parse throw and fails the test.
    const auto parseLines = [](const std::string& out) {
        std::vector<nlohmann::json> objects;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            objects.push_back(nlohmann::json::parse(line));
        }
        return objects;
    };

    const ProcessResult all = quarrowList({"--json", latinDisk, blankDisk, oddName});
    EXPECT_EQ(all.exitStatus, 0);
    const auto objects = parseLines(all.out);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], nlohmann::json::parse(R"({"path":")" + latinDisk +
                                                R"(","amigados":true,"label":"Datä\n","files":["/Äpfel \"q\"\\","Dir/b"]})"));
    // A disk that is not AmigaDOS gives only its path and "amigados":false, with no label or
    // files.
    EXPECT_EQ(objects[1], nlohmann::json::parse(R"({"path":")" + blankDisk + R"(","amigados":false})"));
    EXPECT_EQ(objects[2]["path"], dir.path().string() + "/odd\xEF\xBF\xBDname.adf");

    const auto noLabel = parseLines(quarrowList({"--json", "--no-label", "--no-list", latinDisk}).out);
    ASSERT_EQ(noLabel.size(), 1u);
    // With both options, no label or files key appears, not even an empty one.
    EXPECT_EQ(noLabel[0], nlohmann::json::parse(R"({"path":")" + latinDisk + R"(","amigados":true})"));
    const auto ndosOnly = parseLines(quarrowList({"--json", "--ndos-only", latinDisk, blankDisk}).out);
    ASSERT_EQ(ndosOnly.size(), 1u);
    // Only the blank disk is left, since latin.adf is an AmigaDOS disk.
    EXPECT_EQ(ndosOnly[0]["path"], blankDisk);
}

TEST_F(Collection, ThreadCountIsCheckedAsAUsageError) {
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"-j", "0"}, {"-j"}, {"--jobs=many"}, {"-j", "257"}, {"-j2x"}}) {
        std::vector<std::string> arguments = bad;
        arguments.push_back(gamesDisk);
        // A bare -j is moved after the path, so that it has no value instead of taking gamesDisk
        // as its value.
        if (bad.size() == 1 && bad[0] == "-j") {
            arguments = {gamesDisk, "-j"};
        }
        const ProcessResult result = quarrowList(arguments);
        EXPECT_EQ(result.exitStatus, 2) << bad.front();
        EXPECT_NE(result.err.find("usage: quarrow-list"), std::string::npos);
    }
    // The value attached to -j and the --jobs=N form are both accepted.
    EXPECT_EQ(quarrowList({"-j3", gamesDisk}).out, bareReport(gamesDisk, gamesDisk));
    EXPECT_EQ(quarrowList({"--jobs=2", gamesDisk}).out, bareReport(gamesDisk, gamesDisk));
}

}  // namespace
}  // namespace quarrow::testing
