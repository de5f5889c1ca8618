#pragma once

#include <cstdint>

#include "platform/format/CZKFTInStream.h"

namespace ZKSmartFormat {

// Bytes between the stream's position and its end; 0 at or past the end. A
// reader checks a length read from its input against it before it reserves
// memory or reads.
std::uint64_t BytesLeft(CZKFTInStream& stream);

}  // namespace ZKSmartFormat
