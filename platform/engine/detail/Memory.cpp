/*
 * Hands out 16-byte aligned blocks from the C heap.
 */
#include "platform/engine/detail/Memory.h"

#include <cstdlib>

namespace Unigine {

void* Memory::allocate(size_t size) {
    constexpr size_t alignment = 16;
    // aligned_alloc wants a multiple of the alignment: 20 becomes 32.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

void Memory::deallocate(void* pointer) {
    std::free(pointer);
}

}  // namespace Unigine
