#pragma once
// Memory for a reader object, which holds a whole disk image. The build picks one
// definition: ReaderMemory_linux.cpp or ReaderMemory_generic.cpp.

#include <cstddef>

namespace quarrow {

// Throws std::bad_alloc when no memory is left.
void* allocateReaderMemory(std::size_t size, std::size_t alignment);
void releaseReaderMemory(void* memory, std::size_t size, std::size_t alignment) noexcept;

}  // namespace quarrow
