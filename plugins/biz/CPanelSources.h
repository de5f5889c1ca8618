#pragma once

#include <QObject>

namespace BIZHUB {

// The data source a host hands the weather panel: the engine's time of day
// (a fraction of the day), clouds, wind and rain, changed through the engine
// context manager.
class CWeatherSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(double sun READ Sun CONSTANT)
    Q_PROPERTY(double cloud READ Cloud CONSTANT)
    Q_PROPERTY(double wind READ Wind CONSTANT)
    Q_PROPERTY(double rain READ Rain CONSTANT)

public:
    double Sun() const;
    double Cloud() const;
    double Wind() const;
    double Rain() const;
    // headerText: the panel row's text ("日照", "云层", "风", "雨").
    Q_INVOKABLE void SetSCValue(const QString& headerText, double value);
};

// The data source of the roaming panel: the roaming mode, VR and the speed.
class CRoamSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(int wanderMode READ WanderMode NOTIFY wanderModeChanged)
    Q_PROPERTY(bool vr READ Vr NOTIFY vrChanged)
    // Read when the panel binds it; the panel's slider then leads.
    Q_PROPERTY(double speed READ Speed CONSTANT)

public:
    int WanderMode() const { return m_mode; }
    bool Vr() const { return m_vr; }
    double Speed() const;
    // index: the panel's mode, free flight by mouse or keyboard, walking, driving, drone.
    Q_INVOKABLE void SetWanderMode(int index, const QString& text);
    // The engine has no head-mounted display here; the choice is kept.
    Q_INVOKABLE void SetVr(bool on);
    Q_INVOKABLE void SetSpeed(double value);

signals:
    void wanderModeChanged();
    void vrChanged();

private:
    int m_mode = 0;
    bool m_vr = false;
};

}  // namespace BIZHUB
