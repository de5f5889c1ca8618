#pragma once

// The border areas and holes that the editor places on a streamed 3D Tiles
// model: a border area is a prism that flattens the model inside it or marks
// it selected, a hole a prism cut out of it.
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

struct SZKDBBorderInfoWrapper
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    ZKSmartFormat::SZKFTGuid guid;
    bool flatten = false;
    // Handed out with the record; not saved.
    bool selected = false;

    // At least three footprint points and a height not below 0.
    bool IsValid() const { return border.border.size() >= 3 && border.height >= 0.0; }
};

struct SZKDB3DTileHoleRecord
{
    ZKSmartFormat::SZKFTGuid guid;
    ZKSmartPyramid::SZKTLHoleInfo info;
    // The hole gets walls; holes read from the saved form have them.
    bool haveWall = true;
};

}  // namespace ZKSmartDB
