#include <new>

#include "ReaderMemory.h"

namespace quarrow {

void* allocateReaderMemory(std::size_t size, std::size_t alignment) {
    return ::operator new(size, std::align_val_t(alignment));
}

void releaseReaderMemory(void* memory, std::size_t size, std::size_t alignment) noexcept {
    ::operator delete(memory, size, std::align_val_t(alignment));
}

}  // namespace quarrow
