#pragma once

#include <cstdint>

#include "core/tool/util/Status.h"

// The counts at the start of a Draco mesh, which the decoder sizes its tables
// by before it reads the data they describe.
namespace ZKSmartTool {

struct DracoMeshCounts {
    std::uint32_t faces = 0;
    // The vertices the connectivity numbers; attribute seams may add points.
    std::uint32_t vertices = 0;
};

// Reads the header, skips the metadata and reads the counts of a sequential
// or edgebreaker mesh of bitstream versions 1.0 to 2.2. Fails for data that
// is no Draco triangle mesh or ends before its counts.
Result<DracoMeshCounts> ReadDracoMeshCounts(const void* data, std::int32_t length);

}  // namespace ZKSmartTool
