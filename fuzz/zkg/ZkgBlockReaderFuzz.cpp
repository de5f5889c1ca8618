// Arbitrary bytes as a native model file, CRCs as they stand.
#include <cstddef>
#include <cstdint>

#include "fuzz/zkg/ZkgReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zkgfuzz::ReadAll(data, size);
    return 0;
}
