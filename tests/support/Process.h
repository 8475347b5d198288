#pragma once
// Runs a program to the end and collects what it wrote, for tests of real processes.

#include <string>
#include <vector>

namespace quarrow::testing {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& arguments);

}  // namespace quarrow::testing
