#pragma once

namespace ZKSmartFormat::detail {

// First byte of the integer 1: true on little-endian machines.
inline bool isMachineLittleEndian()
{
    static const int kOne = 1;
    return *reinterpret_cast<const unsigned char*>(&kOne) == 1;
}

}  // namespace ZKSmartFormat::detail
