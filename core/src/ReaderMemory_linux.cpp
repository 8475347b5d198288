// A reader lives in one transparent huge page where the system offers them: the first read
// of an image then takes one page fault and one clear of 2 MB instead of some 220 faults of
// 4 KB each, which is most of what reading the first image costs. Without huge pages this
// is an ordinary anonymous mapping.

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "ReaderMemory.h"

namespace quarrow {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocateReaderMemory(std::size_t size, std::size_t alignment) {
    if (alignment > kHugePage) {
        throw std::bad_alloc();
    }
    const std::size_t length = roundUp(size);
    // One huge page more than needed, so that an aligned stretch lies inside.
    void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    if (const std::size_t after = start + kHugePage - aligned; after > 0) {
        ::munmap(reinterpret_cast<void*>(aligned + length), after);
    }
    // Advice only: where huge pages are off this fails and the mapping works as it is.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void releaseReaderMemory(void* memory, std::size_t size, std::size_t /*alignment*/) noexcept {
    ::munmap(memory, roundUp(size));
}

}  // namespace quarrow
