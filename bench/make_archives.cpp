// quarrow-bench-archives: makes the benchmark's collections from its images, as the large
// sets keep them: one zip per image (the image as its one member, deflated) and one gzipped
// image (.adz) per image.
//
// usage: quarrow-bench-archives DIR
//
// Reads DIR/all.list and writes DIR/zipped/NAME.zip, DIR/adz/NAME.adz and the lists
// DIR/zipped.list and DIR/adz.list, relative to DIR, in the same order.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ArchiveWriter.h"

namespace {

using quarrow::testing::ArchiveKind;
using quarrow::testing::Member;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: quarrow-bench-archives DIR\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path directory(argv[1]);
        std::filesystem::create_directories(directory / "zipped");
        std::filesystem::create_directories(directory / "adz");
        std::ifstream names(directory / "all.list");
        std::ofstream zippedList(directory / "zipped.list", std::ios::trunc);
        std::ofstream adzList(directory / "adz.list", std::ios::trunc);
        int count = 0;
        for (std::string name; std::getline(names, name);) {
            const std::string image = readFile(directory / name);
            const std::string stem = std::filesystem::path(name).stem().string();
            quarrow::testing::writeArchive(directory / "zipped" / (stem + ".zip"), ArchiveKind{"zip", ""},
                                           {Member{name, image}});
            quarrow::testing::writeArchive(directory / "adz" / (stem + ".adz"), ArchiveKind{"raw", "gzip"},
                                           {Member{name, image}});
            zippedList << "zipped/" << stem << ".zip\n";
            adzList << "adz/" << stem << ".adz\n";
            ++count;
        }
        zippedList.close();
        adzList.close();
        if (!zippedList || !adzList) {
            throw std::runtime_error("cannot write the lists");
        }
        std::printf("%d zips and %d gzipped images\n", count, count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-bench-archives: %s\n", error.what());
        return 1;
    }
    return 0;
}
