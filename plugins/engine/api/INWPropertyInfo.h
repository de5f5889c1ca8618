#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QStandardItemModel;

namespace QORA {
namespace UNIGINE {

// One property entry of a component type.
struct SPropertyItem {
    QString sysName;
    QString name;
    QMap<QString, QString> attributes;
};

// One component type: its entries and its sub-types.
struct SPropertyGroup {
    QString sysName;
    QString name;
    QMap<QString, QString> attributes;
    QList<SPropertyGroup> subGroups;
    QList<SPropertyItem> params;
};

// The catalogue of component information of a project.
class INWPropertyInfo {
public:
    virtual ~INWPropertyInfo() = default;
    // Reads the catalogue of the owner's project; bad text keeps the last list.
    virtual void Load() = 0;
    // Valid as long as the object; changes with the next Load.
    virtual QList<SPropertyGroup>* GetGroups() = 0;
    // The first group of the name, depth first; out is unchanged when none has it.
    virtual bool FindGroup(const QString& sysName, SPropertyGroup& out) = 0;
    // One item per group under the role Qt::UserRole + 1, as the group tree.
    virtual bool FillModel(QStandardItemModel* model) = 0;
};

}  // namespace UNIGINE
}  // namespace QORA
