#pragma once

#include <QPoint>

namespace BIZHUB {

// One shape of region picking, driven by the region actor.
class IRegionAction {
public:
    virtual ~IRegionAction() = default;
    virtual void OnLeftPress(const QPoint& point) = 0;
    virtual void OnLeftRelease(const QPoint& /*point*/) {}
    virtual void OnRightPress(const QPoint& /*point*/) {}
    virtual void OnRightRelease(const QPoint& /*point*/) {}
    virtual void OnEnter() {}
    virtual void OnMouseMove(const QPoint& point) = 0;
    virtual bool HasPoints() = 0;
    // Discards the shown region.
    virtual void Finish() = 0;
};

}  // namespace BIZHUB
