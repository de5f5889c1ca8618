#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"

// Arbitrary bytes as an image serial form (both byte orders) and as an LZMA
// block: sizes read from the stream must never allocate or read past it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (bool littleEndian : {true, false})
    {
        ZKSmartFormat::CZKFTReadBufferInStream in(data, static_cast<std::int64_t>(size));
        ZKSmartSerial::CZKFTSerialReader reader(&in, littleEndian);
        ZKSmartZkg::SZKLGZkgGeoImage image;
        CZKTLGeoTool::ReadImage(reader, image);
        CZKTLGeoTool::CheckImageHaveAlph(image);
    }
    ZKSmartFormat::CZKFTReadBufferInStream in(data, static_cast<std::int64_t>(size));
    ZKSmartSerial::CZKFTSerialReader reader(&in);
    ZKSmartFormat::SZKFTAllocBuffer buffer;
    ZKSmartFormat::CZKFTAllocBufferOutStream out(&buffer);
    CZKTLGeoTool::DecodeToOutStream(reader, out);
    std::free(buffer.data);
    return 0;
}
