// quarrow-list.exe under wine against the Linux quarrow-list on the same images, archives and
// folders: the same reports, messages and exit statuses. Only the order of keys may differ,
// where Windows' collation differs from ICU's; the .exe's order is then checked against
// CompareStringEx itself by a small Windows program. Both commands run in the images' folder
// with relative paths, so that the path lines are the same bytes on both, but for the
// separator below what was typed: an archive's members and a folder's entries show with '\'
// on Windows, as Explorer shows them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "DmsWriter.h"
#include "FixtureImages.h"
#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ArchiveKind;
using testing::bytesOf;
using testing::DmsMode;
using testing::DmsOptions;
using testing::dmsPasswordKey;
using testing::gamesImage;
using testing::gzipped;
using testing::ImageBuilder;
using testing::Member;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;
using testing::workImage;
using testing::writeArchive;
using testing::writeDms;

constexpr std::int32_t kRoot = layout::kRootBlock;

std::string requiredEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string(name) + " is not set (the Windows build's CTest sets it)");
    }
    return value;
}

// Names ICU's root collation and Windows' word sort order differently, and Latin-1 letters.
ImageBuilder collationDisk() {
    ImageBuilder disk(std::string("Dat\xE4\0n \x01", 8));
    for (const char* name : {"b", "_x", "1", "-y", "a-b", "ab", "a'c", "co-op", "coop", "a_b", "\xE4pfel", "apfel",
                             "\xC4rger", "zebra", "\xE6on", "aeon", "Readme", "readme", "x\x7F", "\xFF"}) {
        disk.addFile(kRoot, name);
    }
    for (const char* folder : {"-dir", "_dir", "dir", "Dir2"}) {
        const std::int32_t block = disk.addDirectory(kRoot, folder);
        disk.addFile(block, "inner");
        disk.addFile(block, "-inner");
    }
    return disk;
}

std::string dmsOf(const ImageBuilder& image, DmsMode mode) {
    DmsOptions options;
    options.mode = mode;
    return writeDms(image.bytes(), options);
}

// Three hundred random names over letters, digits, punctuation and Latin-1 letters: enough
// for the sort's quick first order to be wrong in many places.
ImageBuilder randomDisk() {
    const std::string alphabet = "abcABC019-_'.!~ \xE4\xC4\xE9\xF6\xDF";
    std::mt19937 random(20261215);
    ImageBuilder disk("Random");
    const std::int32_t folder = disk.addDirectory(kRoot, "f-older");
    for (int i = 0; i < 300; ++i) {
        std::string name;
        const auto length = 1 + random() % 12;
        for (std::size_t j = 0; j < length; ++j) {
            name.push_back(alphabet[random() % alphabet.size()]);
        }
        disk.addFile(i % 3 == 0 ? folder : kRoot, name + std::to_string(i));
    }
    return disk;
}

class WineCommand : public ::testing::Test {
public:
    void SetUp() override {
        const ImageBuilder games = gamesImage();
        dir.write("games.adf", games);
        dir.write("collation.adf", collationDisk());
        dir.write("random.adf", randomDisk());
        dir.writeBytes("notes.txt", "plain text");
        dir.write("caf\xC3\xA9 \xE2\x98\x83.adf", games);
        std::filesystem::create_directory(dir.path() / "sub");
        dir.write("sub/inner.adf", games);
        writeCollections();
    }

    ProcessResult linuxList(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) const {
        return runIn({QUARROW_LIST_PATH}, arguments, options);
    }
    ProcessResult windowsList(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) const {
        return runIn({QUARROW_WINE_PATH, requiredEnvironment("QUARROW_LIST_EXE")}, arguments, options);
    }
    // Runs key-order-check.exe on keys in the order given; its report, or "" when it passed.
    std::string windowsKeyOrderFaults(const std::vector<std::string>& keys) const {
        std::string bytes;
        for (const std::string& key : keys) {
            bytes += key;
            bytes += '\0';
        }
        dir.writeBytes("keys.bin", bytes);
        // The checker always ends by counting the keys; a run without that line never got to
        // check (wine, now and then, fails to start a program and says nothing), so it is
        // started again, twice at the most.
        ProcessResult result;
        for (int attempt = 0; attempt < 3; ++attempt) {
            result = runIn({QUARROW_WINE_PATH, requiredEnvironment("KEY_ORDER_CHECK_EXE")}, {"keys.bin"});
            if (result.out.find(" keys checked") != std::string::npos) {
                break;
            }
        }
        if (result.out.find(" keys checked") == std::string::npos) {
            return "the checker did not run: status " + std::to_string(result.exitStatus) + ": " + result.err;
        }
        return result.exitStatus == 0 ? "" : "status " + std::to_string(result.exitStatus) + ": " + result.out + result.err;
    }

    TempDir dir;

private:
    // Archives of each kind the Windows build links a codec for, a gzipped image, a folder
    // tree of them with a file to skip, and a damaged zip, alone and in a folder.
    void writeCollections() const {
        const std::string games = bytesOf(gamesImage());
        const std::filesystem::path root = dir.path();
        writeArchive(root / "disks.zip", ArchiveKind{"zip", ""},
                     {Member{"games.adf", games}, Member{"readme.txt", "skipped"},
                      Member{"more/collation.adf", bytesOf(collationDisk())},
                      Member{"more/\xC3\x84rger \xE2\x98\x83.adf", games},
                      Member{"more/Work.DMS", dmsOf(workImage(), DmsMode::Heavy2)}});
        writeArchive(root / "disks.7z", ArchiveKind{"7zip", ""},
                     {Member{"work/games.adf", games}, Member{"blank.adf", bytesOf(ImageBuilder::blank())},
                      Member{"games.ADZ", gzipped(games)}});
        dir.writeBytes("games.adz", gzipped(games));
        // DMS files: one of each mode the tests' writer packs, one password-protected, and one
        // cut where a cylinder ends.
        dir.writeBytes("games.dms", dmsOf(gamesImage(), DmsMode::Quick));
        std::filesystem::create_directories(root / "dms");
        for (const DmsMode mode : {DmsMode::None, DmsMode::Simple, DmsMode::Quick, DmsMode::Medium, DmsMode::Heavy1,
                                   DmsMode::Heavy2}) {
            dir.writeBytes("dms/mode" + std::to_string(static_cast<int>(mode)) + ".dms", dmsOf(collationDisk(), mode));
        }
        DmsOptions password;
        password.mode = DmsMode::Heavy1;
        password.key = dmsPasswordKey("wine");
        dir.writeBytes("dms/secret.dms", writeDms(collationDisk().bytes(), password));
        const std::string wholeDms = dmsOf(workImage(), DmsMode::Simple);
        dir.writeBytes("cut.dms", wholeDms.substr(0, wholeDms.size() / 2));

        std::filesystem::create_directories(root / "set" / "caf\xC3\xA9 \xE2\x98\x83");
        dir.write("set/b.adf", gamesImage());
        dir.writeBytes("set/notes.txt", "skipped");
        writeArchive(root / "set" / "A.zip", ArchiveKind{"zip", ""}, {Member{"x/games.adf", games}});
        dir.writeBytes("set/caf\xC3\xA9 \xE2\x98\x83/inner.adz", gzipped(games));
        dir.writeBytes("set/d.dms", dmsOf(gamesImage(), DmsMode::Medium));
        std::filesystem::copy_file(LHA_FIXTURE, root / "set" / "old.lha");
        writeArchive(root / "set" / "Zeta.tar.bz2", ArchiveKind{"pax", "bzip2"}, {Member{"games.adf", games}});
        writeArchive(root / "set" / "Zeta.tar.xz", ArchiveKind{"pax", "xz"}, {Member{"w/work.adf", bytesOf(workImage())}});
        // Images in an xz or bzip2 stream, found by name as on Linux.
        writeArchive(root / "set" / "g.adf.xz", ArchiveKind{"raw", "xz"}, {Member{"image", games}});
        writeArchive(root / "set" / "h.adf.bz2", ArchiveKind{"raw", "bzip2"}, {Member{"image", games}});
        // An LhA archive whose second name is Latin-1, as Amiga LhA stores names.
        std::filesystem::copy_file(std::string(FIXTURE_DIR) + "/latin1-names.lha", root / "latin1-names.lha");
        // A link that leads to itself, in a folder of its own.
        std::filesystem::create_directory(root / "loops");
        std::filesystem::create_symlink("loop.adf", root / "loops" / "loop.adf");

        // Cut in the middle: neither its central directory nor its second member is there.
        const std::filesystem::path whole = root / "whole.zip";
        writeArchive(whole, ArchiveKind{"zip", ""}, {Member{"games.adf", games}, Member{"work.adf", bytesOf(workImage())}});
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        std::filesystem::remove(whole);
        dir.writeBytes("damaged.zip", bytes.substr(0, bytes.size() / 2));
        std::filesystem::create_directory(root / "broken");
        dir.writeBytes("broken/damaged.zip", bytes.substr(0, bytes.size() / 2));

        // Member names beyond ASCII: a tar's bytes, UTF-8 and Latin-1, and a 7z's UTF-16.
        writeArchive(root / "names.tar", ArchiveKind{"ustar", ""},
                     {Member{"L\xE4tin.adf", games}, Member{"\xC3\x84rger \xE2\x98\x83.adf", games}});
        const Utf8Names names;
        writeArchive(root / "names.7z", ArchiveKind{"7zip", ""}, {Member{"Spiele/\xC3\x84rger \xE2\x98\x83.adf", games}});
    }

    // While one lives, libarchive takes this thread's names as UTF-8 (to write 7z's UTF-16).
    class Utf8Names {
    public:
        Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
            if (utf8_ == locale_t{}) {
                throw std::runtime_error("no C.UTF-8 locale");
            }
            previous_ = uselocale(utf8_);
        }
        ~Utf8Names() {
            uselocale(previous_);
            freelocale(utf8_);
        }
        Utf8Names(const Utf8Names&) = delete;
        Utf8Names& operator=(const Utf8Names&) = delete;

    private:
        locale_t utf8_;
        locale_t previous_{};
    };

    ProcessResult runIn(std::vector<std::string> command, const std::vector<std::string>& arguments,
                        const ProcessOptions& options = {}) const {
        command.insert(command.begin(), {"/usr/bin/env", "-C", dir.path().string()});
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProcess(command, options);
    }
};

// The path Windows shows for one Linux shows: the argument it comes from as typed, then the
// rest (an archive's members, a folder's entries) with '\' for '/'. A line that comes from
// no argument (the help's) is left as it is.
std::string windowsPath(const std::string& path, const std::vector<std::string>& arguments) {
    std::size_t typed = 0;
    for (const std::string& argument : arguments) {
        if (!argument.empty() && path.starts_with(argument) &&
            (path.size() == argument.size() || argument.ends_with('/') || path[argument.size()] == '/')) {
            typed = std::max(typed, argument.size());
        }
    }
    std::string shown = path;
    if (typed == 0) {
        return shown;
    }
    std::replace(shown.begin() + static_cast<std::ptrdiff_t>(typed), shown.end(), '/', '\\');
    return shown;
}

// Applies fix to each line of text (without its CR, with --crlf) and joins them again.
template <typename Fix>
std::string eachLine(const std::string& text, Fix fix) {
    std::string fixed;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        const bool cr = line.ends_with('\r');
        if (cr) {
            line.pop_back();
        }
        fixed += fix(line) + (cr ? "\r" : "") + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return fixed;
}

// Linux's reports as Windows shows them: its path lines (those that do not start with a space).
std::string windowsReports(const std::string& linuxOut, const std::vector<std::string>& arguments) {
    return eachLine(linuxOut, [&](const std::string& line) {
        return line.empty() || line.front() == ' ' ? line : windowsPath(line, arguments);
    });
}

// Linux's error lines as Windows shows them: "quarrow-list: PATH: MESSAGE".
std::string windowsErrors(const std::string& linuxErr, const std::vector<std::string>& arguments) {
    const std::string program = "quarrow-list: ";
    return eachLine(linuxErr, [&](const std::string& line) {
        const std::size_t message = line.rfind(": ");
        if (!line.starts_with(program) || message == std::string::npos || message < program.size()) {
            return line;
        }
        const std::string path = line.substr(program.size(), message - program.size());
        return program + windowsPath(path, arguments) + line.substr(message);
    });
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// A file's line: the indent and then its key, which here never starts with a space.
bool isKeyLine(const std::string& line) {
    return line.size() > 7 && line.starts_with("       ") && line[7] != ' ';
}

std::string keyOf(const std::string& line) {
    std::string key = line.substr(7);
    if (key.ends_with('\r')) {
        key.pop_back();
    }
    return key;
}

// Compares the two listings line by line; each run of key lines must hold the same keys,
// in the .exe's output in CompareStringEx's order. Returns how many runs differ in order.
int expectSameReports(const WineCommand& test, const std::string& linuxOut, const std::string& windowsOut) {
    const std::vector<std::string> onLinux = linesOf(linuxOut);
    const std::vector<std::string> onWindows = linesOf(windowsOut);
    EXPECT_EQ(onLinux.size(), onWindows.size());
    if (onLinux.size() != onWindows.size()) {
        EXPECT_EQ(linuxOut, windowsOut);
        return 0;
    }
    int reordered = 0;
    for (std::size_t i = 0; i < onLinux.size();) {
        if (!isKeyLine(onLinux[i])) {
            EXPECT_EQ(onLinux[i], onWindows[i]) << "line " << i;
            ++i;
            continue;
        }
        std::vector<std::string> linuxKeys;
        std::vector<std::string> windowsKeys;
        for (; i < onLinux.size() && isKeyLine(onLinux[i]); ++i) {
            EXPECT_TRUE(isKeyLine(onWindows[i])) << "line " << i << ": " << onWindows[i];
            linuxKeys.push_back(keyOf(onLinux[i]));
            windowsKeys.push_back(keyOf(onWindows[i]));
        }
        if (linuxKeys != windowsKeys) {
            ++reordered;
        }
        EXPECT_EQ(test.windowsKeyOrderFaults(windowsKeys), "");
        std::sort(linuxKeys.begin(), linuxKeys.end());
        std::sort(windowsKeys.begin(), windowsKeys.end());
        EXPECT_EQ(linuxKeys, windowsKeys) << "the two listings hold different keys";
    }
    return reordered;
}

class WineCommandOptions : public WineCommand, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WineCommandOptions, GiveTheSameReportsAsOnLinux) {
    std::vector<std::string> arguments = GetParam();
    for (const char* file : {"games.adf", "collation.adf", "notes.txt", "random.adf", "caf\xC3\xA9 \xE2\x98\x83.adf",
                             "sub/inner.adf"}) {
        arguments.emplace_back(file);
    }
    const ProcessResult onLinux = linuxList(arguments);
    const ProcessResult onWindows = windowsList(arguments);
    EXPECT_EQ(onWindows.exitStatus, 0);
    EXPECT_EQ(onWindows.exitStatus, onLinux.exitStatus);
    EXPECT_EQ(onWindows.err, onLinux.err);
    const int reordered = expectSameReports(*this, onLinux.out, onWindows.out);
    // The collation disk's names order differently on the two: the check above must have
    // had something to check wherever the file list is shown.
    const bool listed = std::find(arguments.begin(), arguments.end(), "--no-list") == arguments.end() &&
                        std::find(arguments.begin(), arguments.end(), "--ndos-only") == arguments.end();
    EXPECT_EQ(reordered > 0, listed);
}

// A zip (the collation disk among its members), a 7z, a gzipped image and a folder tree
// holding images, archives of each kind and a file to skip.
TEST_P(WineCommandOptions, ListCollectionsAsOnLinux) {
    std::vector<std::string> arguments = GetParam();
    for (const char* file : {"disks.zip", "disks.7z", "games.adz", "games.dms", "dms", "set"}) {
        arguments.emplace_back(file);
    }
    const ProcessResult onLinux = linuxList(arguments);
    const ProcessResult onWindows = windowsList(arguments);
    EXPECT_EQ(onLinux.exitStatus, 0) << onLinux.err;
    EXPECT_EQ(onWindows.exitStatus, 0) << onWindows.err;
    EXPECT_EQ(onWindows.err, onLinux.err);
    // Below what was typed, '\' on Windows: there is something for the separators to differ in.
    const std::string expected = windowsReports(onLinux.out, arguments);
    ASSERT_NE(expected, onLinux.out) << onLinux.out;
    const int reordered = expectSameReports(*this, expected, onWindows.out);
    const bool listed = std::find(arguments.begin(), arguments.end(), "--no-list") == arguments.end() &&
                        std::find(arguments.begin(), arguments.end(), "--ndos-only") == arguments.end();
    EXPECT_EQ(reordered > 0, listed);
}

INSTANTIATE_TEST_SUITE_P(Options, WineCommandOptions,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--crlf"},
                                           std::vector<std::string>{"--no-label"},
                                           std::vector<std::string>{"--no-list", "--crlf"},
                                           std::vector<std::string>{"--ndos-only"},
                                           std::vector<std::string>{"-j", "1"},
                                           std::vector<std::string>{"--jobs", "4", "--no-label"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& options) {
                             return options.param.empty() ? std::string("no_options") : quarrow::testing::testName(options.param);
                         });

// The paths themselves, written out: members and folder entries below what was typed
// with '\', also in an error line, and a folder typed with '/' kept as typed.
TEST_F(WineCommand, ShowMembersAndFolderEntriesWithBackslashes) {
    const ProcessResult result = windowsList({"--no-label", "--no-list", "disks.7z", "set/", "broken"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out,
              "\ndisks.7z\\work\\games.adf\n"
              "\ndisks.7z\\blank.adf\n\n        Not a standard AmigaDOS disk\n"
              "\ndisks.7z\\games.ADZ\n"
              "\nset/A.zip\\x\\games.adf\n"
              "\nset/b.adf\n"
              "\nset/caf\xC3\xA9 \xE2\x98\x83\\inner.adz\n"
              "\nset/d.dms\n"
              "\nset/g.adf.xz\n"
              "\nset/h.adf.bz2\n"
              "\nset/old.lha\\games.adf\n"
              "\nset/old.lha\\blank.adf\n\n        Not a standard AmigaDOS disk\n"
              "\nset/old.lha\\disks\\work.adf\n"
              "\nset/Zeta.tar.bz2\\games.adf\n"
              "\nset/Zeta.tar.xz\\w\\work.adf\n");
    EXPECT_EQ(result.err, "quarrow-list: broken\\damaged.zip: Damaged archive\n");
}

// Member names beyond ASCII come out as UTF-8, as Windows paths do: a tar's bytes as they
// are where they are UTF-8, else read as Latin-1, and a 7z's UTF-16 names.
TEST_F(WineCommand, ShowMemberNamesAsUtf8) {
    const ProcessResult result = windowsList({"--no-label", "--no-list", "names.tar", "names.7z", "latin1-names.lha"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "\nnames.tar\\L\xC3\xA4tin.adf\n"
              "\nnames.tar\\\xC3\x84rger \xE2\x98\x83.adf\n"
              "\nnames.7z\\Spiele\\\xC3\x84rger \xE2\x98\x83.adf\n"
              "\nlatin1-names.lha\\a.adf\n"
              "\nlatin1-names.lha\\\xC3\x84rger.adf\n"
              "\nlatin1-names.lha\\z.adf\n\n        Not a standard AmigaDOS disk\n");
}

// One JSON object per image, on four threads: the same objects as on Linux, the paths but
// for their separators.
TEST_F(WineCommand, JsonOnSeveralThreadsGivesTheSameObjects) {
    const std::vector<std::string> arguments{"--json", "-j", "4", "disks.7z", "games.adz", "set", "notes.txt"};
    const ProcessResult onLinux = linuxList(arguments);
    const ProcessResult onWindows = windowsList(arguments);
    EXPECT_EQ(onWindows.exitStatus, 0) << onWindows.err;
    EXPECT_EQ(onWindows.exitStatus, onLinux.exitStatus);
    EXPECT_EQ(onWindows.err, onLinux.err);
    const std::vector<std::string> onLinuxLines = linesOf(onLinux.out);
    const std::vector<std::string> onWindowsLines = linesOf(onWindows.out);
    ASSERT_EQ(onWindowsLines.size(), onLinuxLines.size()) << onWindows.out;
    ASSERT_GT(onLinuxLines.size(), 10u);
    for (std::size_t i = 0; i + 1 < onLinuxLines.size(); ++i) {
        nlohmann::json expected = nlohmann::json::parse(onLinuxLines[i]);
        expected["path"] = windowsPath(expected["path"].get<std::string>(), arguments);
        EXPECT_EQ(nlohmann::json::parse(onWindowsLines[i]), expected) << "line " << i;
    }
    EXPECT_EQ(onWindowsLines.back(), "");
}

// An image, a gzipped image or an archive from standard input, read as bytes: a gzip stream
// holds the bytes text mode would change (CR LF, Ctrl-Z).
TEST_F(WineCommand, ReadsStandardInputAsOnLinux) {
    // A 7z too: redirected from a file, standard input is read as that file.
    for (const char* file : {"games.adf", "games.adz", "disks.zip", "disks.7z", "games.dms"}) {
        ProcessOptions input;
        input.stdinFile = (dir.path() / file).string();
        const ProcessResult onLinux = linuxList({"--no-label", "-"}, input);
        const ProcessResult onWindows = windowsList({"--no-label", "-"}, input);
        EXPECT_EQ(onLinux.exitStatus, 0) << file << ": " << onLinux.err;
        EXPECT_EQ(onWindows.exitStatus, 0) << file << ": " << onWindows.err;
        EXPECT_EQ(onWindows.err, onLinux.err) << file;
        expectSameReports(*this, windowsReports(onLinux.out, {"-"}), onWindows.out);
    }
}

TEST_F(WineCommand, CrlfListingEndsEveryLineWithCrLfAndNoLoneLf) {
    const std::string out = windowsList({"--crlf", "games.adf", "notes.txt"}).out;
    ASSERT_FALSE(out.empty());
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
        ASSERT_GT(at, 0u);
        EXPECT_EQ(out[at - 1], '\r') << "a lone LF at byte " << at;
    }
    EXPECT_EQ(windowsList({"games.adf"}).out.find('\r'), std::string::npos) << "CR in an LF listing";
}

// One image named twice prints one report twice: keys CompareStringEx finds equal (case
// twins, and names its word sort tells apart only by punctuation) keep the walk's order,
// though the first list of a run is sorted another way than later ones.
TEST_F(WineCommand, SameImageTwicePrintsOneReportTwice) {
    ImageBuilder twins("Twins");
    for (const char* name : {"caf\xE9", "CAF\xC9", "readme", "README", "co-op", "coop", "a-b", "ab", "\xE6on",
                             "aeon", "\xB5", "m", "M"}) {
        twins.addFile(kRoot, name);
    }
    dir.write("twins.adf", twins);
    const ProcessResult result = windowsList({"twins.adf", "twins.adf", "random.adf", "twins.adf"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The third report starts where the first two, alike, end.
    const std::size_t third = result.out.find("\nrandom.adf\n");
    ASSERT_NE(third, std::string::npos) << result.out;
    const std::string report = result.out.substr(0, third / 2);
    EXPECT_EQ(result.out.substr(0, third), report + report);
    EXPECT_TRUE(result.out.ends_with(report)) << result.out;
}

struct FailureCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitStatus;
};

class WineCommandFailures : public WineCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WineCommandFailures, GiveTheSameMessagesAndStatus) {
    const FailureCase& c = GetParam();
    const ProcessResult onLinux = linuxList(c.arguments);
    const ProcessResult onWindows = windowsList(c.arguments);
    EXPECT_EQ(onLinux.exitStatus, c.exitStatus) << c.what;
    EXPECT_EQ(onWindows.exitStatus, c.exitStatus) << c.what;
    EXPECT_EQ(onWindows.err, windowsErrors(onLinux.err, c.arguments)) << c.what;
    EXPECT_EQ(onWindows.out, windowsReports(onLinux.out, c.arguments)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WineCommandFailures,
    ::testing::Values(FailureCase{"missing file among good ones", {"games.adf", "missing.adf", "notes.txt"}, 1},
                      FailureCase{"a damaged archive between a folder and an image",
                                  {"--no-list", "sub", "damaged.zip", "games.adf"},
                                  1},
                      FailureCase{"a damaged archive in a folder", {"--no-label", "broken", "games.adz"}, 1},
                      FailureCase{"a cut DMS file between DMS files", {"--no-list", "games.dms", "cut.dms", "dms"}, 1},
                      FailureCase{"a link that leads to itself", {"loops/loop.adf", "games.adf"}, 1},
                      FailureCase{"unknown option", {"--bogus", "games.adf"}, 2},
                      FailureCase{"no file", {"--crlf"}, 2}, FailureCase{"version", {"--version"}, 0}),
    quarrow::testing::namedBy(&FailureCase::what));

struct WildcardCase {
    const char* what;
    std::vector<std::string> onWindows;  // as typed at a Windows prompt
    std::vector<std::string> onLinux;    // what the pattern stands for
    int exitStatus;
};

class WineCommandWildcards : public WineCommand, public ::testing::WithParamInterface<WildcardCase> {
public:
    void SetUp() override {
        WineCommand::SetUp();
        // Names whose order ignoring case differs from their byte order, made in another order.
        std::filesystem::create_directory(dir.path() / "order");
        dir.writeBytes("order/notes.txt", "plain text");
        for (const char* name : {"b2.adf", "a3.adf", "B1.adf"}) {
            ImageBuilder disk(name);
            disk.addFile(kRoot, "file");
            dir.write(std::string("order/") + name, disk);
        }
    }
};

// A pattern stands for the names it matches, in the order NTFS lists them; one that
// matches nothing is reported as a file not found, as the same name is on Linux.
TEST_P(WineCommandWildcards, StandForTheFilesTheyMatch) {
    const WildcardCase& c = GetParam();
    const ProcessResult onLinux = linuxList(c.onLinux);
    const ProcessResult onWindows = windowsList(c.onWindows);
    EXPECT_EQ(onLinux.exitStatus, c.exitStatus) << c.what;
    EXPECT_EQ(onWindows.exitStatus, c.exitStatus) << c.what;
    EXPECT_EQ(onWindows.err, onLinux.err) << c.what;
    expectSameReports(*this, onLinux.out, onWindows.out);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, WineCommandWildcards,
    ::testing::Values(
        WildcardCase{"star in the working folder",
                     {"*.adf"},
                     {"caf\xC3\xA9 \xE2\x98\x83.adf", "collation.adf", "games.adf", "random.adf"},
                     0},
        WildcardCase{"order ignoring case, folder kept as typed",
                     {"order/*"},
                     {"order/a3.adf", "order/B1.adf", "order/b2.adf", "order/notes.txt"},
                     0},
        WildcardCase{"question mark, after an option", {"--no-list", "g?mes.adf"}, {"--no-list", "games.adf"}, 0},
        WildcardCase{"two patterns, each expanded in place",
                     {"sub/*.adf", "order/?1.adf"},
                     {"sub/inner.adf", "order/B1.adf"},
                     0},
        WildcardCase{"no match, then a file", {"*.xyz", "games.adf"}, {"*.xyz", "games.adf"}, 1},
        WildcardCase{"a pattern after -- is a file", {"--", "order/a*"}, {"--", "order/a3.adf"}, 0}),
    quarrow::testing::namedBy(&WildcardCase::what));

struct InvalidNameCase {
    const char* what;
    std::string argument;
    std::string expectedErr;
};

class WineCommandInvalidNames : public WineCommand, public ::testing::WithParamInterface<InvalidNameCase> {};

// Names Windows cannot hold, and a wildcard in the folder part, which is not matched.
TEST_P(WineCommandInvalidNames, AreReportedAsInvalid) {
    const InvalidNameCase& c = GetParam();
    const ProcessResult onWindows = windowsList({c.argument, "games.adf"});
    EXPECT_EQ(onWindows.exitStatus, 1) << c.what;
    EXPECT_EQ(onWindows.err, c.expectedErr) << c.what;
    EXPECT_EQ(onWindows.out, linuxList({"games.adf"}).out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, WineCommandInvalidNames,
    ::testing::Values(InvalidNameCase{"double quote", "a\"b.adf", "quarrow-list: a\"b.adf: Invalid filename\n"},
                      InvalidNameCase{"wildcard in the folder", "s*b/inner.adf",
                                      "quarrow-list: s*b/inner.adf: Invalid filename\n"}),
    quarrow::testing::namedBy(&InvalidNameCase::what));

TEST_F(WineCommand, WildcardKeepsBackslashesAsTyped) {
    const ProcessResult onWindows = windowsList({"--no-list", "--no-label", "sub\\*.adf"});
    EXPECT_EQ(onWindows.exitStatus, 0);
    EXPECT_EQ(onWindows.out, "\nsub\\inner.adf\n");
}

// The help is the Linux command's but for how members show on Windows and a paragraph on the
// wildcards the program expands, and it and the usage message fit a console of 80 columns.
TEST_F(WineCommand, HelpTellsOfBackslashesAndWildcardsIn80Columns) {
    const ProcessResult help = windowsList({"--help"});
    ASSERT_EQ(help.exitStatus, 0) << help.err;
    std::string expected = linuxList({"--help"}).out;
    const std::size_t member = expected.find("ARCHIVE/MEMBER");
    const std::size_t options = expected.find("\n  --no-label");
    ASSERT_TRUE(member != std::string::npos && options != std::string::npos) << expected;
    expected.insert(options + 1,
                    "A FILE whose last part holds * or ? stands for the files and folders it\n"
                    "matches in that folder (not . and ..), sorted by name ignoring case, each\n"
                    "with the folder part as typed; one that matches nothing is reported as\n"
                    "\"File not found\". A * or ? in a folder part is not expanded.\n"
                    "\n");
    expected.replace(member, 14, "ARCHIVE\\MEMBER");
    EXPECT_EQ(help.out, expected);
    const ProcessResult usage = windowsList({});
    EXPECT_EQ(usage.exitStatus, 2);
    std::istringstream lines(help.out + usage.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << "a line of " << line.size() << " columns: " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "a CR that text mode made up: " << line;
    }
}

}  // namespace
}  // namespace quarrow
