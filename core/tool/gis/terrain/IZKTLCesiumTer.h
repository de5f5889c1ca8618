#pragma once

#include <string>
#include <vector>

#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartTool {

class IZKTLCesiumTerMgr;

// One map-image tile of the Web Mercator scheme draped over a terrain node.
// `rect` is the part of the image tile inside the node in Web Mercator metres;
// `imageUv` and `terUv` give that part in the image tile's and in the node's
// texture coordinates (east = largest u, west = smallest u, north = largest v,
// south = smallest v; v counts from the south edge). Image keys count rows from
// the north.
struct SZKTLCesiumLodInfo
{
    SZKTLCesiumRect rect;
    SZKTLCesiumRect imageUv;
    SZKTLCesiumRect terUv;
    SZKTLCesiumTileKey imageKey;
};

// A node of the terrain quadtree handed out by the terrain manager.
class IZKTLCesiumTer
{
public:
    virtual bool LoadTerFile(const std::wstring& path) = 0;
    virtual bool CreateFlatTer() = 0;
    virtual bool IsLoaded() = 0;
    // Radians and metres.
    virtual ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetBox() = 0;
    // Degrees and metres.
    virtual ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetDegreeBox() = 0;
    // Metres.
    virtual double GetGeometricError() = 0;
    virtual std::vector<IZKTLCesiumTer*>& GetSubTerAry(bool create) = 0;
    virtual SZKTLCesiumTileKey& GetTileKey() = 0;
    virtual std::wstring GetTileFile() = 0;
    virtual SZKTLCesiumTileKey GetFlipKey() = 0;
    virtual IZKTLCesiumTerMgr* GetTerMgr() = 0;
    virtual std::vector<SZKTLCesiumLodInfo> GetLodInfo() = 0;
    virtual SZKTLCesiumTerBuffer& GetTerBuffer() = 0;
    virtual std::wstring GetImageKey(SZKTLCesiumTileKey key) = 0;
    virtual ~IZKTLCesiumTer() = default;
};

}  // namespace ZKSmartTool
