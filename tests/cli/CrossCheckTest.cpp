// Lists generated disks with both quarrow-list and unadf, an independent ADF reader,
// and checks that they find the same files under the same parents.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::runProcess;
using testing::TempDir;

constexpr std::int32_t kRoot = adf::kRootBlock;

// A random tree of directories and files with names that often collide in the hash table.
ImageBuilder randomDisk(std::mt19937& random, int files) {
    ImageBuilder disk("Random");
    // Parents are drawn from this list, so new entries can land in the root or in any directory
    // made so far.
    std::vector<std::int32_t> directories{kRoot};
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> size(0, 3000);
    auto name = [&] {
        std::string text;
        for (int i = length(random); i > 0; --i) {
            // The loop counts down, and each third count gives an uppercase letter: a length of 5
            // gives lowercase, lowercase, uppercase, lowercase, lowercase.
            text += static_cast<char>((i % 3 == 0 ? 'A' : 'a') + letter(random));
        }
        return text;
    };
    for (int i = 0; i < files; ++i) {
        const auto parent = directories[std::uniform_int_distribution<std::size_t>(0, directories.size() - 1)(random)];
        // Every fourth entry (i = 0, 4, 8, …) is a directory. The index suffix keeps every name on
        // the disk distinct.
        if (i % 4 == 0) {
            directories.push_back(disk.addDirectory(parent, name() + "_d" + std::to_string(i)));
        } else {
            disk.addFile(parent, name() + "." + std::to_string(i), size(random));
        }
    }
    return disk;
}

// unadf -r -l: "   size  yyyy/mm/dd  h:mm:ss  path", directories end with "/".
std::vector<std::string> keysFromUnadf(const std::string& listing) {
    // The size may be empty, and the capture must not end in "/", so directory lines never match.
    static const std::regex line(R"(^ *\d*  \d{4}/\d\d/\d\d +\d+:\d\d:\d\d  (.*[^/])$)");
    std::vector<std::string> keys;
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            const std::string path = match[1];
            // Keys keep only the parent's name and the file's: "a/b/c.5" gives "b/c.5", and a root
            // file "c.5" gives "/c.5", so both listings compare in one form.
            const auto last = path.rfind('/');
            if (last == std::string::npos) {
                keys.push_back("/" + path);
            } else {
                const auto before = path.rfind('/', last - 1);
                keys.push_back(path.substr(before == std::string::npos ? 0 : before + 1));
            }
        }
    }
    return keys;
}

std::vector<std::string> keysFromQuarrow(const std::string& listing) {
    std::vector<std::string> keys;
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        // Exactly seven leading spaces mark a file line; lines with eight or more, such as a label
        // line, are skipped.
        if (text.starts_with("       ") && !text.starts_with("        ")) {
            keys.push_back(text.substr(7));
        }
    }
    return keys;
}

TEST(CrossCheck, QuarrowListFindsTheFilesUnadfFinds) {
    TempDir dir;
    // A fixed seed builds the same disks on every run.
    std::mt19937 random(20261215);
    // The first disk, with 0 entries, checks that an empty disk lists nothing.
    for (const int files : {0, 1, 12, 60, 150}) {
        const std::string disk = dir.write("random" + std::to_string(files) + ".adf", randomDisk(random, files));
        const auto unadf = runProcess({UNADF_PATH, "-r", "-l", disk});
        ASSERT_EQ(unadf.exitStatus, 0) << unadf.err;
        const auto quarrow = runProcess({QUARROW_LIST_PATH, "--no-label", disk});
        ASSERT_EQ(quarrow.exitStatus, 0) << quarrow.err;

        std::vector<std::string> expected = keysFromUnadf(unadf.out);
        std::vector<std::string> listed = keysFromQuarrow(quarrow.out);
        // Directories are not counted. Of 150 entries, (150 + 3) / 4 = 38 are directories, leaving
        // 112 file lines.
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(files - (files + 3) / 4)) << disk;
        // Both lists are sorted, since the two programs may list files in different orders.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << disk;
    }
}

}  // namespace
}  // namespace quarrow
