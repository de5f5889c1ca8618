#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {

// The nearest triangle hit by a ray.
struct SZKTLTrianglePickSel
{
    ZKIM::GeometryPrimitiveResource::CZKIMPosition point;  // world coordinates
    ZKSmartFormat::SZKFTGuid guid;
    // The placement hit on a cluster, when it has a GUID; else "none".
    ZKSmartFormat::SZKFTGuid instGuid;
    // Three world vertices, indices 0, 1, 2 and, for objects with ids, their batch ids.
    ZKSmartZkg::SZKLGZkgGeoTrangle trangle;
};

// The segments of one object that pass near a ray: step lines and flagged triangle edges.
struct SZKTLStepLinePickSel
{
    ZKSmartFormat::SZKFTGuid guid;
    ZKSmartPyramid::SZKTLStepLine idStepLine;     // with a batch id per point
    ZKSmartPyramid::SZKTLStepLine plainStepLine;  // geometry without ids
    ZKSmartPyramid::SZKTLStepLine instStepLine;   // cluster placements
    std::vector<ZKSmartFormat::SZKFTGuid> instGuids;  // one per segment of instStepLine
};

class CZKTLSpatialMgrImp;

// Spatial index of one engine scene: per object GUID its own triangles and step
// lines with a world transform, and a cluster of placed meshes. Every operation
// is serialised by one mutex; geometry is indexed before the lock is taken.
class CZKTLSpatialMgr
{
public:
    using SurfaceMap = std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>;

    CZKTLSpatialMgr();
    CZKTLSpatialMgr(const CZKTLSpatialMgr&) = delete;
    CZKTLSpatialMgr& operator=(const CZKTLSpatialMgr&) = delete;
    ~CZKTLSpatialMgr();

    // Replaces the object's own geometry; it comes back untransformed and selectable.
    void SetTriangleGether(const ZKSmartFormat::SZKFTGuid& guid, const SurfaceMap& batches);
    // False for an unknown object.
    bool SetTriangleGetherMatrix(const ZKSmartFormat::SZKFTGuid& guid,
                                 const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    // Replaces the object's cluster geometry and drops every placement.
    void SetClusterTriangleGether(const ZKSmartFormat::SZKFTGuid& guid, const SurfaceMap& batches);
    // Replaces every placement; placement n is the n-th include.
    void SetClusterRelIncludeAry(const ZKSmartFormat::SZKFTGuid& guid,
                                 const std::vector<ZKSmartPyramid::SZKTLRelInclude>& includes);
    // Moves the placement of an included mesh, or adds it.
    void SetClusterRelInclude(const ZKSmartFormat::SZKFTGuid& guid, const ZKSmartPyramid::SZKTLRelInclude& include);
    void RemoveByGuid(const ZKSmartFormat::SZKFTGuid& guid);
    void RemoveAll();
    void SetSelectable(const ZKSmartFormat::SZKFTGuid& guid, bool selectable);
    bool IsSelectable(const ZKSmartFormat::SZKFTGuid& guid);
    void SetSelectAll(bool selectable);

    // The nearest triangle of a selectable object; `out` is filled, not reset.
    bool SearchTriangleByRay(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& origin,
                             const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction, SZKTLTrianglePickSel& out);
    // Appends one record per object with segments within `distance` of the ray;
    // true when `out` holds any record afterwards.
    bool SearchStepLineByRay(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& origin,
                             const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction,
                             std::vector<SZKTLStepLinePickSel>& out, double distance);

private:
    std::unique_ptr<CZKTLSpatialMgrImp> imp_;
};

}  // namespace ZKSmartTool
