#pragma once

#include <cstdint>

#include "core/tool/geometry/IZKTLZkgWalk.h"

// Counts the triangles of a native model file: each geometry as loaded is
// flattened and its includes resolved, so an included mesh counts once per
// placement. Lines, arcs and step lines are not counted.
class CZKTLZkgStatisticsWalk : public IZKTLZkgWalk
{
public:
    std::int32_t triangleCount = 0;

    bool IsSplitSubGeo() override { return false; }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader) override;
};
