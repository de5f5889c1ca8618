#pragma once

#include <cstddef>

namespace Unigine {

// Engine allocator: 16-byte aligned blocks.
class Memory {
public:
    static void* allocate(size_t size);
    static void deallocate(void* pointer);
};

}  // namespace Unigine
