#pragma once

#include <QObject>
#include <QTimer>

#include "plugins/biz/IRegionActor.h"
#include "plugins/editor/core/IController.h"

namespace Terrix {

class IRegionWatcher;

// Lets a tool's user outline an area in the view with the business scene's
// region actor, as a rectangle or a polygon, looking straight down; QML
// "regionController". While a tool picks, a change of the mode restarts
// picking in the new mode.
class CRegionController : public QObject, public IController, public BIZHUB::IRegionObserver {
    Q_OBJECT
    Q_PROPERTY(RegionMode regionMode READ regionMode WRITE setRegionMode NOTIFY regionModeChanged)

public:
    enum RegionMode { Rect = 0, Polygon = 1 };
    Q_ENUM(RegionMode)

    CRegionController();
    ~CRegionController() override;

    RegionMode regionMode() const { return m_regionMode; }
    void setRegionMode(RegionMode mode);

    // Picking for the watcher, after turning the camera to look down.
    void startRegion(IRegionWatcher* watcher, RegionMode mode);
    // Forgets the watcher and ends the actor's action shortly after.
    void stopRegion();
    // Ends the actor's action and clears its drawing shortly after, unless picking starts again first.
    void clearRegionSoon();

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) override;

signals:
    void regionModeChanged();

private slots:
    void getPlane();

private:
    // Turns the camera down on the point under the engine view's centre; false when nothing lies there.
    bool setTopView();

    RegionMode m_regionMode = Rect;
    IRegionWatcher* m_watcher = nullptr;
    QTimer m_stopTimer;
};

}  // namespace Terrix
