#pragma once

#include <string>
#include <vector>

#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// Progress and area of a terrain build, implemented by its caller.
class IZKTLCesiumTerCall
{
public:
    virtual ~IZKTLCesiumTerCall() = default;
    virtual void SetTotal(unsigned int tileCount) = 0;
    // Index from 0 of the tile just written.
    virtual void OnProgress(unsigned int index) = 0;
    // The area to build, degrees; false when there is none.
    virtual bool GetBox(ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                        ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum) = 0;
};

// A quantized-mesh terrain: its available tiles, root nodes and extent, and the
// builds that write ".terrain" tiles and "layer.json" into a folder.
class IZKTLCesiumTerMgr
{
public:
    virtual ~IZKTLCesiumTerMgr() = default;
    virtual bool LoadLayerJson(const std::wstring& path) = 0;
    // Corners in degrees.
    virtual bool InitByBox(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                           const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum) = 0;
    virtual std::vector<IZKTLCesiumTer*>& GetRootTerAry() = 0;
    // Degrees, height 0.
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition GetCenterPt() = 0;
    // Degrees.
    virtual ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetBox() = 0;
    // Radians.
    virtual double GetExtentWidth() = 0;
    virtual double GetExtentHeight() = 0;
    virtual bool CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call) = 0;
    virtual bool CreateFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call) = 0;
    virtual bool CvtWmtsDem(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                            const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum,
                            const std::wstring& baseUri, const std::wstring& folder, IZKTLCesiumTerCall* call) = 0;
};

// A new terrain manager; the caller deletes it, and with it every node.
IZKTLCesiumTerMgr* CreateCesiumTerMgr();

}  // namespace ZKSmartTool
