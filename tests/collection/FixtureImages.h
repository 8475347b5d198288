#pragma once
// The images in the checked-in LhA archive (data/images.lha), made by the tests' builder;
// write-fixture-images writes them for data/make-lha.sh, and the tests make them again to
// compare their reports.

#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ImageBuilder.h"

namespace quarrow::testing {

inline ImageBuilder gamesImage() {
    ImageBuilder games("Games");
    games.addFile(adf::kRootBlock, "Zork");
    games.addFile(games.addDirectory(adf::kRootBlock, "s"), "startup-sequence");
    return games;
}

inline ImageBuilder workImage() {
    ImageBuilder work("Work");
    const std::int32_t docs = work.addDirectory(adf::kRootBlock, "Docs");
    work.addFile(docs, "Letter", 1200);
    work.addFile(docs, "Invoice", 300);
    work.addFile(adf::kRootBlock, "Tool");
    return work;
}

inline std::string bytesOf(const ImageBuilder& image) {
    const std::vector<std::uint8_t> bytes = image.bytes();
    return {bytes.begin(), bytes.end()};
}

// In the archive's order: a DOS disk, a disk that is not, and a second DOS disk in a folder.
inline std::vector<Member> lhaFixtureMembers() {
    return {Member{"games.adf", bytesOf(gamesImage())}, Member{"blank.adf", bytesOf(ImageBuilder::blank())},
            Member{"disks/work.adf", bytesOf(workImage())}};
}

}  // namespace quarrow::testing
