#pragma once

// The administrative regions of the region pickers: the regions of the
// service's first country, and the child regions of a region, each list
// asked for once.
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

namespace HalvoEditor {

class CAdministrativeRegion : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray cityArray READ cityArray NOTIFY cityArrayChanged)
public:
    explicit CAdministrativeRegion(QObject* parent = nullptr) : QObject(parent) {}

    QJsonArray cityArray() const { return m_cityArray; }
    // Items {"id", "name", "latitude", "longitude"}; empty when the service
    // could not answer (asked again next time).
    Q_INVOKABLE QJsonArray getChildRegionList(QString parentId);
    void LoadCountryRegions();

signals:
    void cityArrayChanged();

private:
    QJsonArray m_cityArray;
    QMap<QString, QJsonArray> m_children;
};

}  // namespace HalvoEditor
