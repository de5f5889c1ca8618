// Range headers of download requests, against bodies of a few sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cloud/http/ByteRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string header(reinterpret_cast<const char*>(data), size);
    for (const std::uint64_t bodySize : {0ull, 1ull, 10ull, 1ull << 40}) {
        const auto range = LocalCloud::ParseByteRange(header, bodySize);
        // The order matters: once first is known to be below bodySize, the subtraction cannot
        // wrap, whereas first + length might overflow. With a body of 0 bytes, any part at all
        // aborts.
        if (range.kind == LocalCloud::ByteRange::Kind::Part &&
            (range.length == 0 || range.first >= bodySize || range.length > bodySize - range.first))
            std::abort();
    }
    return 0;
}
