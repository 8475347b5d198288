#pragma once
// Running quarrow-list on collections and comparing with the bare images' reports.

#include <filesystem>
#include <string>
#include <vector>

#include "Process.h"

namespace quarrow::testing {

// A ustar header for a regular file of the given size (octal digits), whatever follows it.
inline std::string ustarHeader(const std::string& name, const std::string& octalSize) {
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(108, 7, "0000000");
    header.replace(116, 7, "0000000");
    header.replace(124, octalSize.size(), octalSize);
    header.replace(136, 11, "00000000000");
    header[156] = '0';
    header.replace(257, 6, std::string("ustar\0", 6));
    header.replace(263, 2, "00");
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : header) {
        sum += static_cast<unsigned char>(c);
    }
    std::string checksum(6, '0');
    for (unsigned rest = sum, i = 6; i-- > 0; rest /= 8) {
        checksum[i] = static_cast<char>('0' + rest % 8);
    }
    header.replace(148, 8, checksum + std::string("\0 ", 2));
    return header;
}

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
