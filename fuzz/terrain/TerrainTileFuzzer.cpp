// The quantized-mesh tile reader on arbitrary bytes: it must reject or decode
// without reading past the data, and a decoded tile only names its own vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/tool/gis/terrain/QuantizedMeshReader.h"
#include "platform/format/CZKFTReadBufferInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(data, static_cast<std::int64_t>(size));
    const ZKSmartTool::SZKTLCesiumRect rect{1.0, -1.0, 0.5, -0.5, 2.0, 1.0, 6.283185307179586};
    ZKSmartTool::SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    if (!ZKSmartTool::ReadQuantizedMesh(stream, rect, tile, low, high))
        return 0;
    const std::size_t vertices = tile.positions.size();
    if (tile.uvs.size() != vertices || tile.indices.empty())
        std::abort();
    for (const auto* list : {&tile.indices, &tile.westIndices, &tile.southIndices, &tile.eastIndices, &tile.northIndices})
        for (std::int32_t index : *list)
            if (index < 0 || std::size_t(index) >= vertices)
                std::abort();
    return 0;
}
