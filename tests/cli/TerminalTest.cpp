// quarrow-list writing to real pseudo-terminals: hostile member names, labels and file names
// show their control characters escaped there, each stream judged on its own, while a pipe
// gets the bytes; and each report shows as soon as it is read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "HangGuard.h"
#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"

namespace quarrow::testing {
namespace {

using namespace std::chrono_literals;

ProcessResult quarrowList(std::vector<std::string> arguments, const ProcessOptions& options = {}) {
    arguments.insert(arguments.begin(), QUARROW_LIST_PATH);
    return runProcess(arguments, options);
}

std::string bytesOf(const ImageBuilder& image) {
    const std::vector<std::uint8_t> bytes = image.bytes();
    return {bytes.begin(), bytes.end()};
}

// A name as a path shows it on a terminal (UTF-8: whole characters kept, a control
// character's bytes and bytes that are not UTF-8 escaped) and as a disk's name or label
// shows it (Latin-1: each control byte escaped).
struct HostileName {
    const char* what;
    std::string bytes;
    std::string asPath;
    std::string asDiskText;
};

const HostileName kHostileNames[] = {
    {"title sequence", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07", "\\x1B]0;owned\\x07"},
    {"clear screen", "\x1B[2Jx", "\\x1B[2Jx", "\\x1B[2Jx"},
    {"forged line", "a\n        Disk Label: b", "a\\x0A        Disk Label: b", "a\\x0A        Disk Label: b"},
    {"carriage return", "abc\rd", "abc\\x0Dd", "abc\\x0Dd"},
    {"DEL", "a\x7F" "b", "a\\x7Fb", "a\\x7Fb"},
    {"lone C1 CSI", "a\x9B" "2Jb", "a\\x9B2Jb", "a\\x9B2Jb"},
    {"C1 CSI in UTF-8", "a\xC2\x9B" "2J", "a\\xC2\\x9B2J", "a\xC2\\x9B" "2J"},
    {"tab", "a\tb", "a\tb", "a\tb"},
    {"UTF-8 letters", "\xC3\x84rger \xE2\x82\xAC", "\xC3\x84rger \xE2\x82\xAC", "\xC3\\x84rger \xE2\\x82\xAC"},
    {"Latin-1 letter", "\xE4pfel", "\\xE4pfel", "\xE4pfel"},
};

// Which of stdout and stderr are terminals.
struct Streams {
    bool outTerminal;
    bool errTerminal;
};

const Streams kStreams[] = {{true, true}, {false, false}, {true, false}, {false, true}};

std::string streamsName(const Streams& streams) {
    return std::string("stdout ") + (streams.outTerminal ? "terminal" : "pipe") + ", stderr " +
           (streams.errTerminal ? "terminal" : "pipe");
}

// Each hostile name as an archive member's name, as the label of the disk in it and as the
// name of a file on that disk, and as the name of a file that is missing.
TEST(TerminalOutput, ControlCharactersShowEscapedOnATerminalAndRawInAPipe) {
    TempDir dir;
    for (const HostileName& name : kHostileNames) {
        const std::string archive = (dir.path() / "set.tar").string();
        ImageBuilder disk(name.bytes);
        disk.addFile(adf::kRootBlock, name.bytes);
        writeArchive(archive, ArchiveKind{"ustar", ""}, {Member{name.bytes + ".adf", bytesOf(disk)}});
        const std::string missing = (dir.path() / (name.bytes + ".adf")).string();
        for (const Streams& streams : kStreams) {
            ProcessOptions options;
            options.stdoutTerminal = streams.outTerminal;
            options.stderrTerminal = streams.errTerminal;
            const ProcessResult result = quarrowList({archive, missing}, options);
            const std::string& pathShown = streams.outTerminal ? name.asPath : name.bytes;
            const std::string& diskShown = streams.outTerminal ? name.asDiskText : name.bytes;
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.out, "\n" + archive + "/" + pathShown + ".adf\n\n        Disk Label: " + diskShown +
                                      "\n\n       /" + diskShown + "\n")
                << name.what << ", " << streamsName(streams);
            const std::string& missingShown = streams.errTerminal ? name.asPath : name.bytes;
            EXPECT_EQ(result.err,
                      "quarrow-list: " + dir.path().string() + "/" + missingShown + ".adf: File not found\n")
                << name.what << ", " << streamsName(streams);
        }
    }
}

// JSON escapes control characters itself and stays as it is; CR LF line ends stay too.
TEST(TerminalOutput, JsonAndLineEndsAreTheSameOnATerminal) {
    TempDir dir;
    ImageBuilder disk("\x1B[2J");
    disk.addFile(adf::kRootBlock, "a\nb");
    const std::string image = dir.write("disk.adf", disk);
    ProcessOptions terminal;
    terminal.stdoutTerminal = true;
    const ProcessResult json = quarrowList({"--json", image}, terminal);
    EXPECT_EQ(json.out, quarrowList({"--json", image}).out);
    EXPECT_NE(json.out.find(R"("label":"\u001b[2J")"), std::string::npos) << json.out;
    EXPECT_EQ(quarrowList({"--crlf", image}, terminal).out,
              "\r\n" + image + "\r\n\r\n        Disk Label: \\x1B[2J\r\n\r\n       /a\\x0Ab\r\n");
}

// A tar on standard input whose second half has not come yet: its first reports are on the
// terminal meanwhile, on one thread and on a pool (with a second file after it).
TEST(TerminalOutput, EachReportShowsAsSoonAsItIsRead) {
    TempDir dir;
    const std::filesystem::path tarPath = dir.path() / "many.tar";
    {
        ArchiveFile tar(tarPath, ArchiveKind{"ustar", ""});
        for (int i = 0; i < 600; ++i) {
            tar.add("disk" + std::to_string(1000 + i) + ".adf", "x");
        }
        tar.close();
    }
    std::ifstream in(tarPath, std::ios::binary);
    const std::string tar{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string small = dir.write("small.adf", ImageBuilder("Small"));
    const std::filesystem::path fifo = dir.path() / "stdin.fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    // quarrow-list may end early if it fails: the write then fails instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    for (const char* jobs : {"1", "2"}) {
        const HangGuard guard(std::string("quarrow-list -j ") + jobs + " reading a pipe", 60s);
        std::mutex mutex;
        std::condition_variable shown;
        bool firstShown = false;
        bool shownEarly = false;
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            out.write(tar.data(), static_cast<std::streamsize>(tar.size() / 2)).flush();
            {
                std::unique_lock lock(mutex);
                shownEarly = shown.wait_for(lock, 10s, [&] { return firstShown; });
            }
            out.write(tar.data() + tar.size() / 2, static_cast<std::streamsize>(tar.size() - tar.size() / 2));
        });
        ProcessOptions options;
        options.stdinFile = fifo.string();
        options.stdoutTerminal = true;
        options.onOutput = [&](const ProcessResult& sofar) {
            if (sofar.out.find("/disk1000.adf\n") != std::string::npos) {
                {
                    const std::lock_guard lock(mutex);
                    firstShown = true;
                }
                shown.notify_one();
            }
        };
        const ProcessResult result = quarrowList({"-j", jobs, "-", small}, options);
        writer.join();
        EXPECT_TRUE(shownEarly) << "-j " << jobs << ": nothing showed before the archive's end came";
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_NE(result.out.find("\n-/disk1599.adf\n"), std::string::npos) << "-j " << jobs;
        EXPECT_TRUE(result.out.ends_with("        Disk Label: Small\n\n")) << "-j " << jobs;
    }
}

}  // namespace
}  // namespace quarrow::testing
