#pragma once

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartDB {

class IZKDBComp;

// One component met by a native model import: its record as read (the
// geometry list holds indexes only), the box of its triangles, and the
// component made for it (null until made).
struct SZKDBCompRecord
{
    ZKSmartZkg::SZKLGZkgComp comp;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    IZKDBComp* created = nullptr;
};

}  // namespace ZKSmartDB
