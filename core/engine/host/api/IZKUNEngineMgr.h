#pragma once

// The engine services of a context that are not scene content: paths and the
// loaded world.
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {

class IZKUNEngineMgr {
public:
    // The engine data path, absolute, with "/" separators and a final "/"; case kept.
    virtual std::wstring GetDataPath() = 0;
    // The data-relative name of the loaded world; empty before the first load.
    virtual std::wstring GetWorldName() = 0;
    virtual void RefreshWorld() = 0;
    // The path relative to the data path, case kept; empty for a path outside it.
    virtual std::wstring GetDataRelativePath(const std::wstring& path) = 0;

    // Picks under a window pixel (y down) on the current player's ray, and
    // along a segment. A miss leaves the output as it was, except where said.
    // A terrain on the ray; the point is the first scene hit along it.
    virtual bool PickTerrain(int x, int y, ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) = 0;
    virtual bool IntersectSegment(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p0,
                                  const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p1,
                                  ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) = 0;
    // A scene hit; on a miss the point is 50 units along the ray.
    virtual bool PickPoint(int x, int y, ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) = 0;
    // True when an engine object lies on the ray; the hit triangle's three
    // world corners are appended for a static mesh or a mesh cluster.
    virtual bool PickTriangle(int x, int y, std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) = 0;
    // Where the ray meets the plane z = 0; false for a ray that never does.
    virtual bool PickGroundPoint(int x, int y, ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) = 0;

    virtual ~IZKUNEngineMgr() = default;
};

}  // namespace ZKSmartUnigine
