#pragma once

#include <cstdint>
#include <map>

#include "core/db/model/ShowRecords.h"

namespace ZKSmartDB {

// Appends a set with positions and indices to the set of its layout.
void AddTrangleGetherByLayout(std::map<std::uint8_t, ZKSmartZkg::SZKLGZkgGeoTrangle>& sets,
                              const ZKSmartZkg::SZKLGZkgGeoTrangle& triangles);
// Merges the source's batches by key, appends its decals and skinned meshes
// and takes its engine node when it has one.
void MergeShowInfo(SZKDBShowInfo& target, const SZKDBShowInfo& source);

}  // namespace ZKSmartDB
