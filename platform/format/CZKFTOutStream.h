#pragma once

#include <cstddef>
#include <cstdint>

namespace ZKSmartFormat {

// Byte sink of the serial writer and the LZMA tool. The slot order is fixed.
class CZKFTOutStream
{
public:
    // Returns the number of bytes written.
    virtual std::size_t Write(const void* data, std::size_t length) = 0;
    virtual std::int64_t Tell() = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual bool Reserve(std::size_t size) = 0;
    virtual ~CZKFTOutStream() = default;
};

}  // namespace ZKSmartFormat
