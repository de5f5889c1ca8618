// Unpacks arbitrary bytes as a gzip-encoded HTTP body in memory: whole gzip
// gives its content, and that content packed again unpacks to itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "core/tool/util/CZKTLGZipTool.h"

namespace {

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& content)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> packed(deflateBound(&stream, uLong(content.size())) + 32);
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = uInt(content.size());
    stream.next_out = packed.data();
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> packed(data, data + size);
    std::vector<std::uint8_t> content;
    if (!ZKSmartTool::CZKTLGZipTool::UnZipBytes(packed, content))
        return 0;
    std::vector<std::uint8_t> again;
    if (!ZKSmartTool::CZKTLGZipTool::UnZipBytes(Pack(content), again) || again != content)
        __builtin_trap();
    return 0;
}
