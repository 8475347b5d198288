// quarrow-list: prints the report of each AmigaDOS disk image named on the command line.

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "CommandLine.h"
#include "ProgramArguments.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"

namespace {

using quarrow::cli::CommandLine;

constexpr const char* kHelp =
    "Lists the label and the files of AmigaDOS double-density disk images (ADF).\n"
    "\n"
    "For each FILE, in order, prints an empty line and the path; then an empty line\n"
    "and the disk's label; then an empty line and the disk's files sorted by name,\n"
    "each after the name of the directory that holds it ('/' for the root).\n"
    "A file that is not an AmigaDOS disk is reported as \"Not a standard AmigaDOS disk\".\n"
    "\n"
    "  --no-label   leave out the disk label\n"
    "  --no-list    leave out the file list\n"
    "  --ndos-only  report only files that are not AmigaDOS disks\n"
    "  --crlf       end lines with CR LF, as a saved listing does\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when every FILE was read, 1 when any could not be, 2 on a usage error.\n";

// Buffers stdout in large blocks: thousands of small reports are written per second.
class Output {
public:
    // The buffer grows to its size as reports come, so that a run of one image touches no
    // more memory than its report needs.
    explicit Output(bool crlf) : lineEnd_(crlf ? "\r\n" : "\n") {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Loads, reports and clears one image; a load failure (IoError) writes nothing.
    void writeReport(quarrow::TADFlib& reader, const std::string& path, const quarrow::ReportOptions& options) {
        quarrow::appendFileReport(reader, path, options, buffer_, lineEnd_);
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
    std::string_view lineEnd_;
    std::string buffer_;
};

int listImages(const CommandLine& line) {
    const auto reader = std::make_unique<quarrow::TADFlib>();
    Output output(line.crlf);
    int status = 0;
    for (const std::string& path : line.files) {
        try {
            output.writeReport(*reader, path, line.options);
        } catch (const quarrow::IoError& error) {
            // Keeps stdout and stderr in the order the files were given.
            output.flush();
            std::fprintf(stderr, "quarrow-list: %s: %s\n", path.c_str(), error.what());
            status = 1;
        }
    }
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
        std::fputs(kHelp, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::puts("quarrow-list " QUARROW_VERSION);
        return 0;
    case CommandLine::Action::List:
        break;
    }
    return listImages(line);
}
