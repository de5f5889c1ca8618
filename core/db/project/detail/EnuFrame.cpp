/*
 * Builds the local frame from the direction away from the earth's centre.
 */
#include "core/db/project/detail/EnuFrame.h"

namespace ZKSmartDB::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

CZKIMTransf EnuFrameAt(const CZKIMPosition& world)
{
    const CZKIMVector up = (world - CZKIMPosition::OriginPt).normalise();
    // Tells a unit vector from one too short to normalise.
    if (up.len() <= 0.5)
        return CZKIMTransf();
    // At (R, 0, 0) up is X, so east is Z x X = Y and north X x Y = Z.
    const CZKIMVector east = (CZKIMVector::ZAxis * up).normalise();
    if (east.len() <= 0.5)
        return CZKIMTransf();
    const CZKIMVector north = up * east;
    return ZKIM::GeometryPrimitiveResource::coordinate_transf(world, east, north);
}

}  // namespace ZKSmartDB::detail
