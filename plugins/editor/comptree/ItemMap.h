#pragma once

#include <QString>
#include <QVariantMap>

class QStandardItem;

namespace ZKSmartDB {
class IZKDBProj;
}
namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

// The record that every tree item carries, read, written and filled.
namespace Terrix {

// The record's value of the key as text; empty for a null item, a missing record or key.
QString GetItemMapValue(const QStandardItem* item, const QString& key);
// Sets one key of the item's record; a null item is ignored.
void SetItemMapValue(QStandardItem* item, const QString& key, const QString& value);
// A new item holding the record.
QStandardItem* NewRecordItem(const QVariantMap& map);

void FillCompItemMap(QORA::UNIGINE::IComp* comp, QVariantMap& map);
void FillGisCompItemMap(QORA::UNIGINE::IComp* comp, QVariantMap& map);
void FillProjItemMap(ZKSmartDB::IZKDBProj* project, const QString& bimModeComp, const QString& name, QVariantMap& map);
void FillVxmProjItemMap(ZKSmartDB::IZKDBProj* project, const QString& name, QVariantMap& map);
void FillPlainItemMap(const QString& guid, const QString& name, const QString& kind, QVariantMap& map);

// The SDK manager's name of a BIM project; empty without the manager.
QString SdkProjectName(const QString& projGuid);

}  // namespace Terrix
