#pragma once

#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace Terrix {

using FootprintRing = std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>;

// One outline with its holes as a single ring: each hole is joined to the
// outline by a bridge that crosses no edge, walked there and back, as ear
// clipping takes polygons with holes. The outline runs counter-clockwise and
// the holes clockwise in XY; a hole that no bridge reaches is left out.
FootprintRing BridgeHoles(const FootprintRing& outline, const std::vector<FootprintRing>& holes);

// True when the point lies inside the ring, in XY.
bool RingContains(const FootprintRing& ring, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point);

// The prism of the ring raised by height (in the ring's units) as a geometry
// entry of a component: the sides as meshes, the bottom and top as shells;
// false for a degenerate ring.
bool ExtrudeFootprint(const FootprintRing& ring, double height, ZKSmartZkg::SZKLGZkgCompGeo& entry);

}  // namespace Terrix
