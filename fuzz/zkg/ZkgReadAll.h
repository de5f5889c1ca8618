#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/zkg/CZKLGBlockReader.h"

namespace zkgfuzz {

// Reads bytes as a native model file through every record the reader offers:
// the reader must refuse or read them without touching memory outside what it owns.
inline void ReadAll(const std::uint8_t* data, std::size_t size)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(data, static_cast<std::int64_t>(size));
    ZKSmartZkg::CZKLGBlockReader reader;
    if (!reader.Init(&stream, 10000, 10000))
        return;
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    reader.GetHeadInfo(head);
    for (unsigned f = 0; f < reader.GetFloorNum(); ++f) {
        reader.GetFloorNameByIndex(f);
        for (unsigned c = 0; c < reader.GetFloorCompNum(f); ++c) {
            ZKSmartZkg::SZKLGZkgComp comp;
            if (!reader.GetCompByIndex({static_cast<std::int32_t>(f), static_cast<std::int32_t>(c)}, comp))
                continue;
            for (auto& entry : comp.geos)
                reader.GetGeoByIndex(entry.index, entry.geo);
        }
    }
    ZKSmartZkg::SZKLGZkgGeo geo;
    reader.GetGeoByIdentification(L"tex-1", geo);
}

}  // namespace zkgfuzz
