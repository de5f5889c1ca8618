#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

// The data every scene object has; JSON keys in CZKDBMod::SaveInfo.
struct SZKDBModData
{
    ZKSmartFormat::SZKFTGuid guid;
    double geometricError = 1e9;
    double minVisible = -1e9;
    double maxVisible = 1e9;
    // The object's model data, relative to the project.
    std::wstring path;
    std::wstring refine = L"REPLACE";
    // A negative height means no border.
    ZKSmartPyramid::SZKTLBorderInfo borderInfo;
    // Placement inside the project.
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    std::set<ZKSmartFormat::SZKFTGuid> compGuidSet;
    std::map<std::wstring, std::wstring> valueMap;
    // Images the object decoded itself, by the key its material descriptions name.
    std::map<std::wstring, std::unique_ptr<ZKSmartUnigine::CZKUNImage>> ownImageMap;
    // Materials that became private to the object because they use its own images.
    std::set<ZKSmartFormat::SZKFTGuid> ownMatGuidSet;
    // A tile of a streaming provider: its transform changes are not reported.
    bool isTileMod = false;
};

}  // namespace ZKSmartDB
