#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/utility/CObjectListModel.h"

namespace Terrix {

// One model project that a newer project-data package may replace.
class CVxmProjData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString projName READ projName NOTIFY projNameChanged)
    Q_PROPERTY(QString projGuid READ projGuid NOTIFY projGuidChanged)

public:
    CVxmProjData(const QString& guid, const QString& name) : m_projName(name), m_projGuid(guid) {}
    QString projName() const { return m_projName; }
    QString projGuid() const { return m_projGuid; }

signals:
    void projNameChanged();
    void projGuidChanged();

private:
    QString m_projName;
    QString m_projGuid;
};

// The update list, QML context property "vxmUpdateModel": one row per
// entry, role 256 "viewData" holding the entry. Owns its entries.
class CVxmProjListModel : public NWUTILITY::CObjectListModel<CVxmProjData> {
    Q_OBJECT

public:
    CVxmProjListModel() : CObjectListModel("viewData") {}

    // Nothing for an empty GUID or name.
    void add(const QString& guid, const QString& name);
    // The first entry of the GUID; nothing when there is none.
    void remove(const QString& guid);
    void clear();
    QStringList guids() const;
};

}  // namespace Terrix
