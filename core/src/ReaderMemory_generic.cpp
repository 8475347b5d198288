#include <new>

#include "ReaderMemory.h"

namespace quarrow {

void* allocateReaderMemory(std::size_t size, std::size_t alignment) {
    return ::operator new(size, std::align_val_t(alignment));
}

void releaseReaderMemory(void* memory, std::size_t /*size*/, std::size_t alignment) noexcept {
    // Unsized, as not every compiler offers sized deallocation by default.
    ::operator delete(memory, std::align_val_t(alignment));
}

}  // namespace quarrow
