/*
 * Subtracts position from size, clamping negatives so the unsigned result cannot wrap.
 */
#include "platform/format/StreamBounds.h"

namespace ZKSmartFormat {

std::uint64_t BytesLeft(CZKFTInStream& stream)
{
    const std::int64_t left = stream.GetSize() - stream.Tell();
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

}  // namespace ZKSmartFormat
