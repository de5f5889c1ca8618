/*
 * Moves a box by its placement and lets the frustum decide on the result.
 */
#include "core/db/providers/detail/ViewVolume.h"

namespace ZKSmartDB::detail {

bool BoxInView(const ZKSmartTool::SZKTLFrustum& frustum, const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
               const ZKIM::GeometryPrimitiveResource::CZKIMTransf& placement)
{
    const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox placed = box * placement;
    // Only the two extreme corners are passed on, so the test sees the placed box's extent along
    // the axes.
    const double low[3] = {placed.LowPt().GetX(), placed.LowPt().GetY(), placed.LowPt().GetZ()};
    const double high[3] = {placed.HighPt().GetX(), placed.HighPt().GetY(), placed.HighPt().GetZ()};
    return frustum.IntersectsBox(low, high);
}

}  // namespace ZKSmartDB::detail
