#pragma once

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB::testing {

// "0a1b2c3d-0000-4000-8000-<n in twelve digits>", read into a GUID.
ZKSmartFormat::SZKFTGuid TestGuid(int n);
ZKIM::GeometryPrimitiveResource::CZKIMTransf Translation(double x, double y, double z);

}  // namespace ZKSmartDB::testing
