/*
 * Reads from a memory block with bounds checks. Seek keeps the position between 0 and size_, which
 * Read relies on when it subtracts the two as an unsigned count.
 */
#include "platform/format/CZKFTReadBufferInStream.h"

#include <cstring>

#include "platform/format/CZKFTStreamException.h"

namespace ZKSmartFormat {

bool CZKFTReadBufferInStream::Read(void* buffer, std::size_t& length)
{
    if (length > std::size_t(size_ - position_))
        return false;
    if (length > 0)
        std::memcpy(buffer, data_ + position_, length);
    position_ += static_cast<std::int64_t>(length);
    return true;
}

void CZKFTReadBufferInStream::Seek(std::int64_t position)
{
    if (position < 0 || position > size_)
        throw CZKFTStreamException("seek over buffer size");
    position_ = position;
}

// The position is not reset, so rebinding belongs before the first read.
void CZKFTReadBufferInStream::Rebind(const void* data, std::int64_t size)
{
    data_ = static_cast<const char*>(data);
    size_ = size;
}

}  // namespace ZKSmartFormat
