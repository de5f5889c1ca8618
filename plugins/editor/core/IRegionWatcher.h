#pragma once

#include <QList>

#include "platform/geomodel/CZKIMPosition.h"

namespace Terrix {

// A tool that needs an outlined area of the scene, told by the region controller.
class IRegionWatcher {
public:
    virtual ~IRegionWatcher() = default;
    // The outline in world coordinates; empty when the shown region was discarded.
    virtual void OnRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) = 0;
    // Picking (re)starts: a new region replaces the last one.
    virtual void OnRegionStarted() {}
};

}  // namespace Terrix
