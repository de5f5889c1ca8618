#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

#include "plugins/biz/IBizVirObjMgr.h"

namespace BIZHUB {

// The line primitive a region action draws its outline with, from
// "BizVirObjMgr"; removed with the drawing.
class RegionDrawing {
public:
    RegionDrawing();
    ~RegionDrawing();
    RegionDrawing(const RegionDrawing&) = delete;
    RegionDrawing& operator=(const RegionDrawing&) = delete;

    void Show(const QList<CZKIMPosition>& points);

private:
    QPointer<IBizVirDelegate> m_primitive;
};

// The scene point under the render-widget pixel; false when nothing is hit.
bool PickWorld(const QPoint& pixel, CZKIMPosition& out);

}  // namespace BIZHUB
