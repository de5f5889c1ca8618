#pragma once

#include <cstddef>
#include <cstdint>

namespace ZKSmartFormat {

// Byte source of the serial reader and the LZMA tool. The slot order is fixed.
class CZKFTInStream
{
public:
    // Reads up to `length` bytes; `length` may be lowered to the number delivered.
    virtual bool Read(void* buffer, std::size_t& length) = 0;
    virtual std::int64_t Tell() = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t GetSize() = 0;
    virtual ~CZKFTInStream() = default;
};

}  // namespace ZKSmartFormat
