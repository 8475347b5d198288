// quarrow-list: prints the report of each AmigaDOS disk image named on the command line, or
// found in the folders, archives and compressed files named there.

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "CommandLine.h"
#include "ProgramArguments.h"
#include "Terminal.h"
#include "TerminalText.h"
#include "quarrow/collection/OrderedRunner.h"

namespace {

using quarrow::cli::CommandLine;

// The help, in lines of at most 80 columns; what differs by platform comes from
// ProgramArguments.
constexpr std::string_view kHelpStart =
    "Lists the label and the files of AmigaDOS double-density disk images (ADF).\n"
    "\n"
    "For each FILE, in order, prints an empty line and the path; then an empty line\n"
    "and the disk's label; then an empty line and the disk's files sorted by name,\n"
    "each after the name of the directory that holds it ('/' for the root).\n"
    "A file that is not an AmigaDOS disk is reported as\n"
    "\"Not a standard AmigaDOS disk\".\n"
    "\n"
    "A FILE may also be a DMS file (the disk it packs), a gzipped image (.adz), an\n"
    "archive (zip, 7z, LhA, tar, plain or compressed with gzip, bzip2 or xz: each\n"
    "member named .adf, .adz, .adf.gz or .dms is listed as\n";
constexpr std::string_view kHelpAfterMemberPath =
    "), a folder (every image, DMS file and archive below it,\n"
    "sorted by name), or '-' for standard input.\n"
    "\n";
constexpr std::string_view kHelpOptions =
    "  --no-label   leave out the disk label\n"
    "  --no-list    leave out the file list\n"
    "  --ndos-only  report only files that are not AmigaDOS disks\n"
    "  --crlf       end lines with CR LF, as a saved listing does\n"
    "  --json       one JSON object per image and line: path, amigados, label, files\n"
    "  -j, --jobs N read on N threads (default: one per core); the output is the same\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when every FILE was read, 1 when any could not be,\n"
    "2 on a usage error.\n";

std::string helpText() {
    using quarrow::cli::ProgramArguments;
    std::string help(kHelpStart);
    help.append(ProgramArguments::memberPath()).append(kHelpAfterMemberPath);
    help.append(ProgramArguments::wildcardHelp()).append(kHelpOptions);
    return help;
}

// Buffers stdout in large blocks: thousands of small reports are written per second. A
// terminal's user watches the reports come, so there each one is written as it is made.
class Output {
public:
    Output() = default;
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kFlushAt || terminal_) {
            flush();
        }
    }
    void flush() {
        if (!buffer_.empty()) {
            std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
            buffer_.clear();
        }
        std::fflush(stdout);
    }
    bool terminal() const { return terminal_; }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::string buffer_;
    bool terminal_ = quarrow::cli::isTerminal(stdout);
};

// Writes each item as it comes: an image's report on stdout, an error line on stderr. Each
// stream that is a terminal is shown the control characters of paths, names and labels
// escaped (TerminalText.h); a file or a pipe gets the bytes.
class ItemPrinter {
public:
    explicit ItemPrinter(const CommandLine& line) : line_(line) {}

    // The report format the items must come in: their lines, where they are escaped here.
    quarrow::collection::ItemFormat format() const {
        quarrow::collection::ItemFormat format;
        format.options = line_.options;
        format.lineEnd = lineEnd();
        format.json = line_.json;
        format.asLines = escapesReports();
        return format;
    }

    void print(const quarrow::collection::Item& item) {
        if (item.failed()) {
            printError(item);
        } else if (escapesReports()) {
            text_.clear();
            quarrow::cli::appendTerminalReport(text_, item.lines, item.path, lineEnd());
            output_.write(text_);
        } else {
            output_.write(item.text);
        }
    }

    // The exit status: 1 once an item failed or the listing could not be written.
    int finish() {
        output_.flush();
        if (std::ferror(stdout) != 0) {
            std::fprintf(stderr, "quarrow-list: cannot write the listing\n");
            return 1;
        }
        return status_;
    }

private:
    // JSON escapes control characters itself.
    bool escapesReports() const { return output_.terminal() && !line_.json; }
    std::string_view lineEnd() const { return line_.crlf ? "\r\n" : "\n"; }

    void printError(const quarrow::collection::Item& item) {
        // Keeps stdout and stderr in the order the files were given.
        output_.flush();
        std::string_view path = item.path;
        if (errorsToTerminal_) {
            text_.clear();
            quarrow::cli::appendTerminalPath(text_, item.path);
            path = text_;
        }
        std::fprintf(stderr, "quarrow-list: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                     item.error.c_str());
        status_ = 1;
    }

    const CommandLine& line_;
    Output output_;
    const bool errorsToTerminal_ = quarrow::cli::isTerminal(stderr);
    std::string text_;  // reused for each escaped report or path
    int status_ = 0;
};

int listImages(const CommandLine& line) {
    ItemPrinter printer(line);
    quarrow::collection::OrderedRunner::Output output;
    output.item = [&printer](quarrow::collection::Item& item) { printer.print(item); };
    quarrow::collection::JobSource source(line.files);
    const std::atomic<bool> cancel = false;
    quarrow::collection::OrderedRunner(line.jobs, printer.format()).run(source, output, cancel);
    return printer.finish();
}

}  // namespace

int main(int argc, char* argv[]) {
    const quarrow::cli::ProgramArguments arguments(argc, argv);
    const auto parsed = quarrow::cli::parseCommandLine(arguments.afterProgramName());
    if (const auto* error = std::get_if<quarrow::cli::UsageError>(&parsed)) {
        std::fprintf(stderr, "quarrow-list: %s\n%sTry 'quarrow-list --help' for more information.\n",
                     error->message.c_str(), quarrow::cli::kUsage);
        return 2;
    }
    const auto& line = std::get<CommandLine>(parsed);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(quarrow::cli::kUsage, stdout);
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::puts("quarrow-list " QUARROW_VERSION);
        return 0;
    case CommandLine::Action::List:
        break;
    }
    return listImages(line);
}
