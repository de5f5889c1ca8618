#pragma once

#include <QList>

#include "plugins/biz/IRegionAction.h"
#include "plugins/biz/RegionDrawing.h"

namespace BIZHUB {

class CRegionActor;

// A polygon of picked points, closed with Enter once it has three.
class CPolygonAction : public IRegionAction {
public:
    explicit CPolygonAction(CRegionActor* owner) : m_owner(owner) {}

    void OnLeftPress(const QPoint& point) override;
    void OnEnter() override;
    void OnMouseMove(const QPoint& point) override;
    bool HasPoints() override { return !m_points.isEmpty(); }
    void Finish() override;

private:
    void Redraw(bool closing);

    CRegionActor* m_owner;
    RegionDrawing m_drawing;
    QList<CZKIMPosition> m_points;
    CZKIMPosition m_current;
    bool m_closed = false;
};

}  // namespace BIZHUB
