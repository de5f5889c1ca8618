#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <string>

#include "plugins/biz/ISceneSelector.h"

namespace Terrix {

// The scene's components for the SDK web pages and the editor's QML
// ("componentObject"), with the binding of IoT devices to components and the
// one selected component, which follows the scene selector's notifications.
// A component that does not exist gives empty text, and a change of it does
// nothing. Setters notify the component observers.
class ComponentObject : public QObject, public BIZHUB::ISelectObserver {
    Q_OBJECT
    Q_PROPERTY(QString currentComp READ getCurrentComp NOTIFY currentCompChanged)

public:
    explicit ComponentObject(QObject* parent = nullptr) : QObject(parent) {}

    QString getCurrentComp() const { return m_currentComp; }
    // The component card is shown again for a component after a change that it shows.
    void setCardRefresher(std::function<void(const QString& compGuid)> refresher) {
        m_refreshCard = std::move(refresher);
    }
    // The scene selection changed: exactly one component becomes the current one, anything else none.
    void onSelectionChanged(const std::set<std::wstring>& selection);
    void OnSelecting(const std::set<std::wstring>& requested) override { onSelectionChanged(requested); }
    void OnSelectionChanged(const std::set<std::wstring>& selection) override {
        onSelectionChanged(selection);
    }

signals:
    void currentCompChanged(QString currentComp);

public slots:
    QStringList getAllComp(const QString& projGuid);
    QStringList getAllCompByType(const QString& projGuid, const QString& type);
    QStringList getAllBimComp(const QString& projGuid);
    QString getProjGuid(const QString& compGuid);
    QString getType(const QString& compGuid);
    void setType(const QString& compGuid, const QString& type);
    QString getName(const QString& compGuid);
    void setName(const QString& compGuid, const QString& name);
    QString getDaLei(const QString& compGuid);
    QString getXiaoLei(const QString& compGuid);
    QString getFloor(const QString& compGuid);
    void setFloor(const QString& compGuid, const QString& floor);
    QString getSpecialty(const QString& compGuid);
    void setSpecialty(const QString& compGuid, const QString& specialty);
    QString getSubCimProjGuid(const QString& compGuid);
    void setSubCimProjGuid(const QString& compGuid, const QString& projGuid);
    QString getLocationGuid(const QString& compGuid);
    void setLocationGuid(const QString& compGuid, const QString& location);
    QString getValue(const QString& compGuid, const QString& key);
    void setValue(const QString& compGuid, const QString& key, const QString& value);
    void bindingDevice(const QString& compGuid, const QString& strLogoID, const QString& deviceData);
    QString getDeviceData(const QString& compGuid);
    QString getCode(const QString& compGuid);
    void setCode(const QString& compGuid, const QString& code);
    QString getDeviceLogoID(const QString& compGuid);
    void clearDeviceData(const QString& compGuid);
    void currentComp() {}

private:
    void refreshCard(const QString& compGuid);

    QString m_currentComp;
    std::function<void(const QString&)> m_refreshCard;
};

}  // namespace Terrix
