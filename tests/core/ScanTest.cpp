#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::TempDir;

constexpr std::int32_t kRoot = adf::kRootBlock;

// Loads built images and gives back their sorted keys.
class Scan : public ::testing::Test {
protected:
    std::vector<std::string> keysOf(const ImageBuilder& image) {
        reader->loadFile(dir.write("disk.adf", image));
        std::vector<std::string> keys;
        for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
            keys.push_back(reader->listFile(i));
        }
        return keys;
    }

    using Keys = std::vector<std::string>;
    TempDir dir;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

TEST_F(Scan, ListsFilesWithTheirImmediateParentAndNotDirectories) {
    ImageBuilder image("Tree");
    image.addFile(kRoot, "notes");
    const auto docs = image.addDirectory(kRoot, "docs");
    image.addFile(docs, "readme");
    const auto music = image.addDirectory(kRoot, "music");
    const auto old = image.addDirectory(music, "old");
    image.addFile(old, "song1");
    image.addDirectory(kRoot, "empty");
    EXPECT_EQ(keysOf(image), (Keys{"/notes", "docs/readme", "old/song1"}));
}

TEST_F(Scan, FollowsHashChainsOfCollidingNames) {
    ImageBuilder image;
    // Same length and same letters in another order often collide; check that they do.
    ASSERT_EQ(ImageBuilder::hashSlot("ab"), ImageBuilder::hashSlot("AB"));
    std::vector<std::string> colliding;
    const std::size_t slot = ImageBuilder::hashSlot("file0");
    for (int i = 0; colliding.size() < 4 && i < 100000; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        if (ImageBuilder::hashSlot(name) == slot) {
            colliding.push_back(name);
        }
    }
    ASSERT_EQ(colliding.size(), 4u);
    for (const std::string& name : colliding) {
        image.addFile(kRoot, name);
    }
    const Keys keys = keysOf(image);
    ASSERT_EQ(keys.size(), colliding.size());
    for (const std::string& name : colliding) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::string("/").append(name)), keys.end()) << name;
    }
}

TEST_F(Scan, LinksAreNotListedButDoNotHideTheFilesBehindThem) {
    ImageBuilder image;
    const auto first = image.addFile(kRoot, "file_1a");
    const auto hardLink = image.addHardLink(kRoot, "file_5u", first);
    const auto behind = image.addFile(kRoot, "file_24");
    // One chain: file_1a -> hard link -> file_24.
    for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
        image.setHashSlot(kRoot, slot, 0);
    }
    image.setHashSlot(kRoot, 3, static_cast<std::uint32_t>(first));
    image.setNextInChain(first, static_cast<std::uint32_t>(hardLink));
    image.setNextInChain(hardLink, static_cast<std::uint32_t>(behind));
    image.setNextInChain(behind, 0);

    const auto softLink = image.addSoftLink(kRoot, "soft", "file_24");
    const auto afterSoft = image.addFile(kRoot, "after_soft");
    image.setHashSlot(kRoot, 4, static_cast<std::uint32_t>(softLink));  // a link at the head of a chain
    image.setNextInChain(softLink, static_cast<std::uint32_t>(afterSoft));
    image.setNextInChain(afterSoft, 0);
    image.setHashSlot(kRoot, ImageBuilder::hashSlot("soft"), 0);
    image.setHashSlot(kRoot, ImageBuilder::hashSlot("after_soft"), 0);
    image.setHashSlot(kRoot, 4, static_cast<std::uint32_t>(softLink));

    EXPECT_EQ(keysOf(image), (Keys{"/after_soft", "/file_1a", "/file_24"}));
}

TEST_F(Scan, ADataOrBootBlockEndsItsChain) {
    ImageBuilder image;
    const auto first = image.addFile(kRoot, "first");
    const auto data = image.allocateBlock();  // secondary type 0: "Data"
    const auto lost = image.addLooseHeader(adf::kStFile, "lost", kRoot);
    image.setNextInChain(first, static_cast<std::uint32_t>(data));
    image.setNextInChain(data, static_cast<std::uint32_t>(lost));
    const auto second = image.addFile(kRoot, "second");
    image.setNextInChain(second, 1);  // a boot block
    image.setNextInChain(1, static_cast<std::uint32_t>(lost));
    EXPECT_EQ(keysOf(image), (Keys{"/first", "/second"}));
}

TEST_F(Scan, NamesAreReadByTheirLengthByte) {
    ImageBuilder image;
    const auto cmd = image.addFile(kRoot, "cmd.txt");
    image.setRawName(cmd, "cmd.txtdTempA.920", 7);
    const auto dirBlock = image.addDirectory(kRoot, "s");
    image.setRawName(dirBlock, "sys\0tem", 3);
    const auto inDir = image.addFile(dirBlock, "file_1a");
    image.setRawName(inDir, "file_1ale", 7);
    const auto full = image.addFile(kRoot, std::string(30, 'W'));
    EXPECT_EQ(keysOf(image), (Keys{"/cmd.txt", "/" + std::string(30, 'W'), "sys/file_1a"}));
    EXPECT_EQ(reader->fileDetails(0).name, "cmd.txt");
    EXPECT_EQ(reader->fileDetails(1).block, full);
}

TEST_F(Scan, RecordsDetailsOfEachFile) {
    ImageBuilder image;
    const auto docs = image.addDirectory(kRoot, "docs");
    const auto block = image.addFile(docs, "manual", 12345);
    reader->loadFile(dir.write("details.adf", image));
    ASSERT_EQ(reader->fileCount(), 1);
    const TFileDetails& details = reader->fileDetails(0);
    EXPECT_EQ(details.name, "manual");
    EXPECT_EQ(details.path, "docs/");
    EXPECT_EQ(details.size, 12345);
    EXPECT_EQ(details.block, block);
    EXPECT_EQ(reader->getParentName(block), "docs");
    EXPECT_EQ(reader->getParentName(docs), "");
}

TEST_F(Scan, ListFileAnswersOutOfBoundsIndexesWithText) {
    ImageBuilder image;
    image.addFile(kRoot, "only");
    keysOf(image);
    EXPECT_EQ(reader->listFile(0), "/only");
    EXPECT_EQ(reader->listFile(-1), "listFile(-1) out of bounds");
    EXPECT_EQ(reader->listFile(1), "listFile(1) out of bounds");
    reader->clearFile();
    EXPECT_EQ(reader->fileCount(), 0);
    EXPECT_EQ(reader->listFile(0), "listFile(0) out of bounds");
}

TEST_F(Scan, SecondLoadMatchesAFreshReader) {
    ImageBuilder big("Big");
    const auto d = big.addDirectory(kRoot, "d");
    for (int i = 0; i < 40; ++i) {
        big.addFile(i % 2 == 0 ? kRoot : d, "file" + std::to_string(i), i * 100);
    }
    ImageBuilder small("Small");
    small.addFile(kRoot, "x");
    keysOf(big);
    const Keys again = keysOf(small);
    TADFlib fresh(KeyCollator(""));
    fresh.loadFile(dir.write("small.adf", small));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], fresh.listFile(0));
    EXPECT_EQ(reader->getDiskName(), fresh.getDiskName());
    EXPECT_TRUE(std::equal(reader->image().begin(), reader->image().end(), fresh.image().begin()));
}

// Random trees from the builder, with names that often share a hash slot (so directories
// and files sit in chains), soft links, and hard links to files and directories. What the
// builder put in says what must be listed: every file once, under its own directory's name,
// with its size and header block.
TEST_F(Scan, RandomTreesListEveryFileTheBuilderPutIn) {
    struct PlannedFile {
        std::string key;
        std::int32_t size;
        std::int32_t block;
        bool operator<(const PlannedFile& other) const { return block < other.block; }
        bool operator==(const PlannedFile& other) const = default;
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const auto pick = [&random](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        ImageBuilder image("Random");
        std::vector<std::pair<std::int32_t, std::string>> directories{{kRoot, ""}};
        std::vector<std::int32_t> targets;
        std::vector<PlannedFile> planned;
        for (int i = 0; i < 260; ++i) {
            const auto [parent, parentName] = directories[pick(directories.size())];
            std::string name;
            for (std::size_t length = 1 + pick(8); name.size() < length;) {
                name += "aAbBcdEf_"[pick(9)];
            }
            name.append(".").append(std::to_string(i));
            const std::size_t kind = pick(10);
            if (kind < 2) {
                const std::int32_t directory = image.addDirectory(parent, name);
                directories.emplace_back(directory, name);
                targets.push_back(directory);
            } else if (kind == 2) {
                image.addSoftLink(parent, name, "s:startup-sequence");
            } else if (kind == 3 && !targets.empty()) {
                image.addHardLink(parent, name, targets[pick(targets.size())]);
            } else {
                const auto size = static_cast<std::int32_t>(pick(900));
                const std::int32_t block = image.addFile(parent, name, size);
                planned.push_back({parentName + "/" + name, size, block});
                targets.push_back(block);
            }
        }
        keysOf(image);
        std::vector<PlannedFile> listed;
        for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
            const TFileDetails& details = reader->fileDetails(i);
            listed.push_back({reader->listFile(i), details.size, details.block});
        }
        std::sort(listed.begin(), listed.end());
        std::sort(planned.begin(), planned.end());
        ASSERT_EQ(listed.size(), planned.size()) << "seed " << seed;
        for (std::size_t i = 0; i < planned.size(); ++i) {
            EXPECT_EQ(listed[i], planned[i]) << "seed " << seed << ": planned " << planned[i].key << " in block "
                                             << planned[i].block << ", listed " << listed[i].key << " in block "
                                             << listed[i].block;
        }
    }
}

}  // namespace
}  // namespace quarrow
