#pragma once
// The lines of one image's report, as the listing shows them.

#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class TADFlib;

struct ReportOptions {
    bool diskLabel = true;   // add the label section
    bool dirList = true;     // add the file list section
    bool ndosOnly = false;   // report only disks that are not AmigaDOS disks
};

inline constexpr std::string_view kNotStandardDiskLine = "        Not a standard AmigaDOS disk";
inline constexpr std::string_view kDiskLabelPrefix = "        Disk Label: ";
inline constexpr std::string_view kFileKeyIndent = "       ";

using ReportLines = std::vector<std::string>;

// The report for the image loaded in reader, whose path is shown as given.
ReportLines reportLines(const TADFlib& reader, std::string_view path, const ReportOptions& options);

// Appends the same lines to out, each followed by lineEnd, with no string per line: for
// callers that write thousands of reports a second.
void appendReport(const TADFlib& reader, std::string_view path, const ReportOptions& options, std::string& out,
                  std::string_view lineEnd);

// Loads path into reader (walking and sorting its files only when the options show them),
// reports it and clears the reader. A load failure
// (IoError) propagates with nothing reported and the reader not cleared.
ReportLines reportFile(TADFlib& reader, const std::string& path, const ReportOptions& options);
// The same, appending the lines to out as appendReport does.
void appendFileReport(TADFlib& reader, const std::string& path, const ReportOptions& options, std::string& out,
                      std::string_view lineEnd);

}  // namespace quarrow
