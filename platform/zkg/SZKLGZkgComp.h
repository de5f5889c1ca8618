#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartZkg {

// Header of a file. `name` says what the file holds ("OneGeoTrangle",
// "outlinemod", "test", or the import source type such as "Revit").
struct SZKLGZkgBlockHeadInfo
{
    std::wstring name;
    std::wstring modelName;
    std::int32_t index = -1;
    std::wstring description;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

// Where a geometry lies in its file; filled by the block reader and handed back to it.
struct SZKLGZkgGeoIndex
{
    std::int32_t block = -1;  // number of the geometry in the file, -1 for none
    std::set<std::int32_t> blockSet;
    std::vector<std::int32_t> blockList;
};

// A component of a file: floor number and component number within the floor.
struct SZKLGCompIndex
{
    std::int32_t floor = -1;
    std::int32_t comp = -1;
};

// One geometry of a component; `geo` is filled on demand by the block reader.
struct SZKLGZkgCompGeo
{
    std::int32_t kind = 1;
    SZKLGZkgGeo geo;
    SZKLGZkgGeoIndex index;
};

// One classification level of a component: a name and its sort order.
struct SZKLGZkgCompLevel
{
    std::wstring name;
    std::int32_t order = -1;
};

// One component (a building element). Its floor and the three levels of
// `specialty`, `mainType` and `subType` classify it in the model database.
struct SZKLGZkgComp
{
    std::wstring floorName;
    std::int32_t floorOrder = -1;
    double floorLevel = 0.0;
    double floorHeight = 0.0;
    ZKSmartFormat::SZKFTGuid attrGuid;
    std::wstring name;
    std::wstring extraText1;  // the extra fields are carried, not read by the system
    ZKSmartFormat::SZKFTGuid extraGuid;
    std::wstring extraText2;
    SZKLGZkgCompLevel specialty;
    SZKLGZkgCompLevel mainType;
    SZKLGZkgCompLevel subType;
    SZKLGZkgAttr attr;
    SZKLGZkgCompLevel system;
    SZKLGZkgAttr overrideAttr;  // overlaid on `attr` for every geometry
    ZKSmartFormat::SZKFTGuid bimGuid;
    std::vector<std::wstring> extraList;
    ZKSmartFormat::SZKFTGuid mainCompGuid;
    std::map<std::wstring, std::wstring> properties;
    std::vector<SZKLGZkgCompGeo> geos;
    SZKLGZkgAttr extraAttr;
};

}  // namespace ZKSmartZkg
