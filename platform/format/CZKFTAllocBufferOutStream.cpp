/*
 * Writes bytes into a caller's heap block, enlarging it as needed. Write and Reserve both store
 * the new block and capacity back into the shared buffer, so its data pointer may change with
 * either call.
 */
#include "platform/format/CZKFTAllocBufferOutStream.h"

#include <cstdlib>
#include <cstring>

#include "platform/format/CZKFTStreamException.h"

namespace ZKSmartFormat {

namespace {

void* resizeBlock(void* data, std::int64_t size)
{
    return data != nullptr ? std::realloc(data, std::size_t(size)) : std::malloc(std::size_t(size));
}

}  // namespace

std::size_t CZKFTAllocBufferOutStream::Write(const void* data, std::size_t length)
{
    const auto wanted = static_cast<std::int64_t>(length);
    const std::int64_t capacity = buffer_->capacity;
    // Only the room behind the position counts, so overwriting after a Seek back need not grow the
    // block.
    if (capacity - position_ < wanted) {
        // Grows by a third, or by the request plus 256 bytes when that is more.
        const std::int64_t grown = capacity / 3 < wanted ? capacity + wanted + 256 : capacity + capacity / 3;
        void* block = resizeBlock(buffer_->data, grown);
        // A failed realloc leaves the old block valid, so the buffer is updated only after this
        // check.
        if (block == nullptr)
            throw CZKFTStreamException("bad relloc memory");
        buffer_->data = block;
        buffer_->capacity = grown;
    }
    if (length > 0)
        std::memcpy(static_cast<char*>(buffer_->data) + position_, data, length);
    position_ += wanted;
    return length;
}

void CZKFTAllocBufferOutStream::Seek(std::int64_t position)
{
    // The limit is the capacity, not the length written so far.
    if (position < 0 || position > buffer_->capacity)
        throw CZKFTStreamException("seek over buffer size");
    position_ = position;
}

bool CZKFTAllocBufferOutStream::Reserve(std::size_t size)
{
    const auto wanted = static_cast<std::int64_t>(size);
    if (buffer_->capacity >= wanted)
        return true;
    void* block = resizeBlock(buffer_->data, wanted);
    if (block == nullptr)
        throw CZKFTStreamException("bad malloc memory");
    buffer_->data = block;
    buffer_->capacity = wanted;
    return true;
}

}  // namespace ZKSmartFormat
