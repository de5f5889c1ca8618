#pragma once

#include "core/engine/host/api/IZKUNEngineMgr.h"

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// One per context.
class CZKUNEngineMgr : public IZKUNEngineMgr {
public:
    std::wstring GetDataPath() override;
    std::wstring GetWorldName() override;
    void RefreshWorld() override;
    // The data path is compared without regard to case or separator style, and
    // only as a prefix; the rest keeps its case, since file names are case-sensitive.
    std::wstring GetDataRelativePath(const std::wstring& path) override;

    bool PickTerrain(int x, int y, CZKIMPosition& point) override;
    bool IntersectSegment(const CZKIMPosition& p0, const CZKIMPosition& p1, CZKIMPosition& point) override;
    bool PickPoint(int x, int y, CZKIMPosition& point) override;
    // The first instance and surface of a cluster that the ray meets wins, in
    // their order, not the nearest one.
    bool PickTriangle(int x, int y, std::vector<CZKIMPosition>& points) override;
    bool PickGroundPoint(int x, int y, CZKIMPosition& point) override;
};

}  // namespace ZKSmartUnigine
