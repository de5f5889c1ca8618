/*
 * Turns components and model projects into rows of item trees. Components are grouped by dummy
 * parent, the top level is built first, and repeated passes then hang the other groups under rows
 * already made, found through a GUID-to-item hash. The finished rows move into the model together;
 * components whose parent was not found are deleted. Model projects take a simpler path: they are
 * sorted by the same order parameter and appended as one flat level.
 */
#include "plugins/editor/comptree/BuildTrees.h"

#include <QHash>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>
#include <QtDebug>

#include <algorithm>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemGuidIndex.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;

namespace {

// The model projects of the project, ordered; empty without the managers the trees need.
QList<ZKSmartDB::IZKDBProj*> OrderedModels(const QSharedPointer<QORA::UNIGINE::IServerProjectModel>& model) {
    QList<ZKSmartDB::IZKDBProj*> projects;
    model->GetBimProjects(projects);
    std::stable_sort(projects.begin(), projects.end(), ProjOrderLess);
    return projects;
}

// An empty pointer means no tree. Callers test it before they call OrderedModels, which
// dereferences its argument.
QSharedPointer<QORA::UNIGINE::IServerProjectModel> TreeProjectModel(const QString& guid) {
    if (!QORA::GetFramework()->GetMgrObject(QString::fromLatin1(kViewControllerMgrName))) return {};
    return FindProjectModel(guid);
}

void AppendModelItems(QStandardItem* parent, const QList<ZKSmartDB::IZKDBProj*>& projects, const QString& name) {
    for (ZKSmartDB::IZKDBProj* project : projects) {
        if (!project) return;
        QVariantMap map;
        FillVxmProjItemMap(project, name, map);
        parent->appendRow(NewRecordItem(map));
    }
}

}  // namespace

int OrderKey(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    int end = 0;
    // Takes an optional sign and then digits, so " 12a" gives 12, "-3" gives -3 and "7.5" gives 7.
    // Without leading digits toInt has nothing to read, ok stays false and the key is 0.
    if (end < trimmed.size() && (trimmed[end] == '+' || trimmed[end] == '-')) ++end;
    while (end < trimmed.size() && trimmed[end].isDigit()) ++end;
    const int key = trimmed.left(end).toInt(&ok);
    return ok ? key : 0;
}

bool CompOrderLess(IComp* a, IComp* b) {
    return OrderKey(a->GetParam(CompParam::kUiOrder)) < OrderKey(b->GetParam(CompParam::kUiOrder));
}

bool ProjOrderLess(ZKSmartDB::IZKDBProj* a, ZKSmartDB::IZKDBProj* b) {
    const std::wstring key = CompParam::kUiOrder.toStdWString();
    return OrderKey(QString::fromStdWString(a->GetParam(key))) < OrderKey(QString::fromStdWString(b->GetParam(key)));
}

void BuildCompItems(QStandardItem* parent, QList<IComp*> comps, ItemsByGuid& itemsByGuid) {
    // Sorted as CompOrderLess sorts, each order key read once.
    QVector<QPair<int, IComp*>> keyed;
    keyed.reserve(comps.size());
    for (IComp* comp : comps) keyed.append({OrderKey(comp->GetParam(CompParam::kUiOrder)), comp});
    // Equal keys keep their incoming order, which matters because unreadable orders share key 0.
    // Orders "10", "" and "2" become 10, 0 and 2 and come out as "", "2", "10"; compared as text,
    // "10" would precede "2".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : keyed) {
        IComp* comp = entry.second;
        QVariantMap map;
        FillCompItemMap(comp, map);
        QStandardItem* item = NewRecordItem(map);
        parent->appendRow(item);
        itemsByGuid.insert(map.value(ItemKey::kGuid).toString(), item);
    }
}

void BuildCompTree(QStandardItemModel* model, const QList<IComp*>& comps, bool withBimMode) {
    QHash<QString, QList<IComp*>> byParent;
    for (IComp* comp : comps) {
        if (!comp || comp->IsTileKind() || (!withBimMode && comp->IsBimMode())) continue;
        byParent[comp->GetDummyParent()].append(comp);
    }
    // The group with an empty key is the top level. Without it nothing is built, and the function
    // ends before the orphan deletion below.
    if (!byParent.contains(QString())) return;
    // Nested apart from the model and added in one step: the model and its views
    // then hear of one insertion instead of one per item.
    QStandardItem topLevel;
    ItemsByGuid itemsByGuid;
    itemsByGuid.reserve(comps.size());
    BuildCompItems(&topLevel, byParent.take(QString()), itemsByGuid);
    // Hash order is arbitrary, so a group may be met before its parent has a row; it then waits
    // for a later pass. With B in A and C in B, a pass that meets C first skips it and places B,
    // and the next pass places C. A pass that places nothing ends the loop, so missing parents and
    // cycles stay in byParent.
    for (bool placed = true; placed && !byParent.isEmpty();) {
        placed = false;
        for (auto it = byParent.begin(); it != byParent.end();) {
            QStandardItem* parent = itemsByGuid.value(it.key());
            if (!parent) {
                ++it;
                continue;
            }
            // Members of a simplified-mode item get no rows, yet their group is still erased,
            // which keeps them from being deleted as orphans.
            if (GetItemMapValue(parent, ItemKey::kNodeType) != NodeType::kSimplifyMode)
                BuildCompItems(parent, it.value(), itemsByGuid);
            it = byParent.erase(it);
            placed = true;
        }
    }
    // A whole tree's GUIDs are the ones just built; rows added beside others are followed.
    ItemGuidIndex* index = ItemGuidIndex::Of(model);
    // Must be read before the rows go in, because the same answer decides both the Forget here and
    // the Adopt after the move.
    const bool wholeTree = model->rowCount() == 0;
    if (wholeTree)
        index->Forget();
    else
        index->Refresh();
    // One row at a time: adding a list of rows gives the model to the rows but not to their children.
    for (QStandardItem* item : topLevel.takeColumn(0)) model->invisibleRootItem()->appendRow(item);
    if (wholeTree) index->Adopt(itemsByGuid);
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    // The groups still here found no parent row. They are deleted as components, not just left out
    // of the view, and the database is saved after each group.
    for (const QList<IComp*>& orphans : byParent) {
        QStringList guids;
        for (IComp* comp : orphans) guids.append(comp->GetGuid());
        if (compMgr) compMgr->DeleteComps(guids, false);
        if (ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr()) db->SaveChange();
        qDebug() << "remove error comps";
    }
}

void AddBimProjItem(QStandardItem* parent, const QString& bimModeComp, const QString& bimProjGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = TreeProjectModel(bimProjGuid);
    if (!model || !parent) return;
    const QString name = SdkProjectName(bimProjGuid);
    QVariantMap map;
    FillProjItemMap(model->GetProject(), bimModeComp, name, map);
    QStandardItem* item = NewRecordItem(map);
    // The row goes behind the BIM project rows that already lead the parent: with two of them
    // followed by components, it lands at row 2.
    parent->insertRow(CountLeadingBimProjItems(parent), item);
    AppendModelItems(item, OrderedModels(model), name);
}

void BuildVxmTree(QStandardItemModel* model, const QString& projectGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> project = TreeProjectModel(projectGuid);
    if (!project || !model) return;
    AppendModelItems(model->invisibleRootItem(), OrderedModels(project), QString());
}

void RenameCompItem(QStandardItemModel* model, const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    IComp* comp = compMgr && model ? compMgr->GetComp(compGuid) : nullptr;
    // The name is read from the component, so it must have been set there before this call.
    if (comp) RenameItemByGuid(model->invisibleRootItem(), compGuid, comp->GetName());
}

int CountLeadingBimProjItems(QStandardItem* parent) { return CountLeadingKind(parent, NodeType::kBimProj); }

void RenameItemByGuid(QStandardItem* root, const QString& guid, const QString& name) {
    QStandardItem* item = FindItemByGuid(root, guid);
    if (item && GetItemMapValue(item, ItemKey::kName) != name) SetItemMapValue(item, ItemKey::kName, name);
}

}  // namespace Terrix
