#pragma once
// One unit of work: a file to read (an image, a compressed image or an archive), standard
// input, or an error the folder walk met, kept in its place in the order.

#include <string>

namespace quarrow::collection {

struct Job {
    enum class Kind { File, StandardInput, WalkError };
    Kind kind = Kind::File;
    std::string path;       // the report path; "-" for standard input
    bool argument = false;  // named by the user rather than found in a folder
    std::string error;      // for WalkError: the message
};

}  // namespace quarrow::collection
