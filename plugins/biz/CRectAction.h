#pragma once

#include <QList>

#include "plugins/biz/IRegionAction.h"
#include "plugins/biz/RegionDrawing.h"

namespace BIZHUB {

class CRegionActor;

// A rectangle on the ground: pressed corner, released corner, its sides
// along the view's horizontal across direction and across it.
class CRectAction : public IRegionAction {
public:
    explicit CRectAction(CRegionActor* owner) : m_owner(owner) {}

    void OnLeftPress(const QPoint& point) override;
    void OnLeftRelease(const QPoint& point) override;
    void OnMouseMove(const QPoint& point) override;
    bool HasPoints() override { return !m_corners.isEmpty(); }
    void Finish() override;

private:
    void Redraw(bool final);

    CRegionActor* m_owner;
    RegionDrawing m_drawing;
    QList<CZKIMPosition> m_corners;
    CZKIMPosition m_current;
    // The pixel of the first corner.
    QPoint m_firstPixel;
};

}  // namespace BIZHUB
