#pragma once

#include <cstdint>

#include "platform/format/CZKFTInStream.h"

namespace ZKSmartFormat {

// Reads from a memory block it does not own.
class CZKFTReadBufferInStream : public CZKFTInStream
{
public:
    CZKFTReadBufferInStream(const void* data, std::int64_t size) : data_(static_cast<const char*>(data)), size_(size) {}

    // All or nothing: a request past the end leaves buffer, length and position untouched.
    bool Read(void* buffer, std::size_t& length) override;
    std::int64_t Tell() override { return position_; }
    void Seek(std::int64_t position) override;
    std::int64_t GetSize() override { return size_; }

protected:
    void Rebind(const void* data, std::int64_t size);

    const char* data_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

}  // namespace ZKSmartFormat
