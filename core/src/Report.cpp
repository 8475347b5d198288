#include "quarrow/Report.h"

#include "quarrow/ADF_file_routines.h"

namespace quarrow {

ReportLines reportLines(const TADFlib& reader, std::string_view path, const ReportOptions& options) {
    ReportLines lines;
    if (reader.getBlockType(layout::kRootBlock) != kind::kRoot) {
        lines.reserve(4);
        lines.emplace_back();
        lines.emplace_back(path);
        lines.emplace_back();
        lines.emplace_back(kNotStandardDiskLine);
        return lines;
    }
    if (options.ndosOnly) {
        return lines;
    }
    lines.reserve(5 + static_cast<std::size_t>(reader.fileCount()));
    lines.emplace_back();
    lines.emplace_back(path);
    if (options.diskLabel) {
        lines.emplace_back();
        lines.push_back(std::string(kDiskLabelPrefix) + reader.getDiskName());
    }
    if (options.dirList) {
        lines.emplace_back();
        for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
            lines.push_back(std::string(kFileKeyIndent) + reader.listFile(i));
        }
    }
    return lines;
}

ReportLines reportFile(TADFlib& reader, const std::string& path, const ReportOptions& options) {
    reader.loadFile(path);
    ReportLines lines = reportLines(reader, path, options);
    reader.clearFile();
    return lines;
}

}  // namespace quarrow
