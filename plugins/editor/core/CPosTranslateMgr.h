#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {
class CZKDBModVirObj;
}

namespace Terrix {

class CCompTranslator;
class CPickPoint;
class CTranslatorManipulatorProcess;

// "POSTRANSLATE_MGR", the QML context property `posTranslateMgr`: moves or
// rotates the selected components by points picked in the scene. While a
// mode runs the scene selection is off; at its end the components are
// selected again.
class CPosTranslateMgr : public QObject, public QORA::IMgrObject {
    Q_OBJECT
    Q_PROPERTY(bool isSelectPoint READ isSelectPoint NOTIFY isSelectPointChanged)
    Q_PROPERTY(QString capturePoint READ capturePoint NOTIFY capturePointChanged)

public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    CPosTranslateMgr();
    ~CPosTranslateMgr() override;

    QString GetName() const override;

    // Move to coordinates: the picked point is marked, then moveTargetComp moves it onto typed coordinates.
    Q_INVOKABLE void startTranslate();
    Q_INVOKABLE void cancelTranslate();
    Q_INVOKABLE void finishTranslate();
    // Geographic (longitude, latitude, height) or plane coordinates of the project's projection;
    // the scene's coordinates are those less the project's centre.
    Q_INVOKABLE void moveTargetComp(bool bIsGeoCoor, double longitude, double latitude, double heigh);
    Q_INVOKABLE void skipToStep(int) {}
    // Move by two points: the components move by the second pick minus the first.
    Q_INVOKABLE void moveByDatumPoint();
    // Rotate about a point: the rotate gizmo stands on the pick and turns the components about it.
    Q_INVOKABLE void rotateByDatumPoint();

    bool isSelectPoint() const { return !m_markerGuid.isEmpty(); }
    QString capturePoint() const;
    // Deletes the marker component, as before a save.
    void deleteMarker();
    bool isActive() const { return m_active; }

signals:
    void isSelectPointChanged();
    void capturePointChanged();

private slots:
    void onMoveByPoint(double x, double y, double z);
    void onMovePickout(double x, double y, double z);
    void onMoveMouseMove(int x, int y);
    void onRotatePickout(double x, double y, double z);
    void onMovePickEsc() { cancelTranslate(); }
    void onRotatePickEsc() { cancelTranslate(); }

private:
    // The selected components without folders; empty when one is of a VXM project or a tile kind.
    bool TakeComps();
    CPickPoint* EnterPickMode(int trackMouse);
    void EndMode();
    void PlaceMarker(const CZKIMPosition& point);
    void ClearCapturedPoint();
    void RotateStep(const CZKIMTransf& step);
    void MoveComps(const CZKIMTransf& t, bool notifyBefore);

    std::unique_ptr<CTranslatorManipulatorProcess> m_process;
    std::unique_ptr<CCompTranslator> m_translator;
    QString m_markerGuid;
    CZKIMPosition m_point;
    bool m_pointCaptured = false;
    QPointer<CPickPoint> m_pickJob;
    bool m_rotateStarted = false;
    std::unique_ptr<ZKSmartDB::CZKDBModVirObj> m_lineObj;
    QStringList m_comps;
    bool m_hasBimMode = false;
    bool m_active = false;
    // The rotate gizmo runs on the translator process, which goes at the end of the mode.
    bool m_processAttached = false;
};

}  // namespace Terrix
