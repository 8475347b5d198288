// The reader's memory on Linux starts on a huge page wherever the mapping starts. Kernels
// that align large anonymous mappings themselves hide a wrong rounding, so the test binary
// wraps mmap (-Wl,--wrap=mmap) to hand out mappings that start where the test says.

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ReaderMemory.h"

extern "C" {
void* __real_mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
int __real_munmap(void* address, std::size_t length);
void* __wrap_mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
int __wrap_munmap(void* address, std::size_t length);
}

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

struct Range {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// How far past a huge page boundary the next mapping starts; -1 leaves mmap alone.
long long nextMappingOffset = -1;
Range handedOut;
std::vector<Range> unmapped;

}  // namespace

void* __wrap_mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
    if (nextMappingOffset < 0) {
        return __real_mmap(address, length, protection, flags, fd, offset);
    }
    // Room for a boundary and the offset past it, then everything else given back.
    const std::size_t reserved = length + 2 * kHugePage;
    void* mapped = __real_mmap(address, reserved, protection, flags, fd, offset);
    if (mapped == MAP_FAILED) {
        return mapped;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t boundary = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t chosen = boundary + static_cast<std::uintptr_t>(nextMappingOffset);
    if (chosen > start) {
        __real_munmap(mapped, chosen - start);
    }
    __real_munmap(reinterpret_cast<void*>(chosen + length), start + reserved - (chosen + length));
    nextMappingOffset = -1;
    handedOut = {chosen, chosen + length};
    return reinterpret_cast<void*>(chosen);
}

int __wrap_munmap(void* address, std::size_t length) {
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    unmapped.push_back({start, start + length});
    return __real_munmap(address, length);
}

namespace quarrow {
namespace {

struct MappingCase {
    const char* name;
    std::uintptr_t offset;  // where the mapping starts past a huge page boundary
    std::size_t size;       // what the reader asks for
};

void PrintTo(const MappingCase& given, std::ostream* out) { *out << given.name; }

const MappingCase kMappingCases[] = {
    {"alignedMapping", 0, 900 * 1024},
    {"onePagePastABoundary", 4096, 900 * 1024},
    {"halfwayBetweenBoundaries", kHugePage / 2, 900 * 1024},
    {"onePageBeforeABoundary", kHugePage - 4096, 900 * 1024},
    {"readerOverAHugePage", 4096, 3 * kHugePage / 2},
};

class ReaderMemoryOnLinux : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ReaderMemoryOnLinux, StartsOnAHugePageInsideTheMapping) {
    const MappingCase& given = GetParam();
    unmapped.clear();
    nextMappingOffset = static_cast<long long>(given.offset);
    void* memory = allocateReaderMemory(given.size, 64);
    ASSERT_EQ(nextMappingOffset, -1) << "the reader did not map its memory";

    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t used = (given.size + kHugePage - 1) / kHugePage * kHugePage;
    EXPECT_EQ(start % kHugePage, 0u);
    EXPECT_GE(start, handedOut.start);
    EXPECT_LE(start + used, handedOut.end);
    // What was given back lies outside the memory the reader keeps.
    for (const Range& range : unmapped) {
        EXPECT_TRUE(range.end <= start || range.start >= start + used)
            << "unmapped " << range.start - handedOut.start << " to " << range.end - handedOut.start
            << " of the mapping, which keeps " << start - handedOut.start << " to " << start + used - handedOut.start;
    }
    // Every byte of it can be written, and it is given back whole. Memory outside the
    // mapping is neither written nor unmapped: it may be someone else's.
    if (start >= handedOut.start && start + used <= handedOut.end) {
        std::memset(memory, 0x5A, given.size);
        releaseReaderMemory(memory, given.size, 64);
    }
}

INSTANTIATE_TEST_SUITE_P(Mappings, ReaderMemoryOnLinux, ::testing::ValuesIn(kMappingCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quarrow
