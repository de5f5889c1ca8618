#pragma once

#include <QObject>

#include "plugins/editor/core/IController.h"

namespace Terrix {

// The placement tool that runs in the view, for QML "floatViewController"
// (also the QML type FloatViewController 1.0): the view shows the tool's
// panel by the mode and hears the end of every placement.
class CFloatViewController : public QObject, public IController {
    Q_OBJECT
    Q_PROPERTY(PlaceMode placeMode READ placeMode WRITE setPlaceMode NOTIFY placeModeChanged)

public:
    enum PlaceMode { Normal = 0, Water = 1, Cover = 2, Flat = 3, Hole = 4, CompArray = 100 };
    Q_ENUM(PlaceMode)

    explicit CFloatViewController(QObject* parent = nullptr) : QObject(parent) {}

    PlaceMode placeMode() const { return m_placeMode; }
    // A change emits placeModeChanged, and placeFinished when the new mode is Normal.
    void setPlaceMode(PlaceMode mode);

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override { setPlaceMode(Normal); }
    void OnProjectClosed() override { setPlaceMode(Normal); }

signals:
    void placeModeChanged();
    void placeFinished();

private:
    PlaceMode m_placeMode = Normal;
};

}  // namespace Terrix
