#pragma once

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB::detail {

// The east-north-up frame at an earth-centred point: local coordinates
// (east, north, up) to earth-centred ones. East is the polar axis crossed
// with the up direction, so the frame is defined on the equator too; at the
// poles and at the centre the frame is the identity.
ZKIM::GeometryPrimitiveResource::CZKIMTransf EnuFrameAt(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& world);

}  // namespace ZKSmartDB::detail
