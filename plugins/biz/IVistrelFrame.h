#pragma once

#include <QQuickWidget>

#include "plugins/biz/CAreaInputFrame.h"
#include "plugins/biz/IBizHub.h"

namespace BIZHUB {

// A QML overlay frame: the area of its item "bizEvent" hands its input to a
// second widget, the sync widget, which stays placed under that area.
class IVistrelFrame : public CAreaInputFrame, public IBizHub {
public:
    using CAreaInputFrame::CAreaInputFrame;
    virtual void SetSource(const QString& url) = 0;
    virtual QQuickWidget* GetQuickWidget() = 0;
    virtual void SetSyncWidget(QWidget* widget) = 0;
};

}  // namespace BIZHUB
