#pragma once

#include "platform/format/CZKFTEncodeOpt.h"
#include "platform/format/CZKFTInStream.h"
#include "platform/format/CZKFTOutStream.h"

namespace ZKSmartLzma {

// LZMA compression between streams, stored as one .xz stream (with a CRC64 check).
class CZKFTLzmaTool
{
public:
    CZKFTLzmaTool() = delete;

    // Compresses the input from its position to its end; default options when `options` is null.
    static bool Encode(ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out,
                       const CZKFTEncodeOpt* options);
    // Decodes the compressed form at the input's position; afterwards the input stands
    // right behind it. False for data that is not a complete, intact compressed form.
    static bool Decode(ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out);
};

}  // namespace ZKSmartLzma
