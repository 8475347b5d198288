// quarrow-bench-archives: makes the benchmark's collections from its images, as the large
// sets keep them: one zip per image (the image as its one member, deflated) and one gzipped
// image (.adz) per image; and single zips of many images, as whole sets are also passed on:
// the first 100, the first 1,000 and all of them.
//
// usage: quarrow-bench-archives DIR
//
// Reads DIR/all.list and writes DIR/zipped/NAME.zip, DIR/adz/NAME.adz and the lists
// DIR/zipped.list and DIR/adz.list, relative to DIR, in the same order; and DIR/set100.zip,
// DIR/set1000.zip and DIR/set2000.zip (as many images as the list holds).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ArchiveWriter.h"

namespace {

using quarrow::testing::ArchiveFile;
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
        ArchiveFile set100(directory / "set100.zip", ArchiveKind{"zip", ""});
        ArchiveFile set1000(directory / "set1000.zip", ArchiveKind{"zip", ""});
        ArchiveFile set2000(directory / "set2000.zip", ArchiveKind{"zip", ""});
        int count = 0;
        for (std::string name; std::getline(names, name);) {
            const std::string image = readFile(directory / name);
            if (count < 100) {
                set100.add(name, image);
            }
            if (count < 1000) {
                set1000.add(name, image);
            }
            set2000.add(name, image);
            const std::string stem = std::filesystem::path(name).stem().string();
            quarrow::testing::writeArchive(directory / "zipped" / (stem + ".zip"), ArchiveKind{"zip", ""},
                                           {Member{name, image}});
            quarrow::testing::writeArchive(directory / "adz" / (stem + ".adz"), ArchiveKind{"raw", "gzip"},
                                           {Member{name, image}});
            zippedList << "zipped/" << stem << ".zip\n";
            adzList << "adz/" << stem << ".adz\n";
            ++count;
        }
        set100.close();
        set1000.close();
        set2000.close();
        zippedList.close();
        adzList.close();
        if (!zippedList || !adzList) {
            throw std::runtime_error("cannot write the lists");
        }
        std::printf("%d zips, %d gzipped images, and zips of 100, 1000 and %d images\n", count, count, count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-bench-archives: %s\n", error.what());
        return 1;
    }
    return 0;
}
