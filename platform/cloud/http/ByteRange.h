#pragma once

#include <cstdint>
#include <string>

namespace LocalCloud {

// What a Range header asks of a body of a given size.
struct ByteRange
{
    enum class Kind {
        Whole,         // no usable single range: the whole body, 200
        Part,          // bytes first .. first + length - 1, 206
        Unsatisfiable, // starts at or past the end, 416
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// "bytes=N-", "bytes=N-M" (M clipped to the end) and "bytes=-S" (the last S
// bytes). Several ranges, other units and malformed headers give Whole.
ByteRange ParseByteRange(const std::string& header, std::uint64_t size);

} // namespace LocalCloud
