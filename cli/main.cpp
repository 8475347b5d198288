// quarrow-list: prints the report of each AmigaDOS disk image named on the command line, or
// found in the folders, archives and compressed files named there.

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "CommandLine.h"
#include "ProgramArguments.h"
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
    "A FILE may also be a gzipped image (.adz), an archive (zip, 7z, LhA, tar, plain\n"
    "or compressed with gzip, bzip2 or xz: each member named .adf, .adz or .adf.gz\n"
    "is listed as ";
constexpr std::string_view kHelpAfterMemberPath =
    "), a folder (every image and archive below it,\n"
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

// Buffers stdout in large blocks: thousands of small reports are written per second.
class Output {
public:
    Output() = default;
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kFlushAt) {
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

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::string buffer_;
};

int listImages(const CommandLine& line) {
    quarrow::collection::ItemFormat format;
    format.options = line.options;
    format.lineEnd = line.crlf ? "\r\n" : "\n";
    format.json = line.json;
    Output output;
    int status = 0;
    const auto write = [&](quarrow::collection::Items& items) {
        for (const quarrow::collection::Item& item : items) {
            if (!item.failed()) {
                output.write(item.text);
                continue;
            }
            // Keeps stdout and stderr in the order the files were given.
            output.flush();
            std::fprintf(stderr, "quarrow-list: %s: %s\n", item.path.c_str(), item.error.c_str());
            status = 1;
        }
    };
    quarrow::collection::JobSource source(line.files);
    const std::atomic<bool> cancel = false;
    quarrow::collection::OrderedRunner(line.jobs, format).run(source, write, cancel);
    output.flush();
    if (std::ferror(stdout) != 0) {
        std::fprintf(stderr, "quarrow-list: cannot write the listing\n");
        return 1;
    }
    return status;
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
