// Writes the LhA fixture's images into a folder, for data/make-lha.sh.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FixtureImages.h"

// Each fixture member goes to FOLDER under its own relative name, with any folders in that name
// made first; exit status 2 means wrong usage and 1 a file that could not be written.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: write-fixture-images FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    for (const auto& member : quarrow::testing::lhaFixtureMembers()) {
        const std::filesystem::path path = folder / member.name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(member.bytes.data(), static_cast<std::streamsize>(member.bytes.size()));
        out.close();
        // Checked after close, so a failure while flushing the last bytes counts as well as a
        // failed open or write.
        if (!out) {
            std::fprintf(stderr, "write-fixture-images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
