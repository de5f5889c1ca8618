#pragma once

#include <QString>

#include "platform/geomodel/CZKIMPosition.h"

namespace QORA::UNIGINE {
class ICompMgr;
}

namespace Terrix {

// The middle of the box around a component and its descendants, in scene coordinates.
ZKIM::GeometryPrimitiveResource::CZKIMPosition SubtreeCentre(QORA::UNIGINE::ICompMgr& comps, const QString& guid);

}  // namespace Terrix
