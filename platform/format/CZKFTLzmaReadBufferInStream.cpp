/*
 * Serves a memory block as a stream that may deliver less than asked. The base class holds the
 * block and position, while length_ keeps the real data length apart from the block size.
 */
#include "platform/format/CZKFTLzmaReadBufferInStream.h"

#include <algorithm>
#include <cstring>

namespace ZKSmartFormat {

CZKFTLzmaReadBufferInStream::CZKFTLzmaReadBufferInStream(const void* data, std::int64_t length)
    : CZKFTReadBufferInStream(data, length), length_(length)
{
    if (length > kMaxCopiedLength)
        return;
    // Left uninitialised: nothing past the data length is ever delivered.
    copy_.reset(new char[std::size_t(kCopyBlockSize)]);
    if (length > 0)
        std::memcpy(copy_.get(), data, std::size_t(length));
    Rebind(copy_.get(), kCopyBlockSize);
}

bool CZKFTLzmaReadBufferInStream::Read(void* buffer, std::size_t& length)
{
    // For copied data, Seek accepts positions up to the block size. With 100 bytes of data and
    // position 200, the difference is -100, clamped to 0, so nothing is delivered.
    const std::int64_t left = std::max<std::int64_t>(length_ - position_, 0);
    length = std::min<std::size_t>(length, std::size_t(left));
    if (length > 0)
        std::memcpy(buffer, data_ + position_, length);
    position_ += static_cast<std::int64_t>(length);
    return true;
}

}  // namespace ZKSmartFormat
