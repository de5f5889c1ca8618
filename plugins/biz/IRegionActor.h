#pragma once

#include <QList>

#include "platform/geomodel/CZKIMPosition.h"

namespace BIZHUB {

// Told of the regions picked; empty by default.
class IRegionObserver {
public:
    virtual ~IRegionObserver() = default;
    // A finished region in world coordinates, or empty: the shown region was discarded.
    virtual void OnRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& /*points*/) {}
    // The interaction was stopped with notification.
    virtual void OnRegionEnd() {}
};

// Lets the user pick a rectangle or a polygon on the ground or on objects in
// the render widget.
class IRegionActor {
public:
    enum Kind { NoRegion = 0, Rectangle = 1, Polygon = 2 };

    virtual ~IRegionActor() = default;
    virtual void AddObserver(IRegionObserver* observer) = 0;
    virtual void RemoveObserver(IRegionObserver* observer) = 0;
    // Ends the running region silently first.
    virtual void StartRegion(int kind) = 0;
    virtual void StopRegion(bool notify) = 0;
    // Discards the shown region; the action goes on.
    virtual void ResetRegion() = 0;
    virtual bool HasRegionPoints() = 0;
    virtual int GetRegionKind() = 0;
};

}  // namespace BIZHUB
