#pragma once

#include <QObject>
#include <QVariant>

#include "framework/kernel/IReflectObject.h"

namespace Terrix {

// The camera settings of the roam panel, QML "physicsTool": the roam mode,
// the movement speed, the outline of selected objects and the headset. Each
// change goes to the engine at once; mode, speed and outline are kept in
// "./RoamConfig.json" and applied again when a tool is made.
class CPhysicsTool : public QObject, public QORA::IIReflectBase {
    Q_OBJECT
    Q_PROPERTY(int wanderMode READ wanderMode WRITE setWanderMode NOTIFY wanderModeChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool vr READ vr NOTIFY vrChanged)
    Q_PROPERTY(bool enableOutline READ enableOutline WRITE setEnableOutline NOTIFY enableOutlineChanged)

public:
    CPhysicsTool();

    int wanderMode() const { return m_wanderMode; }
    void setWanderMode(int mode);
    // The engine's move speed v as the tool's speed: sqrt(v) / 4, v clamped to 0 ... 16; 0 without an engine.
    double speed() const;
    // The engine's move speed becomes 16 x speed squared.
    void setSpeed(double speed);
    bool vr() const { return m_vr; }
    bool enableOutline() const { return m_outline; }
    void setEnableOutline(bool enable);

    // Starts or ends the headset; a headset that does not start is reported and switched off again.
    Q_INVOKABLE void SetVr(QVariant val);

signals:
    void wanderModeChanged();
    void speedChanged();
    void vrChanged();
    void enableOutlineChanged();

private:
    void load();
    void save() const;

    bool m_vr = false;
    int m_wanderMode = 1;
    double m_speed = 0.5;
    bool m_outline = false;
};

}  // namespace Terrix
