// quarrow-list on archives, compressed images, folders and standard input: each image
// member's report is the bare image's with the path changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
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

class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        gamesDisk = dir.write("games.adf", gamesImage());
        workDisk = dir.write("work.adf", workImage());
        blankDisk = dir.write("blank.adf", ImageBuilder::blank());
    }

    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
    std::string gamesDisk;
    std::string workDisk;
    std::string blankDisk;
};

struct FormatCase {
    std::string fileName;
    ArchiveKind kind;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& format) { return out << format.fileName; }

class ArchiveFormat : public Collection, public ::testing::WithParamInterface<FormatCase> {};

// Members in stored order; a text file and a nested archive are skipped, a gzipped image
// is read, and names are matched in any case.
TEST_P(ArchiveFormat, EachImageMemberReportsAsTheBareImageWithItsPath) {
    const FormatCase& format = GetParam();
    const std::string archive = path(format.fileName);
    writeArchive(archive, format.kind,
                 {Member{"games.adf", bytesOf(gamesImage())}, Member{"readme.txt", "not an image"},
                  Member{"inner.zip", "PK\x03\x04 not opened"}, Member{"Disks/WORK.ADZ", gzipped(bytesOf(workImage()))},
                  Member{"Disks/blank.adf.gz", gzipped(bytesOf(ImageBuilder::blank()))},
                  Member{"Spiel \xC3\xA4.adf", bytesOf(gamesImage())}});
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // Names are UTF-8, also those a format stores as UTF-16 (7z), whatever the locale.
    EXPECT_EQ(result.out, bareReport(gamesDisk, archive + "/games.adf") +
                              bareReport(workDisk, archive + "/Disks/WORK.ADZ") +
                              bareReport(blankDisk, archive + "/Disks/blank.adf.gz") +
                              bareReport(gamesDisk, archive + "/Spiel \xC3\xA4.adf"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ArchiveFormat,
    ::testing::Values(FormatCase{"set.zip", {"zip", ""}}, FormatCase{"stored.zip", {"zip", "", "zip:compression=store"}},
                      FormatCase{"set.7z", {"7zip", ""}}, FormatCase{"set.tar", {"pax", ""}},
                      FormatCase{"set.tar.gz", {"pax", "gzip"}}, FormatCase{"set.tar.bz2", {"ustar", "bzip2"}},
                      FormatCase{"set.tar.xz", {"gnutar", "xz"}}),
    [](const ::testing::TestParamInfo<FormatCase>& caseInfo) {
        std::string name = caseInfo.param.fileName;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Made by a real LhA tool (data/make-lha.sh) from the builder's images.
TEST_F(Collection, LhaMembersReportAsTheBareImages) {
    const std::string archive = path("images.lha");
    std::filesystem::copy_file(LHA_FIXTURE, archive);
    std::string expected;
    for (const Member& member : lhaFixtureMembers()) {
        const std::string bare = dir.writeBytes("bare.adf", member.bytes);
        expected += bareReport(bare, archive + "/" + member.name);
    }
    const ProcessResult result = quarrowList({archive});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

TEST_F(Collection, GzippedImageIsTheImageWhateverItsName) {
    const std::string adz = dir.writeBytes("games.adz", gzipped(bytesOf(gamesImage())));
    const std::string unnamed = dir.writeBytes("disk", gzipped(bytesOf(workImage())));
    const ProcessResult result = quarrowList({"--no-label", adz, unnamed});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, bareReport(gamesDisk, adz, {"--no-label"}) + bareReport(workDisk, unnamed, {"--no-label"}));
}

// Content decides: an image named like an archive is an image, an archive named like an
// image is an archive, and an archive without images is not an AmigaDOS disk, as before.
TEST_F(Collection, ContentNotNameDecides) {
    const std::string imageNamedZip = dir.write("games.zip", gamesImage());
    const std::string zipNamedAdf = path("work.adf.zipped");
    writeArchive(zipNamedAdf, {"zip", ""}, {Member{"work.adf", bytesOf(workImage())}});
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
    std::filesystem::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // quarrow-list may stop reading early (a 7z): the write then fails instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    ProcessOptions options;
    options.stdinFile = fifo.string();
    options.oneSharedPipe = true;
    ProcessResult result = quarrowList({"-"}, options);
    writer.join();
    return result;
}

TEST_F(Collection, StandardInputTakesAnImageAGzippedImageOrAnArchive) {
    const std::string zip = path("set.zip");
    writeArchive(zip, {"zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
    const std::string tarXz = path("set.tar.xz");
    writeArchive(tarXz, {"pax", "xz"}, {Member{"a/work.adf", bytesOf(workImage())}});
    const std::string adz = dir.writeBytes("games.adz", gzipped(bytesOf(gamesImage())));
    struct StdinCase {
        std::string file;
        std::string expected;
    };
    const std::string sevenZip = path("set.7z");
    writeArchive(sevenZip, {"7zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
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

// A tree with archives, skipped files, a link back up (a loop) and a folder that cannot be
// read; names sort under the collation, so "a.zip" < "B.adf" < "locked" < "sub", and
// "d.adz" < "deeper".
TEST_F(Collection, FolderTreeInCollationOrderWithLoopsEndedAndUnreadableFoldersReported) {
    const std::filesystem::path root = dir.path() / "tree";
    std::filesystem::create_directories(root / "sub" / "deeper");
    std::filesystem::create_directories(root / "locked");
    writeArchive(root / "a.zip", {"zip", ""}, {Member{"games.adf", bytesOf(gamesImage())}});
    std::filesystem::copy_file(workDisk, root / "B.adf");
    std::ofstream(root / "notes.txt") << "skipped";
    std::ofstream(root / "sub" / "work.adf.bak") << "skipped";
    std::ofstream(root / "sub" / "d.adz", std::ios::binary) << gzipped(bytesOf(gamesImage()));
    writeArchive(root / "sub" / "deeper" / "e.tar.gz", {"pax", "gzip"}, {Member{"x.adf", bytesOf(workImage())}});
    std::filesystem::create_directory_symlink("../..", root / "sub" / "deeper" / "up");
    std::filesystem::copy_file(blankDisk, root / "locked" / "hidden.adf");
    std::filesystem::permissions(root / "locked", std::filesystem::perms::none);

    std::vector<std::string> command;
    if (::geteuid() == 0) {
        // Root reads any folder: run as nobody, who may enter the scratch folder but not "locked".
        if (!std::filesystem::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "running as root without setpriv: an unreadable folder cannot be made";
        }
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const bool locked = entry.path() == root / "locked" || entry.path().parent_path() == root / "locked";
            if (!locked && !entry.is_symlink()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::others_read |
                                                               std::filesystem::perms::others_exec,
                                             std::filesystem::perm_options::add);
            }
        }
        std::filesystem::permissions(root, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }
    command.push_back(QUARROW_LIST_PATH);
    command.push_back("--no-list");
    command.push_back(root.string());
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const ProcessResult result = runProcess(command, sharedPipe);
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);

    const std::string top = root.string();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, bareReport(gamesDisk, top + "/a.zip/games.adf", {"--no-list"}) +
                              bareReport(workDisk, top + "/B.adf", {"--no-list"}) + "quarrow-list: " + top +
                              "/locked: File access denied\n" + bareReport(gamesDisk, top + "/sub/d.adz", {"--no-list"}) +
                              bareReport(workDisk, top + "/sub/deeper/e.tar.gz/x.adf", {"--no-list"}));
}

TEST_F(Collection, ManyThreadsWriteTheSameBytesAsOne) {
    // Images, archives, errors and skipped files, so that jobs finish out of order.
    const std::filesystem::path root = dir.path() / "mixed";
    std::filesystem::create_directories(root);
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
        std::ofstream(root / ("broken" + n + ".zip")) << "PK\x03\x04 cut short";
    }
    // Archives of more images than a job may read ahead of the writing, with an error line
    // among their reports: written as they are read, on any number of threads.
    for (const char* name : {"large1.tar", "large2.tar"}) {
        ArchiveFile large(root / name, {"ustar", ""});
        for (int i = 0; i < 600; ++i) {
            large.add("disk" + std::to_string(1000 + i) + ".adf", "x");
            if (i == 300) {
                large.add("damaged.adz", std::string_view("\x1F\x8B\x08\0\0\0\0\0\0\x03garbage", 17));
            }
        }
        large.close();
    }
    const std::vector<std::string> arguments{root.string(), gamesDisk, path("missing.adf"), root.string()};
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    std::vector<std::string> one{"-j", "1"};
    one.insert(one.end(), arguments.begin(), arguments.end());
    const ProcessResult single = quarrowList(one, sharedPipe);
    EXPECT_EQ(single.exitStatus, 1);
    EXPECT_NE(single.out.find("broken11.zip: "), std::string::npos);
    EXPECT_NE(single.out.find("large2.tar/damaged.adz: Damaged member"), std::string::npos);
    for (const std::string jobs : {"2", "4", "16"}) {
        std::vector<std::string> many{"--jobs", jobs};
        many.insert(many.end(), arguments.begin(), arguments.end());
        const ProcessResult parallel = quarrowList(many, sharedPipe);
        EXPECT_EQ(parallel.exitStatus, 1);
        EXPECT_EQ(parallel.out, single.out) << jobs << " threads";
    }
}

TEST_F(Collection, JsonLinesFollowTheOptions) {
    ImageBuilder latin(std::string("Dat\xE4\n", 5));
    latin.addFile(adf::kRootBlock, "\xC4pfel \"q\"\\");
    latin.addFile(latin.addDirectory(adf::kRootBlock, "Dir"), "b");
    const std::string latinDisk = dir.write("latin.adf", latin);
    const std::string oddName = dir.write("odd\xFFname.adf", gamesImage());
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
    EXPECT_EQ(objects[1], nlohmann::json::parse(R"({"path":")" + blankDisk + R"(","amigados":false})"));
    EXPECT_EQ(objects[2]["path"], dir.path().string() + "/odd\xEF\xBF\xBDname.adf");

    const auto noLabel = parseLines(quarrowList({"--json", "--no-label", "--no-list", latinDisk}).out);
    ASSERT_EQ(noLabel.size(), 1u);
    EXPECT_EQ(noLabel[0], nlohmann::json::parse(R"({"path":")" + latinDisk + R"(","amigados":true})"));
    const auto ndosOnly = parseLines(quarrowList({"--json", "--ndos-only", latinDisk, blankDisk}).out);
    ASSERT_EQ(ndosOnly.size(), 1u);
    EXPECT_EQ(ndosOnly[0]["path"], blankDisk);
}

TEST_F(Collection, ThreadCountIsCheckedAsAUsageError) {
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"-j", "0"}, {"-j"}, {"--jobs=many"}, {"-j", "257"}, {"-j2x"}}) {
        std::vector<std::string> arguments = bad;
        arguments.push_back(gamesDisk);
        if (bad.size() == 1 && bad[0] == "-j") {
            arguments = {gamesDisk, "-j"};
        }
        const ProcessResult result = quarrowList(arguments);
        EXPECT_EQ(result.exitStatus, 2) << bad.front();
        EXPECT_NE(result.err.find("usage: quarrow-list"), std::string::npos);
    }
    EXPECT_EQ(quarrowList({"-j3", gamesDisk}).out, bareReport(gamesDisk, gamesDisk));
    EXPECT_EQ(quarrowList({"--jobs=2", gamesDisk}).out, bareReport(gamesDisk, gamesDisk));
}

}  // namespace
}  // namespace quarrow::testing
