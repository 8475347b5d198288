// Writes the archive fuzzer's seeds into a folder: small archives of every format read,
// holding images the builder makes (a few blocks each, as the reader's seeds keep them),
// gzipped images, and an archive without images.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ImageBuilder.h"

namespace {

using namespace quarrow::testing;

std::string smallDisk(const std::string& label) {
    ImageBuilder disk(label);
    disk.addFile(disk.addDirectory(quarrow::layout::kRootBlock, "s"), "startup-sequence", 40);
    const std::vector<std::uint8_t> bytes = disk.bytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: quarrow_fuzz_archive_seeds FOLDER\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        const std::vector<Member> members{Member{"a.adf", smallDisk("A")}, Member{"notes.txt", "text"},
                                          Member{"b.adz", gzipped(smallDisk("B"))}};
        const std::vector<std::pair<std::string, ArchiveKind>> kinds{
            {"set.zip", {"zip", ""}},      {"stored.zip", {"zip", "", "zip:compression=store"}},
            {"set.7z", {"7zip", ""}},      {"set.tar", {"ustar", ""}},
            {"set.tar.gz", {"pax", "gzip"}}, {"set.tar.bz2", {"ustar", "bzip2"}},
            {"set.tar.xz", {"gnutar", "xz"}}};
        for (const auto& [name, kind] : kinds) {
            writeArchive(folder / name, kind, members);
        }
        writeArchive(folder / "none.zip", {"zip", ""}, {Member{"readme", "no images"}});
        writeArchive(folder / "disk.adz", {"raw", "gzip"}, {Member{"disk", smallDisk("C")}});
        writeArchive(folder / "disk.bz2", {"raw", "bzip2"}, {Member{"disk", smallDisk("D")}});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow_fuzz_archive_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
