// Arbitrary bytes as a native model file after every block's CRC is made to
// match, so that mutations reach the record decoders behind the CRC check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "fuzz/zkg/ZkgReadAll.h"
#include "platform/zkg/detail/BlockFormat.h"

namespace {

namespace format = ZKSmartZkg::detail;

// Walks the blocks from the head block on, as far as each fits, and rewrites their CRCs.
void fixCrcs(std::vector<std::uint8_t>& file)
{
    std::uint64_t at = format::kFileHeaderSize;
    while (file.size() >= format::kBlockOverhead && at <= file.size() - format::kBlockOverhead) {
        std::uint64_t length = 0;
        std::memcpy(&length, file.data() + at + 4, sizeof length);
        if (length > file.size() - format::kBlockOverhead - at)
            return;
        const std::uint64_t covered = format::kBlockHeaderSize + length;
        const auto crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), file.data() + at, covered));
        std::memcpy(file.data() + at + covered, &crc, sizeof crc);
        at += covered + format::kBlockCrcSize;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> file(data, data + size);
    fixCrcs(file);
    zkgfuzz::ReadAll(file.data(), file.size());
    return 0;
}
