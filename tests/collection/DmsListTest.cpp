// quarrow-list on DMS files wherever images are read: as arguments, found in folders, as
// archive members and on standard input, told by their first bytes. Each report is the one
// the unpacked disk gives as a bare .adf, and Debian's xdms unpacks the same disks; bad files
// give their error line and the run goes on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "CollectionTestSupport.h"
#include "DmsWriter.h"
#include "FixtureImages.h"
#include "HangGuard.h"
#include "TempDir.h"

namespace quarrow::testing {
namespace {

std::string bytesOf(const std::vector<std::uint8_t>& image) { return {image.begin(), image.end()}; }

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Change>
DmsOptions options(Change change) {
    DmsOptions options;
    change(options);
    return options;
}

DmsOptions inMode(DmsMode mode) {
    return options([mode](DmsOptions& o) { o.mode = mode; });
}

std::string dmsOf(const ImageBuilder& image, const DmsOptions& options = {}) {
    return writeDms(image.bytes(), options);
}

const DmsMode kModes[] = {DmsMode::None, DmsMode::Simple, DmsMode::Quick, DmsMode::Medium, DmsMode::Heavy1,
                          DmsMode::Heavy2};

std::string modeName(DmsMode mode) {
    static const char* const names[] = {"none", "simple", "quick", "medium", "deep", "heavy1", "heavy2"};
    return names[static_cast<int>(mode)];
}

class DmsFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    TempDir dir;
};

// Every mode, whole and encrypted, with --json too: the report of the disk as a bare .adf.
TEST_F(DmsFiles, ReportIsTheBareImagesReport) {
    const std::string adf = dir.write("work.adf", workImage());
    for (const DmsMode mode : kModes) {
        for (const bool encrypted : {false, true}) {
            DmsOptions packing = inMode(mode);
            if (encrypted) {
                packing.key = dmsPasswordKey("Amiga");
            }
            const std::string dms =
                dir.writeBytes(modeName(mode) + (encrypted ? "-password" : "") + ".dms", dmsOf(workImage(), packing));
            for (const std::vector<std::string>& flags : {std::vector<std::string>{}, {"--json"}, {"--no-list", "--crlf"}}) {
                std::vector<std::string> arguments = flags;
                arguments.push_back(dms);
                const ProcessResult result = quarrowList(arguments);
                EXPECT_EQ(result.exitStatus, 0) << dms << ": " << result.err;
                EXPECT_EQ(result.out, bareReport(adf, dms, flags)) << dms;
            }
        }
    }
}

// A partial disk lies at its cylinders' offsets; an HD disk gives its first 901,120 bytes,
// as an HD .adf does; a banner and FILE_ID.DIZ are no part of the disk.
TEST_F(DmsFiles, PartialAndHdDisksReportAsTheImagesTheyPackInPlace) {
    const std::vector<std::uint8_t> work = workImage().bytes();
    std::vector<std::uint8_t> upperHalf = work;
    std::fill_n(upperHalf.begin(), 40 * dms::kCylinderSize, std::uint8_t{0});
    const std::string upperAdf = dir.writeBytes("upper.adf", bytesOf(upperHalf));
    const std::string upperDms = dir.writeBytes("upper.dms", writeDms(work, options([](DmsOptions& o) {
                                                                          o.mode = DmsMode::Quick;
                                                                          o.low = 40;
                                                                          o.banner = "Packed by the tests\n";
                                                                          o.fileIdDiz = "Work disk\n";
                                                                      })));
    std::vector<std::uint8_t> hd = gamesImage().bytes();
    hd.resize(2 * hd.size(), 0x5A);
    const std::string hdAdf = dir.writeBytes("hd.adf", bytesOf(hd));
    const std::string hdDms = dir.writeBytes("hd.dms", writeDms(hd, options([](DmsOptions& o) {
                                                                   o.mode = DmsMode::Heavy2;
                                                                   o.cylinderSize = dms::kHdCylinderSize;
                                                               })));
    const ProcessResult result = quarrowList({upperDms, hdDms});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, bareReport(upperAdf, upperDms) + bareReport(hdAdf, hdDms));
    // The root block is at 880 for the partial disk: it lists the disk's files.
    EXPECT_NE(result.out.find("Disk Label: Work"), std::string::npos);
}

// Debian's xdms, an independent decoder, unpacks each file the tests write to the same disk
// that quarrow-list lists (placed at its cylinders' offset for a partial disk).
TEST_F(DmsFiles, DebiansXdmsUnpacksTheSameDisk) {
    if (std::string_view(XDMS_PATH).empty()) {
        GTEST_SKIP() << "xdms is not installed (scripts/deps check installs it)";
    }
    ImageBuilder disk = workImage();
    disk.addFile(adf::kRootBlock, "Large", 150000);
    struct Packing {
        std::string name;
        DmsOptions options;
        std::string password;
    };
    std::vector<Packing> packings;
    for (const DmsMode mode : kModes) {
        packings.push_back({modeName(mode), inMode(mode), ""});
        DmsOptions encrypted = inMode(mode);
        encrypted.key = dmsPasswordKey("Kickstart");
        packings.push_back({modeName(mode) + "-password", encrypted, "Kickstart"});
    }
    packings.push_back({"partial", options([](DmsOptions& o) {
                            o.mode = DmsMode::Simple;
                            o.low = 40;
                            o.banner = "banner";
                        }),
                        ""});
    for (const Packing& packing : packings) {
        const std::string dms = dir.writeBytes(packing.name + ".dms", dmsOf(disk, packing.options));
        const std::string unpacked = path(packing.name + ".unpacked");
        std::vector<std::string> xdms{XDMS_PATH, "-q"};
        if (!packing.password.empty()) {
            xdms.insert(xdms.end(), {"-p", packing.password});
        }
        xdms.insert(xdms.end(), {"u", dms, "+" + unpacked});
        const ProcessResult unpack = runProcess(xdms);
        ASSERT_EQ(unpack.exitStatus, 0) << packing.name << ": " << unpack.out << unpack.err;
        std::string image = readAll(unpacked);
        image.insert(0, packing.options.low * dms::kCylinderSize, '\0');
        const std::string adf = dir.writeBytes(packing.name + ".adf", image);
        EXPECT_EQ(quarrowList({dms}).out, bareReport(adf, dms)) << packing.name;
    }
}

// What a file is comes from its first bytes: a DMS file named .adf, or with no name ending,
// is a DMS file; an image named .dms is an image.
TEST_F(DmsFiles, ContentNotNameDecides) {
    const std::string dmsNamedAdf = dir.writeBytes("games.adf", dmsOf(gamesImage(), inMode(DmsMode::Quick)));
    const std::string dmsUnnamed = dir.writeBytes("disk", dmsOf(workImage()));
    const std::string adfNamedDms = dir.write("blank.dms", ImageBuilder::blank());
    const std::string games = dir.write("games-bare", gamesImage());
    const std::string work = dir.write("work-bare", workImage());
    const ProcessResult result = quarrowList({dmsNamedAdf, dmsUnnamed, adfNamedDms});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, bareReport(games, dmsNamedAdf) + bareReport(work, dmsUnnamed) + "\n" + adfNamedDms +
                              "\n\n        Not a standard AmigaDOS disk\n");
}

// Members named .dms in any case, also in a folder of the archive, are decoded, a member
// named .adf that holds a DMS file too, and one named .dms that holds an image is an image.
TEST_F(DmsFiles, ArchiveMembersAreDecoded) {
    const std::string games = dir.write("games-bare.adf", gamesImage());
    const std::string work = dir.write("work-bare.adf", workImage());
    for (const ArchiveKind& kind : {ArchiveKind{"zip", ""}, ArchiveKind{"pax", "xz"}, ArchiveKind{"7zip", ""}}) {
        const std::string archive = path("set." + kind.format + kind.filter);
        writeArchive(archive, kind,
                     {Member{"games.dms", dmsOf(gamesImage(), inMode(DmsMode::Heavy1))},
                      Member{"Disks/WORK.DMS", dmsOf(workImage(), inMode(DmsMode::Simple))},
                      Member{"readme.txt", dmsOf(gamesImage())}, Member{"packed.adf", dmsOf(workImage())},
                      Member{"bare.dms", bytesOf(workImage().bytes())}});
        const ProcessResult result = quarrowList({archive});
        EXPECT_EQ(result.exitStatus, 0) << archive << ": " << result.err;
        EXPECT_EQ(result.out, bareReport(games, archive + "/games.dms") + bareReport(work, archive + "/Disks/WORK.DMS") +
                                  bareReport(work, archive + "/packed.adf") + bareReport(work, archive + "/bare.dms"))
            << archive;
    }
}

// A folder walk finds .dms files by name, in any case, in the folders' collation order.
TEST_F(DmsFiles, FolderWalkFindsDmsFiles) {
    const std::filesystem::path top = dir.path() / "disks";
    std::filesystem::create_directories(top / "sub");
    const std::string games = dir.write("games-bare.adf", gamesImage());
    const std::string work = dir.write("work-bare.adf", workImage());
    std::ofstream(top / "a.dms", std::ios::binary) << dmsOf(gamesImage(), inMode(DmsMode::Medium));
    std::ofstream(top / "B.DMS", std::ios::binary) << dmsOf(workImage(), inMode(DmsMode::Heavy2));
    std::ofstream(top / "sub" / "c.Dms", std::ios::binary) << dmsOf(gamesImage());
    std::ofstream(top / "d.dms.txt", std::ios::binary) << dmsOf(gamesImage());  // skipped by its name
    const ProcessResult result = quarrowList({"--no-list", top.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, bareReport(games, top.string() + "/a.dms", {"--no-list"}) +
                              bareReport(work, top.string() + "/B.DMS", {"--no-list"}) +
                              bareReport(games, top.string() + "/sub/c.Dms", {"--no-list"}));
}

// Standard input: a DMS file redirected from a file, and the same bytes from a pipe.
TEST_F(DmsFiles, StandardInputTakesADmsFile) {
    const std::string work = dir.write("work-bare.adf", workImage());
    const std::string dms = dir.writeBytes("work.dms", dmsOf(workImage(), inMode(DmsMode::Quick)));
    const HangGuard guard("quarrow-list reading a DMS file from standard input", std::chrono::seconds(60));
    ProcessOptions redirected;
    redirected.stdinFile = dms;
    EXPECT_EQ(quarrowList({"-"}, redirected).out, bareReport(work, "-"));

    const std::filesystem::path fifo = dir.path() / "stdin.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = readAll(dms);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    ProcessOptions piped;
    piped.stdinFile = fifo.string();
    const ProcessResult result = quarrowList({"-"}, piped);
    writer.join();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, bareReport(work, "-"));
}

// Bad files give their error line, on the member's path inside an archive, and the files and
// members after them are read; the exit status is 1.
TEST_F(DmsFiles, BadFilesGiveTheirErrorLineAndTheRestIsRead) {
    const std::string work = dir.write("work-bare.adf", workImage());
    const std::string whole = dmsOf(workImage(), inMode(DmsMode::Simple));
    std::string damaged = whole;
    char& firstData = damaged[dms::kHeaderSize + dms::kRecordHeaderSize + 3];  // the first cylinder's data
    firstData = static_cast<char>(firstData ^ 0x01);
    // Cut where a cylinder's record ends: the header promised 80 cylinders.
    std::size_t cut = dms::kHeaderSize;
    for (int record = 0; record < 40; ++record) {
        cut += dms::kRecordHeaderSize + (static_cast<std::uint8_t>(whole[cut + 6]) << 8 | static_cast<std::uint8_t>(whole[cut + 7]));
    }
    const std::string damagedFile = dir.writeBytes("damaged.dms", damaged);
    const std::string cutFile = dir.writeBytes("cut.dms", whole.substr(0, cut));
    const std::string encryptedFile = dir.writeBytes(
        "secret.dms", dmsOf(ImageBuilder::blank(), options([](DmsOptions& o) { o.key = dmsPasswordKey("x"); })));
    const std::string zip = path("set.zip");
    writeArchive(zip, {"zip", ""},
                 {Member{"damaged.dms", damaged}, Member{"cut.dms", whole.substr(0, cut)},
                  Member{"good.dms", whole}});
    const std::string after = dir.writeBytes("after.dms", whole);
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const ProcessResult result = quarrowList({"--no-list", damagedFile, cutFile, encryptedFile, zip, after}, sharedPipe);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "quarrow-list: " + damagedFile + ": Damaged DMS\n" + "quarrow-list: " + cutFile +
                              ": Truncated DMS\n" + "quarrow-list: " + encryptedFile + ": Encrypted DMS\n" +
                              "quarrow-list: " + zip + "/damaged.dms: Damaged DMS\n" + "quarrow-list: " + zip +
                              "/cut.dms: Truncated DMS\n" + bareReport(work, zip + "/good.dms", {"--no-list"}) +
                              bareReport(work, after, {"--no-list"}));
}

// Decoders on several threads share nothing: a folder of DMS files of every mode, damaged
// ones among them, lists byte for byte the same on 1, 2 and 8 threads.
TEST_F(DmsFiles, ManyThreadsWriteTheSameBytesAsOne) {
    const std::filesystem::path root = dir.path() / "set";
    std::filesystem::create_directories(root);
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        ImageBuilder disk("Disk" + n);
        for (int f = 0; f <= i; ++f) {
            disk.addFile(adf::kRootBlock, "File" + std::to_string(f), 700 * f);
        }
        DmsOptions packing = inMode(kModes[static_cast<std::size_t>(i) % std::size(kModes)]);
        if (i % 5 == 0) {
            packing.key = dmsPasswordKey("key" + n);
        }
        std::string file = dmsOf(disk, packing);
        if (i % 7 == 3) {
            file.resize(file.size() - 100);
        }
        std::ofstream(root / ("disk" + n + ".dms"), std::ios::binary) << file;
    }
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const ProcessResult single = quarrowList({"-j", "1", root.string()}, sharedPipe);
    EXPECT_EQ(single.exitStatus, 1);
    EXPECT_NE(single.out.find("disk3.dms: Truncated DMS"), std::string::npos);
    EXPECT_NE(single.out.find("Disk Label: Disk23"), std::string::npos);
    for (const std::string jobs : {"2", "8"}) {
        const ProcessResult parallel = quarrowList({"-j", jobs, root.string()}, sharedPipe);
        EXPECT_EQ(parallel.out, single.out) << jobs << " threads";
    }
}

}  // namespace
}  // namespace quarrow::testing
