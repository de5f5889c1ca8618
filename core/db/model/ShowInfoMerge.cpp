/*
 * Collects show data: triangle sets are joined by vertex layout, and whole show records are folded
 * into one target.
 */
#include "core/db/model/ShowInfoMerge.h"

namespace ZKSmartDB {

void AddTrangleGetherByLayout(std::map<std::uint8_t, ZKSmartZkg::SZKLGZkgGeoTrangle>& sets,
                              const ZKSmartZkg::SZKLGZkgGeoTrangle& triangles)
{
    if (triangles.positions.empty() || triangles.indices.empty())
        return;
    // The attribute flags are the map key, so a set with normals never joins one without.
    sets[triangles.GetAttrFlag()].Append(triangles);
}

void MergeShowInfo(SZKDBShowInfo& target, const SZKDBShowInfo& source)
{
    for (const auto& [key, batch] : source.surfaces)
        target.FindOrAddItem(key).Merge(batch);
    target.decals.insert(target.decals.end(), source.decals.begin(), source.decals.end());
    target.skinned.insert(target.skinned.end(), source.skinned.begin(), source.skinned.end());
    // Of several sources with a node, the last one merged wins.
    if (source.engineNode != 0)
        target.engineNode = source.engineNode;
}

}  // namespace ZKSmartDB
