#pragma once

// What the assembly needs of particular scene-object kinds beyond the
// scene-object base; a kind implements the part beside CZKDBMod.
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

// An instanced object ("CLUSTER"): one placement per component it draws,
// each in the project's frame.
class ClusterPlacements
{
public:
    virtual void GetPlacements(std::vector<ZKSmartPyramid::SZKTLRelInclude>& placements) const = 0;
    // False, transform untouched, without a placement for the GUID.
    virtual bool GetGuidTransf(const ZKSmartFormat::SZKFTGuid& guid,
                               ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) const = 0;
    virtual void SetGuidTransf(const ZKSmartFormat::SZKFTGuid& guid,
                               const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) = 0;
    // The switch that the built cluster's surfaces get.
    virtual bool IsSelectable() const = 0;

protected:
    ~ClusterPlacements() = default;
};

// Called after every engine build of the object's assembly (the skeletal
// mesh starts its animation there).
class BuildFollowUp
{
public:
    virtual void OnBuilt() = 0;

protected:
    ~BuildFollowUp() = default;
};

}  // namespace ZKSmartDB
