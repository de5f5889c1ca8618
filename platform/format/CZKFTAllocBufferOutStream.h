#pragma once

#include <cstdint>

#include "platform/format/CZKFTOutStream.h"

namespace ZKSmartFormat {

// Heap block behind an allocating output stream. Owned by whoever creates the
// stream, who releases `data` with free().
struct SZKFTAllocBuffer
{
    void* data = nullptr;
    std::int64_t capacity = 0;
};

// Writes into a growing SZKFTAllocBuffer; the written length is the position after the last write.
class CZKFTAllocBufferOutStream : public CZKFTOutStream
{
public:
    explicit CZKFTAllocBufferOutStream(SZKFTAllocBuffer* buffer) : buffer_(buffer) {}

    std::size_t Write(const void* data, std::size_t length) override;
    std::int64_t Tell() override { return position_; }
    void Seek(std::int64_t position) override;
    bool Reserve(std::size_t size) override;

private:
    SZKFTAllocBuffer* buffer_;
    std::int64_t position_ = 0;
};

}  // namespace ZKSmartFormat
