#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QStandardItem;
class QStandardItemModel;

namespace ZKSmartDB {
class IZKDBProj;
}
namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

// The items of the component, sub-component and BIM trees from the components and
// projects, nested by folder and ordered by "UiOrder".
namespace Terrix {

using ItemsByGuid = QHash<QString, QStandardItem*>;

// The leading decimal integer of an order text; empty, unreadable or out-of-range text orders as 0.
int OrderKey(const QString& text);
bool CompOrderLess(QORA::UNIGINE::IComp* a, QORA::UNIGINE::IComp* b);
bool ProjOrderLess(ZKSmartDB::IZKDBProj* a, ZKSmartDB::IZKDBProj* b);

void BuildCompItems(QStandardItem* parent, QList<QORA::UNIGINE::IComp*> comps, ItemsByGuid& itemsByGuid);
void BuildCompTree(QStandardItemModel* model, const QList<QORA::UNIGINE::IComp*>& comps, bool withBimMode);
void AddBimProjItem(QStandardItem* parent, const QString& bimModeComp, const QString& bimProjGuid);
void BuildVxmTree(QStandardItemModel* model, const QString& projectGuid);
void RenameCompItem(QStandardItemModel* model, const QString& compGuid);
int CountLeadingBimProjItems(QStandardItem* parent);
void RenameItemByGuid(QStandardItem* root, const QString& guid, const QString& name);

}  // namespace Terrix
