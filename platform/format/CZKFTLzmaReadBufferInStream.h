#pragma once

#include <cstdint>
#include <memory>

#include "platform/format/CZKFTReadBufferInStream.h"

namespace ZKSmartFormat {

// Input stream handed to the LZMA tool. Short data (up to kMaxCopiedLength bytes)
// is copied into an owned block of kCopyBlockSize bytes; longer data is read in place.
class CZKFTLzmaReadBufferInStream : public CZKFTReadBufferInStream
{
public:
    static constexpr std::int64_t kMaxCopiedLength = 65735;
    static constexpr std::int64_t kCopyBlockSize = 65536 + 200;

    CZKFTLzmaReadBufferInStream(const void* data, std::int64_t length);

    // Delivers at most the bytes left before the data length; always true.
    bool Read(void* buffer, std::size_t& length) override;
    std::int64_t GetSize() override { return length_; }

    bool OwnsCopy() const { return copy_ != nullptr; }

private:
    std::unique_ptr<char[]> copy_;
    std::int64_t length_;
};

}  // namespace ZKSmartFormat
