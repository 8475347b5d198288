// quarrow-bench-dms: makes the benchmark's DMS corpus from its images: each of the first
// COUNT images packed as a whole disk by the tests' DMS writer, the modes taken in turn
// (none, simple, quick, medium, heavy 1, heavy 2), every fifth with a banner.
//
// usage: quarrow-bench-dms DIR COUNT
//
// Reads DIR/all.list and writes DIR/dms/NAME.dms and the list DIR/dms.list, relative to
// DIR, in the same order; prints how many files of each mode it wrote.

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "DmsWriter.h"

namespace {

using quarrow::testing::DmsMode;

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: quarrow-bench-dms DIR COUNT\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path directory(argv[1]);
        const int wanted = std::stoi(argv[2]);
        std::filesystem::create_directories(directory / "dms");
        constexpr std::array modes{DmsMode::None,   DmsMode::Simple, DmsMode::Quick,
                                   DmsMode::Medium, DmsMode::Heavy1, DmsMode::Heavy2};
        constexpr std::array names{"none", "simple", "quick", "medium", "heavy 1", "heavy 2"};
        std::array<int, modes.size()> written{};
        std::ifstream list(directory / "all.list");
        std::ofstream dmsList(directory / "dms.list", std::ios::trunc);
        int count = 0;
        for (std::string name; count < wanted && std::getline(list, name); ++count) {
            quarrow::testing::DmsOptions options;
            const std::size_t mode = static_cast<std::size_t>(count) % modes.size();
            options.mode = modes[mode];
            if (count % 5 == 4) {
                options.banner = "Packed for the benchmark\n";
            }
            const std::string stem = std::filesystem::path(name).stem().string();
            writeFile(directory / "dms" / (stem + ".dms"), quarrow::testing::writeDms(readFile(directory / name), options));
            dmsList << "dms/" << stem << ".dms\n";
            ++written[mode];
        }
        dmsList.close();
        if (!dmsList) {
            throw std::runtime_error("cannot write the list");
        }
        std::printf("%d DMS files:", count);
        for (std::size_t mode = 0; mode < modes.size(); ++mode) {
            std::printf("%s %d %s", mode == 0 ? "" : ",", written[mode], names[mode]);
        }
        std::printf("\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-bench-dms: %s\n", error.what());
        return 1;
    }
    return 0;
}
