// Damaged and crafted disk images: cycles, pointers outside the image, deep and wide
// structures and random bytes. The walk must end, read nothing outside the image, and
// list every file it can reach exactly once.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HangGuard.h"
#include "ReferenceOrder.h"
#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::HangGuard;
using testing::ImageBuilder;
using testing::TempDir;
using Keys = std::vector<std::string>;

// The root block, where every walk starts; the model below treats it as block 880.
constexpr std::int32_t kRoot = adf::kRootBlock;
// A load still running after ten seconds makes HangGuard end the whole test program with exit code
// 124, naming what was loading.
constexpr std::chrono::seconds kMustEndWithin{10};

// Reinterprets a block number as the unsigned longword a hash slot, chain or parent field holds; a
// negative number such as -2 becomes 0xFFFFFFFE.
std::uint32_t pointer(std::int32_t block) { return static_cast<std::uint32_t>(block); }

// A hash slot of a directory that no entry uses yet.
std::size_t freeSlot(const ImageBuilder& image, std::int32_t directory) {
    // Scans the slots in order and returns the first whose longword is 0, so a hostile pointer can
    // be added without overwriting an entry the test still expects to see listed.
    for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
        if (image.longAt(directory, adf::kHashTableOffset + 4 * slot) == 0) {
            return slot;
        }
    }
    // Reached only when all kHashTableSize slots of the directory are already in use.
    throw std::logic_error("no free hash slot");
}

class HostileImage : public ::testing::Test {
protected:
    // Every call writes to the same file name, so a later image replaces an earlier one; the keys
    // come back in the reader's own listing order.
    Keys keysOf(const ImageBuilder& image, const std::string& what) {
        const std::string path = dir.write("hostile.adf", image);
        {
            const HangGuard guard("loading " + what, kMustEndWithin);
            reader->loadFile(path);
        }
        Keys keys;
        for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
            keys.push_back(reader->listFile(i));
        }
        return keys;
    }

    TempDir dir;
    // Google Test builds a new fixture for each test, so each test starts with a fresh reader and
    // an empty temporary folder.
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

// build changes a freshly made image; expected holds the keys in the order the reader must list
// them.
struct CycleCase {
    const char* what;
    void (*build)(ImageBuilder&);
    Keys expected;
};

class Cycles : public HostileImage, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(Cycles, EndAndListEachReachableFileOnce) {
    const CycleCase& c = GetParam();
    ImageBuilder image("Cycles");
    c.build(image);
    EXPECT_EQ(keysOf(image, c.what), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Images, Cycles,
    ::testing::Values(
        CycleCase{"a file whose hash chain points at itself",
                  [](ImageBuilder& image) {
                      // The file's chain points back at itself; "other" must still be listed, so
                      // the loop must not stop the walk of the root.
                      const auto loop = image.addFile(kRoot, "loop");
                      image.setNextInChain(loop, pointer(loop));
                      image.addFile(kRoot, "other");
                  },
                  {"/loop", "/other"}},
        CycleCase{"two files chained to each other",
                  [](ImageBuilder& image) {
                      const auto ping = image.addFile(kRoot, "ping");
                      const auto pong = image.addFile(kRoot, "pong");
                      image.setNextInChain(ping, pointer(pong));
                      image.setNextInChain(pong, pointer(ping));
                  },
                  {"/ping", "/pong"}},
        CycleCase{"two directories that contain each other",
                  [](ImageBuilder& image) {
                      // dirB reaches dirA through a free hash slot and through its own chain, and
                      // dirA names dirB as its parent; a1 still keys as dirA/a1 because only a
                      // file's own parent pointer gives its prefix.
                      const auto a = image.addDirectory(kRoot, "dirA");
                      const auto b = image.addDirectory(a, "dirB");
                      image.addFile(a, "a1");
                      image.addFile(b, "b1");
                      image.setHashSlot(b, freeSlot(image, b), pointer(a));
                      image.setNextInChain(b, pointer(a));
                      image.setParent(a, pointer(b));
                  },
                  {"dirA/a1", "dirB/b1"}},
        CycleCase{"a directory that contains the root",
                  [](ImageBuilder& image) {
                      // The root becomes reachable again from holder's slot and chain, from its
                      // own chain and from one of its own slots, so a walk that does not mark the
                      // root as seen revisits it without end.
                      const auto holder = image.addDirectory(kRoot, "holder");
                      image.addFile(holder, "f");
                      image.addFile(kRoot, "r");
                      image.setHashSlot(holder, freeSlot(image, holder), pointer(kRoot));
                      image.setNextInChain(holder, pointer(kRoot));
                      image.setNextInChain(kRoot, pointer(kRoot));
                      image.setHashSlot(kRoot, freeSlot(image, kRoot), pointer(kRoot));
                  },
                  {"/r", "holder/f"}},
        CycleCase{"a directory chained to itself and holding itself",
                  [](ImageBuilder& image) {
                      // Both the directory's chain and one of its slots lead back to itself.
                      const auto self = image.addDirectory(kRoot, "self");
                      image.addFile(self, "inside");
                      image.setNextInChain(self, pointer(self));
                      image.setHashSlot(self, freeSlot(image, self), pointer(self));
                  },
                  {"self/inside"}},
        CycleCase{"a link whose chain leads back to it",
                  [](ImageBuilder& image) {
                      // The link and the file chain into each other; only the file header is
                      // listed, because the link is not a file entry.
                      const auto target = image.addFile(kRoot, "target");
                      const auto link = image.addHardLink(kRoot, "link", target);
                      image.setNextInChain(link, pointer(target));
                      image.setNextInChain(target, pointer(link));
                  },
                  {"/target"}}),
    quarrow::testing::namedBy(&CycleCase::what));

// Names run level00 to level39, and the single file's key uses its immediate parent, level39.
TEST_F(HostileImage, FortyLevelDiamondOfDirectoriesListsItsOneFile) {
    // Every hash slot of each directory points at the next one: a walk that does not
    // remember where it has been takes 72^40 steps.
    ImageBuilder image("Diamond");
    std::int32_t above = kRoot;
    for (int level = 0; level < 40; ++level) {
        const std::string name = (level < 10 ? "level0" : "level") + std::to_string(level);
        // The header names `above` as its parent; the slot loop below is what makes it reachable
        // from there.
        const auto directory = image.addLooseHeader(adf::kStUserDir, name, above);
        for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
            image.setHashSlot(above, slot, pointer(directory));
        }
        // The root's own chain is left as built; each lower directory also reaches the next level
        // through its chain.
        if (above != kRoot) {
            image.setNextInChain(above, pointer(directory));
        }
        above = directory;
    }
    // Every slot of the deepest directory points at the same file header, so the model and the
    // reader must both list it once.
    const auto bottom = image.addLooseHeader(adf::kStFile, "bottom", above);
    for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
        image.setHashSlot(above, slot, pointer(bottom));
    }
    EXPECT_EQ(keysOf(image, "a 40-level diamond"), Keys{"level39/bottom"});
}

// 1700 headers take blocks 882 to 1759, which is 878 blocks, then 822 blocks from 2 to 823, which
// is why the last one must be block 823.
TEST_F(HostileImage, HashChainThroughSeventeenHundredBlocksIsListedWhole) {
    // The chain runs from block 882 to the last block and on from block 2.
    ImageBuilder image("Chain");
    Keys expected;
    std::int32_t previous = kRoot;
    for (int i = 0; i < 1700; ++i) {
        // Names f0000 to f1699 take five characters plus the terminating zero, which fits the
        // eight-byte buffer.
        std::array<char, 8> digits{};
        std::snprintf(digits.data(), digits.size(), "f%04d", i);
        const std::string name(digits.data());
        const auto file = image.addLooseHeader(adf::kStFile, name, kRoot);
        // Only the first header sits in a hash slot, slot 0 of the root; each later one hangs on
        // the previous header's chain, so the whole list is one chain in creation order.
        if (previous == kRoot) {
            image.setHashSlot(kRoot, 0, pointer(file));
        } else {
            image.setNextInChain(previous, pointer(file));
        }
        previous = file;
        expected.push_back("/" + name);
    }
    ASSERT_EQ(previous, 823);
    EXPECT_EQ(keysOf(image, "a 1,700-block hash chain"), expected);
}

struct OutsideCase {
    // The raw longword written into the fields, before any conversion to a block number.
    std::uint32_t pointer;
};

class PointerOutsideTheImage : public HostileImage, public ::testing::WithParamInterface<OutsideCase> {};

// Each root and directory hash table and each chain gets the outside pointer; the two real files
// must still be found, and asking directly about the outside block must give no type and no
// parent.
TEST_P(PointerOutsideTheImage, InHashTablesAndChainsIsSkipped) {
    const std::uint32_t outside = GetParam().pointer;
    ImageBuilder image("Outside");
    const auto first = image.addFile(kRoot, "first");
    const auto sub = image.addDirectory(kRoot, "sub");
    const auto inner = image.addFile(sub, "inner");
    image.setHashSlot(kRoot, freeSlot(image, kRoot), outside);
    image.setHashSlot(sub, freeSlot(image, sub), outside);
    image.setNextInChain(first, outside);
    image.setNextInChain(inner, outside);
    image.setNextInChain(sub, outside);
    EXPECT_EQ(keysOf(image, "pointers outside the image"), (Keys{"/first", "sub/inner"})) << outside;
    // Casting to int32 turns 0x80000000 and 0xFFFFFFFF into negative block numbers, so the queries
    // also cover negative input.
    EXPECT_EQ(reader->getBlockType(static_cast<std::int32_t>(outside)), "Data") << outside;
    EXPECT_EQ(reader->getParentName(static_cast<std::int32_t>(outside)), "") << outside;
}

// A file whose parent lies outside keys with an empty prefix, as /inner shows, even though the
// walk reached it through sub.
TEST_P(PointerOutsideTheImage, AsAParentGivesAnEmptyParentName) {
    const std::uint32_t outside = GetParam().pointer;
    ImageBuilder image("Orphans");
    const auto top = image.addFile(kRoot, "top");
    const auto sub = image.addDirectory(kRoot, "sub");
    const auto inner = image.addFile(sub, "inner");
    const auto sub2 = image.addDirectory(kRoot, "sub2");
    image.addFile(sub2, "deep");
    image.setParent(top, outside);
    image.setParent(inner, outside);
    image.setParent(sub2, outside);  // only a file's own parent makes its prefix
    EXPECT_EQ(keysOf(image, "parents outside the image"), (Keys{"/inner", "/top", "sub2/deep"})) << outside;
    EXPECT_EQ(reader->getParentName(inner), "") << outside;
    EXPECT_EQ(reader->getParentName(sub2), "") << outside;
}

// Cases are named block_1760, block_2147483647, block_2147483648 and block_4294967295: one just
// past the last block, the largest positive longword, and two that are negative as int32.
INSTANTIATE_TEST_SUITE_P(Pointers, PointerOutsideTheImage,
                         ::testing::Values(OutsideCase{1760}, OutsideCase{0x7FFFFFFF}, OutsideCase{0x80000000},
                                           OutsideCase{0xFFFFFFFF}),
                         [](const ::testing::TestParamInfo<OutsideCase>& outside) {
                             return "block_" + std::to_string(outside.param.pointer);
                         });

struct RandomCase {
    const char* what;
    unsigned seed;
    // When true, hash slots, chains, parents and types are overwritten below with values that
    // mostly name real blocks.
    bool pointersIntoTheImage;  // else every longword is random and few point anywhere
};

class RandomRoot : public HostileImage, public ::testing::WithParamInterface<RandomCase> {};

// Which files a walk from the root reaches, worked out from the bytes alone: every block
// reachable from block 880 through a directory's (or the root's) hash table and own chain,
// a file's chain or a link's chain, each block counted once, pointers 0 and outside the
// image skipped. Any order of walking reaches the same blocks, so this model keeps none.
struct ReachableFile {
    // The header's block identifies a file uniquely, since the model visits each block once.
    std::int32_t block;
    std::string key;
};

// Holds a reference to the bytes, so the vector must outlive the model; the test builds it from a
// local and uses it at once.
class ImageModel {
public:
    explicit ImageModel(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // A depth-first walk on an explicit stack; the seen flags, one per block, make each block
    // expand once, so cycles end and no file is recorded twice.
    std::vector<ReachableFile> reachableFiles() const {
        std::vector<bool> seen(static_cast<std::size_t>(adf::kBlockCount), false);
        std::vector<std::int32_t> toVisit{kRoot};
        std::vector<ReachableFile> files;
        while (!toVisit.empty()) {
            const std::int32_t block = toVisit.back();
            toVisit.pop_back();
            // 0 is an empty hash slot or the end of a chain, never block 0.
            if (block == 0 || !adf::isBlockInImage(block) || seen[static_cast<std::size_t>(block)]) {
                continue;
            }
            seen[static_cast<std::size_t>(block)] = true;
            // The type alone decides what is followed; a block of any other type is marked seen
            // but leads nowhere and is not listed.
            const std::int32_t type = longAt(block, adf::kSecondaryTypeOffset);
            const bool directory = type == adf::kStRoot || type == adf::kStUserDir;
            const bool link = type == adf::kStSoftLink || type == adf::kStLinkDir || type == adf::kStLinkFile;
            if (directory) {
                for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
                    toVisit.push_back(longAt(block, adf::kHashTableOffset + 4 * slot));
                }
            }
            if (directory || link || type == adf::kStFile) {
                toVisit.push_back(longAt(block, adf::kHashChainOffset));
            }
            if (type == adf::kStFile) {
                files.push_back({block, parentName(block) + "/" + name(block)});
            }
        }
        return files;
    }

private:
    // Big-endian: bytes 00 00 03 70 give 880; the result is cast to int32, so 0xFFFFFFFF reads as
    // -1.
    std::int32_t longAt(std::int32_t block, std::size_t offset) const {
        const std::size_t at = static_cast<std::size_t>(block) * adf::kBlockSize + offset;
        return static_cast<std::int32_t>(std::uint32_t{bytes_[at]} << 24 | std::uint32_t{bytes_[at + 1]} << 16 |
                                         std::uint32_t{bytes_[at + 2]} << 8 | std::uint32_t{bytes_[at + 3]});
    }
    // Up to the length byte's count of bytes (at most 30), ending early at a zero byte.
    std::string name(std::int32_t block) const {
        const std::size_t start = static_cast<std::size_t>(block) * adf::kBlockSize;
        // A length byte of 200 still reads at most kMaxNameLength bytes.
        const std::size_t length = std::min<std::size_t>(bytes_[start + adf::kNameLengthOffset], adf::kMaxNameLength);
        std::string text;
        for (std::size_t i = 0; i < length && bytes_[start + adf::kNameOffset + i] != 0; ++i) {
            text += static_cast<char>(bytes_[start + adf::kNameOffset + i]);
        }
        return text;
    }
    // Parent pointer 0, the root or a block outside the image: no parent name.
    std::string parentName(std::int32_t block) const {
        const std::int32_t parent = longAt(block, adf::kParentOffset);
        return parent == 0 || parent == kRoot || !adf::isBlockInImage(parent) ? std::string() : name(parent);
    }

    const std::vector<std::uint8_t>& bytes_;
};

// Random bytes under a root type: the listing must hold exactly the files the model finds,
// each once, named and prefixed as the bytes say, in the root order of the platform's own collation.
TEST_P(RandomRoot, ListsExactlyTheReachableFilesInOrder) {
    const RandomCase& c = GetParam();
    std::mt19937 random(c.seed);
    // mt19937 yields the same sequence for a seed everywhere, so every run builds the same image.
    ImageBuilder image = ImageBuilder::blank();
    for (std::int32_t block = 0; block < adf::kBlockCount; ++block) {
        for (std::size_t offset = 0; offset < adf::kBlockSize; offset += 4) {
            image.setLong(block, offset, static_cast<std::uint32_t>(random()));
        }
    }
    if (c.pointersIntoTheImage) {
        // Values listed more than once are drawn more often: -3 comes up in about 3 of 11 draws.
        constexpr std::int32_t kTypes[] = {1, 2, 2, 3, 4, -4, -3, -3, -3, 0, 77};
        // The range runs two past each end, so some pointers are negative or just past the last
        // block.
        std::uniform_int_distribution<std::int32_t> anyBlock(-2, adf::kBlockCount + 1);
        std::uniform_int_distribution<std::size_t> anyType(0, std::size(kTypes) - 1);
        for (std::int32_t block = 0; block < adf::kBlockCount; ++block) {
            for (std::size_t slot = 0; slot < adf::kHashTableSize; ++slot) {
                // Only every eighth slot gets a pointer and the rest are 0, which keeps the number
                // of reachable blocks finite but large.
                image.setHashSlot(block, slot, slot % 8 == 0 ? pointer(anyBlock(random)) : 0);
            }
            image.setNextInChain(block, pointer(anyBlock(random)));
            image.setParent(block, pointer(anyBlock(random)));
            image.setSecondaryType(block, kTypes[anyType(random)]);
        }
    }
    // Forced after the random fill so the walk starts at a root; with random bytes alone, its hash
    // table still holds random longwords.
    image.setSecondaryType(kRoot, adf::kStRoot);
    const std::vector<std::uint8_t> bytes = image.bytes();
    std::vector<ReachableFile> model = ImageModel(bytes).reachableFiles();
    // Fewer than eleven reachable files would leave the comparison below with little to check.
    if (c.pointersIntoTheImage) {
        ASSERT_GT(model.size(), 10u) << c.what << ": the image should hold reachable files";
    }

    // The keys are read again below with their blocks; this call is made for the guarded load.
    keysOf(image, c.what);
    ASSERT_EQ(reader->getBlockType(kRoot), "Root") << c.what;
    const std::size_t labelLength = bytes[static_cast<std::size_t>(kRoot) * adf::kBlockSize + adf::kNameLengthOffset];
    // The disk name must be exactly as long as the root's raw length byte says.
    EXPECT_EQ(reader->getDiskName().size(), labelLength) << c.what;

    std::vector<ReachableFile> listed;
    for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
        listed.push_back({reader->fileDetails(i).block, reader->listFile(i)});
    }
    const testing::ReferenceOrder reference("");
    // Consecutive keys must never go down in the platform's own collation.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        EXPECT_LE(reference.compare(listed[i - 1].key, listed[i].key), 0) << c.what << " at " << i;
    }
    // Sorting both sides by block removes the order; with matching sizes, a file listed twice or
    // missed shows as a mismatched block.
    const auto byBlock = [](const ReachableFile& a, const ReachableFile& b) { return a.block < b.block; };
    std::sort(listed.begin(), listed.end(), byBlock);
    std::sort(model.begin(), model.end(), byBlock);
    ASSERT_EQ(listed.size(), model.size()) << c.what;
    for (std::size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(listed[i].block, model[i].block) << c.what;
        EXPECT_EQ(listed[i].key, model[i].key) << c.what << ", block " << model[i].block;
    }
    const ReportLines lines = reportLines(*reader, "random.adf", ReportOptions{});
    // A report has five heading lines, then one per file: the six-file hand-made disk gives 11
    // lines.
    EXPECT_EQ(lines.size(), 5u + model.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRoot,
                         ::testing::Values(RandomCase{"random bytes, seed 1", 1, false},
                                           RandomCase{"random bytes, seed 2", 2, false},
                                           RandomCase{"random pointers into the image, seed 1", 1, true},
                                           RandomCase{"random pointers into the image, seed 2", 2, true},
                                           RandomCase{"random pointers into the image, seed 3", 3, true}),
                         quarrow::testing::namedBy(&RandomCase::what));

TEST_F(HostileImage, NamesWithSpacesQuotesNewlinesAndNonUtf8BytesAreListedAsTheirBytes) {
    ImageBuilder image("Odd names");
    const auto quoted = image.addDirectory(kRoot, "a \"dir\"");
    image.addFile(quoted, "new\nline");
    for (const char* name : {"with space", "it's", "\xFF\xFE\x80", "tab\tand\rcr"}) {
        image.addFile(kRoot, name);
    }
    Keys keys = keysOf(image, "odd names");
    // Both sides are sorted bytewise, so only the bytes of each key are compared, not the reader's
    // listing order.
    std::sort(keys.begin(), keys.end());
    Keys expected{"a \"dir\"/new\nline", "/with space", "/it's", "/\xFF\xFE\x80", "/tab\tand\rcr"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace quarrow
