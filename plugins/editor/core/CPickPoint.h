#pragma once

#include <QObject>
#include <QPoint>

#include "framework/kernel/IJobHandler.h"

namespace Terrix {

// A pick job on the engine render widget: while it lives, only it and the
// other exclusive observers get the widget's events. A left click (release
// at most 2 pixels from the press) reports the snapped point, or without one
// the surface hit under the pointer; Escape ends, and with mouse tracking
// every move is reported.
class CPickPoint : public QObject, public QORA::IJobHandler {
    Q_OBJECT

public:
    explicit CPickPoint(int trackMouse);
    ~CPickPoint() override;

    void HandleEvent(QObject* watched, QEvent* event) override;
    // The last reported point lies on an object (a snapped edge or a surface hit).
    bool lastPickOnObject() const { return m_onObject; }

signals:
    void pickOutPoint(double x, double y, double z);
    void escEvent();
    void mouseMoveEvent(int x, int y);

private:
    QPoint m_pressPos;
    int m_trackMouse;
    bool m_onObject = false;
};

}  // namespace Terrix
