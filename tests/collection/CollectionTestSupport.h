#pragma once
// Running quarrow-list on collections and comparing with the bare images' reports.

#include <filesystem>
#include <string>
#include <vector>

#include "Process.h"

namespace quarrow::testing {

inline ProcessResult quarrowList(std::vector<std::string> arguments, const ProcessOptions& options = {}) {
    arguments.insert(arguments.begin(), QUARROW_LIST_PATH);
    return runProcess(arguments, options);
}

// The report quarrow-list gives for the bare image at imagePath, shown under shownPath.
inline std::string bareReport(const std::string& imagePath, const std::string& shownPath,
                              const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = options;
    arguments.push_back(imagePath);
    std::string report = quarrowList(arguments).out;
    // The path is the report's second line.
    if (const auto at = report.find(imagePath); at != std::string::npos) {
        report.replace(at, imagePath.size(), shownPath);
    }
    return report;
}

}  // namespace quarrow::testing
