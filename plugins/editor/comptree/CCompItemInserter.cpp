/*
 * Makes rows for new components and models and puts them into the tree model at a position taken
 * from the selection, an anchor or the leading rows. The usual path is to insert the items, store
 * a component's row as its order, let WriteTreeOrder bring the touched parents up to date, and
 * then push an add record with the GUIDs. Some operations also create the components they show.
 * Without a tree model the operations that work on it return without effect, while the selection
 * model is optional.
 */
#include "plugins/editor/comptree/CCompItemInserter.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;

namespace {

const QString kOsmFolderName = QStringLiteral("OSM构件");

// QStandardItem reports no parent for a top-level row, so both that case and a missing item are
// mapped to the invisible root.
QStandardItem* ParentItemOf(QStandardItem* item, QStandardItemModel* model) {
    QStandardItem* parent = item ? item->parent() : nullptr;
    return parent ? parent : model->invisibleRootItem();
}

// A top-level component's item at the row, its order written and its dummy parent cleared.
QStandardItem* InsertTopItem(IComp* comp, QStandardItem* parent, int row) {
    QVariantMap map;
    FillCompItemMap(comp, map);
    QStandardItem* item = NewRecordItem(map);
    if (row < 0)
        parent->appendRow(item);
    else
        parent->insertRow(row, item);
    // row() gives the final position only after insertion, and it covers the appended case too.
    // Siblings that an insert pushes down are left to the caller's WriteTreeOrder.
    comp->SetParam(CompParam::kUiOrder, QString::number(item->row()), true);
    comp->SetDummyParent(QString(), true);
    return item;
}

}  // namespace

// Gives an insertion point only for a single selected index of this very model whose component
// exists. A group member that is not the head is refused, as is a model project row, and the
// callers then fall back to the end of the top level.
QStandardItem* CCompItemInserter::SelectedTopItem() const {
    if (!m_selModel || m_selModel->model() != m_model) return nullptr;
    const QModelIndexList selected = m_selModel->selectedIndexes();
    if (selected.size() != 1) return nullptr;
    QStandardItem* item = m_model->itemFromIndex(selected.first());
    if (!item || GetItemMapValue(item, ItemKey::kNodeType) == NodeType::kVxmProj) return nullptr;
    IComp* comp = CompOf(GetItemMapValue(item, ItemKey::kGuid));
    if (!comp || (!comp->IsGroupHead() && !comp->GetGroupId().isEmpty())) return nullptr;
    return item;
}

void CCompItemInserter::PushAddRecord(const QStringList& guids) {
    if (const auto& pushAdd = EditorLinks().pushAdd) pushAdd(guids);
}

// startRow is the row before the first new one: with 4, three components land in rows 5, 6 and 7,
// and a skipped GUID uses up no row. Since -1 means append, it cannot be used to insert at row 0.
QList<QStandardItem*> CCompItemInserter::InsertCompItems(const QStringList& guids, QStandardItem* parent,
                                                         int startRow) {
    QList<QStandardItem*> made;
    for (const QString& guid : guids) {
        IComp* comp = CompOf(guid);
        if (!comp || comp->IsTileKind()) continue;
        QVariantMap map;
        FillCompItemMap(comp, map);
        QStandardItem* item = NewRecordItem(map);
        if (startRow == -1) {
            parent->appendRow(item);
        } else {
            ++startRow;
            parent->insertRow(startRow, item);
        }
        comp->SetParam(CompParam::kUiOrder, QString::number(item->row()), true);
        // Leaves before the children are read, so a simplified-mode component gets a row but no
        // member rows and is not in the returned list.
        if (comp->GetInnerType() == NodeType::kSimplifyMode) continue;
        const QString children = comp->GetParam(CompParam::kChildren);
        // The children are a comma-separated GUID list, so "a,b" asks for two rows beneath this
        // item. The recursive result is dropped because those items are not first-level.
        if (!children.isEmpty()) InsertCompItems(children.split(QLatin1Char(',')), item, -1);
        made.append(item);
    }
    return made;
}

void CCompItemInserter::insertAddedComps(const QStringList& guids) {
    if (!m_model) return;
    QStandardItem* parent = m_model->invisibleRootItem();
    int row = -1;
    if (QStandardItem* selected = SelectedTopItem()) {
        row = selected->row();
        parent = ParentItemOf(selected, m_model);
    }
    InsertCompItems(guids, parent, row);
    // Inserting in the middle moves the rows below, so the parent is written again before the
    // record goes out.
    WriteTreeOrder({parent}, {}, {});
    PushAddRecord(guids);
}

void CCompItemInserter::insertCompsAfter(const QString& anchorGuid, const QStringList& guids) {
    if (!m_model || guids.isEmpty()) return;
    QStandardItem* anchor = FindItemByGuid(m_model->invisibleRootItem(), anchorGuid);
    QStandardItem* parent = ParentItemOf(anchor, m_model);
    const QList<QStandardItem*> made = InsertCompItems(guids, parent, anchor ? anchor->row() : -1);
    if (made.isEmpty()) return;
    ItemSet written(made.begin(), made.end());
    // Covers the parent, whose rows may have moved, and the new items, which may have received
    // children.
    written.insert(parent);
    WriteTreeOrder(written, {}, {});
    PushAddRecord(guids);
}

void CCompItemInserter::addOsmComps(const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const QString project = CurrentProjectGuid();
    if (!m_model || guids.isEmpty() || !comps || project.isEmpty()) return;
    IComp* folder = comps->CreateFolderComp(project, false);
    if (!folder) return;
    folder->SetName(kOsmFolderName, true);
    QStandardItem* selected = SelectedTopItem();
    QStandardItem* parent = ParentItemOf(selected, m_model);
    // Directly below the selected row, or at the end without one: row 2 selected gives row 3. The
    // folder needs its item before the components can be placed in it.
    QStandardItem* folderItem = InsertTopItem(folder, parent, selected ? selected->row() + 1 : -1);
    InsertCompItems(guids, folderItem, -1);
    WriteTreeOrder({parent, folderItem}, {folderItem}, {});
    // The record names the folder alone, not the components inside it.
    PushAddRecord({folder->GetGuid()});
}

void CCompItemInserter::addBimModeComp(const QString& bimProjGuid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    const QString project = CurrentProjectGuid();
    if (!m_model || bimProjGuid.isEmpty() || !comps || !projects || project.isEmpty()) return;
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> bimModel;
    projects->GetProjectRecord(bimModel, bimProjGuid, true);
    // Checked before CreateBimModeComp, so an unknown project leaves no component behind.
    if (!bimModel) return;
    IComp* comp = comps->CreateBimModeComp(project, bimProjGuid, true);
    if (!comp) return;
    ZKSmartDB::IZKDBProj* bimProject = bimModel->GetProject();
    comp->SetParam(CompParam::kBindBimProj, bimProjGuid, true);
    comp->SetParam(CompParam::kCsPosition,
                   bimProject ? QString::fromStdWString(bimProject->GetParam(CompParam::kCsPosition.toStdWString()))
                              : QString(),
                   true);
    QStandardItem* root = m_model->invisibleRootItem();
    const auto& mainOrBim = EditorLinks().bimModeOrMainProject;
    // Both branches place the row after the leading BIM project rows. InsertTopItem shows the new
    // component itself, AddBimProjItem a project row with its models beneath.
    if (mainOrBim && mainOrBim())
        InsertTopItem(comp, root, CountLeadingKind(root, NodeType::kBimProj));
    else
        AddBimProjItem(root, comp->GetGuid(), bimProjGuid);
    WriteTreeOrder({root}, {}, {});
}

QString CCompItemInserter::addSimplifyModel(const QString& modelGuid, const QMap<QString, QStringList>& subProjects) {
    if (!m_model) return {};
    m_pendingModelGuid = modelGuid;
    m_pendingSubProjects = subProjects;
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    const QString project = CurrentProjectGuid();
    IComp* group = comps && db && !project.isEmpty() ? comps->CreateSimplifyModeComp(project, modelGuid, true) : nullptr;
    QString groupGuid;
    if (group) {
        groupGuid = group->GetGuid();
        const QString name = SdkProjectName(modelGuid);
        if (!name.isEmpty()) group->SetName(name, true);
        // Its own GUID as group id makes the component the head of the group; the members below
        // get the same id.
        group->SetGroupId(groupGuid, true);
        m_groupItem = InsertTopItem(group, m_model->invisibleRootItem(), -1);
        QStringList members;
        ZKSmartDB::IZKDBProj* modelProject = db->OpenProj(DbGuid(modelGuid), L"");
        ZKSmartDB::IZKDBBimMgr* bim = modelProject ? modelProject->GetBimMgr() : nullptr;
        // A model that cannot be opened leaves a group without members, and a sub-project that
        // cannot be opened is skipped. The group's GUID is returned in both cases.
        for (auto it = m_pendingSubProjects.cbegin(); modelProject && it != m_pendingSubProjects.cend(); ++it) {
            ZKSmartDB::IZKDBProj* sub = db->OpenProj(DbGuid(it.key()), L"");
            if (!sub) continue;
            IComp* member = comps->CreateMeshComp(project, it.value(), QString::fromStdWString(sub->GetName()), false);
            if (!member) continue;
            member->SetInnerType(NodeType::kSimplifyMode);
            member->SetGroupId(groupGuid, true);
            member->SetDummyParent(groupGuid, true);
            // Keeps its default value when the model has no BIM manager.
            ZKIM::GeometryPrimitiveResource::CZKIMTransf placement;
            if (bim) bim->GetBimProjTransf(DbGuid(it.key()), placement);
            member->SetTransf(placement, false);
            members.append(member->GetGuid());
        }
        // The member GUIDs in the map's key order, joined by commas. Members get no rows here,
        // which matches how BuildCompTree treats a simplified-mode parent.
        group->SetParam(CompParam::kChildren, members.join(QLatin1Char(',')), true);
        PushAddRecord({groupGuid});
    }
    m_pendingModelGuid.clear();
    m_pendingSubProjects.clear();
    m_groupItem = nullptr;
    return groupGuid;
}

void CCompItemInserter::addModelItem(const QString& modelGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = FindProjectModel(CurrentProjectGuid());
    if (!m_model || modelGuid.isEmpty() || !current) return;
    QList<ZKSmartDB::IZKDBProj*> models;
    current->GetBimProjects(models);
    QStringList modelGuids;
    ZKSmartDB::IZKDBProj* added = nullptr;
    // Collects the GUIDs of the project's models for the position and finds the added one on the
    // way; a GUID the project does not list makes no row.
    for (ZKSmartDB::IZKDBProj* model : models) {
        if (!model) continue;
        const QString guid = ProjGuidText(model);
        modelGuids.append(guid);
        if (guid == modelGuid) added = model;
    }
    if (!added) return;
    QStandardItem* root = m_model->invisibleRootItem();
    QVariantMap map;
    FillVxmProjItemMap(added, QString(), map);
    root->insertRow(CountLeadingListed(root, modelGuids), NewRecordItem(map));
    WriteTreeOrder({root}, {}, {});
}

void CCompItemInserter::removeModelItem(const QString& modelGuid) {
    if (!m_model || modelGuid.isEmpty()) return;
    QStandardItem* root = m_model->invisibleRootItem();
    const int position = PositionOfGuid(root, modelGuid);
    // A position at the row count means there is no such row, so nothing is removed.
    if (position < root->rowCount()) root->removeRow(position);
    WriteTreeOrder({root}, {}, {});
}

}  // namespace Terrix
