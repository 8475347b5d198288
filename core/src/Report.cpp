#include "quarrow/Report.h"

#include "quarrow/ADF_file_routines.h"

namespace quarrow {

namespace {

// Calls addLine once per line of the report, with the pieces that make up the line, so that
// the report's format is written down once for both ways of collecting it.
template <typename AddLine>
void forEachReportLine(const TADFlib& reader, std::string_view path, const ReportOptions& options,
                       AddLine&& addLine) {
    if (reader.getBlockType(layout::kRootBlock) != kind::kRoot) {
        addLine();
        addLine(path);
        addLine();
        addLine(kNotStandardDiskLine);
        return;
    }
    if (options.ndosOnly) {
        return;
    }
    addLine();
    addLine(path);
    if (options.diskLabel) {
        addLine();
        addLine(kDiskLabelPrefix, reader.getDiskName());
    }
    if (options.dirList) {
        addLine();
        // A listing key is the entry's path followed by its name.
        for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
            const TFileDetails& entry = reader.fileDetails(i);
            addLine(kFileKeyIndent, entry.path, entry.name);
        }
    }
}

// The file list is walked and sorted only for a report that shows it.
FileListing listingFor(const ReportOptions& options) {
    return options.dirList && !options.ndosOnly ? FileListing::Build : FileListing::Skip;
}

}  // namespace

ReportLines reportLines(const TADFlib& reader, std::string_view path, const ReportOptions& options) {
    ReportLines lines;
    lines.reserve(5 + static_cast<std::size_t>(reader.fileCount()));
    forEachReportLine(reader, path, options, [&lines](auto... pieces) {
        std::string& line = lines.emplace_back();
        line.reserve((std::string_view(pieces).size() + ... + 0));
        (line.append(pieces), ...);
    });
    return lines;
}

void appendReport(const TADFlib& reader, std::string_view path, const ReportOptions& options, std::string& out,
                  std::string_view lineEnd) {
    forEachReportLine(reader, path, options, [&out, lineEnd](auto... pieces) {
        (out.append(pieces), ...);
        out.append(lineEnd);
    });
}

ReportLines reportFile(TADFlib& reader, const std::string& path, const ReportOptions& options) {
    reader.loadFile(path, listingFor(options));
    ReportLines lines = reportLines(reader, path, options);
    reader.clearFile();
    return lines;
}

void appendFileReport(TADFlib& reader, const std::string& path, const ReportOptions& options, std::string& out,
                      std::string_view lineEnd) {
    reader.loadFile(path, listingFor(options));
    appendReport(reader, path, options, out, lineEnd);
    reader.clearFile();
}

}  // namespace quarrow
