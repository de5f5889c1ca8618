/*
 * Keeps a two-level model of GIS components, type folders above component items, in step with the
 * component manager. Rebuild fills it from nothing, while adding, deleting, withdrawing,
 * recovering and renaming patch it in place. An item and its component are tied by the GUID in the
 * item's map, and a folder carries its type text in that same field, so folders and items are
 * looked up alike. Rows are written back to the components as kUiOrder, which is how a recovered
 * component finds its old place. Deleting a layer also prunes the regions or holes that depended
 * on it.
 */
#include "plugins/editor/comptree/CGisTreeController.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QQueue>

#include <algorithm>

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TileProviderRecords.h"
#include "plugins/editor/comptree/TreeControllerOps.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IComp;

const QString kTileType = QStringLiteral("Type_Tile");
const QString kQxsyType = QStringLiteral("Type_Qxsy");
const QString kI3sType = QStringLiteral("Type_I3s");
const QString kCoverType = QStringLiteral("Type_CoverComp");
const QString kFlattenType = QStringLiteral("Type_FlattenComp");
const QString kWaterType = QStringLiteral("Type_WaterMeshComp");
const QString kHoleType = QStringLiteral("Type_HoleComp");

// The type is held by reference, so an entry has to name a string that lives as long as the table,
// as the constants above do.
struct SGisFolder {
    const QString& type;
    const char* name;
};

// The type folders in their fixed order.
const SGisFolder kGisFolders[] = {
    {kTileType, "地形"},   {kQxsyType, "倾斜摄影"}, {kI3sType, "I3S"},        {kCoverType, "掩模"},
    {kFlattenType, "压平"}, {kWaterType, "水体"},     {kHoleType, "地形洞"},
};
// Also sizes the array of lists in Rebuild, so a new table row needs no second change there.
constexpr int kGisFolderCount = int(sizeof kGisFolders / sizeof kGisFolders[0]);

// 1 for the first folder of the order; 0 for a type outside it.
int FolderRank(const QString& type) {
    for (int rank = 0; rank < kGisFolderCount; ++rank)
        if (kGisFolders[rank].type == type) return rank + 1;
    return 0;
}

// The layer kinds get no running number and keep their names when added; see nextGisIndex and
// addTypedItems.
bool IsLayerType(const QString& type) { return type == kTileType || type == kQxsyType || type == kI3sType; }

// Ranks start at 1 and the table at 0: kCoverType has rank 4 and takes its name from entry 3. A
// type outside the table has rank 0 and gets an empty name, which avoids reading entry -1.
QStandardItem* NewFolderItem(const QString& type) {
    const int rank = FolderRank(type);
    QVariantMap map;
    FillPlainItemMap(type, rank ? QString::fromUtf8(kGisFolders[rank - 1].name) : QString(), NodeType::kFolder, map);
    return NewRecordItem(map);
}

QStandardItem* NewGisCompItem(IComp* comp) {
    QVariantMap map;
    FillGisCompItemMap(comp, map);
    return NewRecordItem(map);
}

// The item's own GUID when it has no children, then its children's.
QStringList CollectItemGuids(QStandardItem* item) {
    QStringList guids;
    // A folder's own GUID is its type text and not a component's, so it must stay out of the list
    // when there are children.
    if (!item->hasChildren()) guids << GetItemMapValue(item, ItemKey::kGuid);
    for (int row = 0; row < item->rowCount(); ++row) guids << GetItemMapValue(item->child(row), ItemKey::kGuid);
    return guids;
}

// Searches breadth first, so the folders are compared before the items below them. The root itself
// is not compared, and null means that no GUID matched.
QStandardItem* FirstItemNamed(QStandardItem* root, const QStringList& guids) {
    QQueue<QStandardItem*> pending;
    pending.enqueue(root);
    while (!pending.isEmpty()) {
        QStandardItem* parent = pending.dequeue();
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            if (guids.contains(GetItemMapValue(child, ItemKey::kGuid))) return child;
            pending.enqueue(child);
        }
    }
    return nullptr;
}

}  // namespace

CGisTreeController::CGisTreeController() : m_model(new CGisTreeModel) {}

CGisTreeController::~CGisTreeController() {
    // The observer methods use m_model, so the managers are left before it is deleted. This also
    // covers a controller destroyed while its project is still open.
    LeaveManagers(this, this);
    delete m_model;
}

void CGisTreeController::InitContext(QQmlContext* context) {
    SetTreeContext(context, "gisTreeModel", m_model, "gisTreeControl", this);
}

void CGisTreeController::OnProjectReady() {
    // The tree is filled before observing starts, so the notices that follow patch a complete
    // tree.
    Rebuild();
    ObserveManagers(this, this);
}

void CGisTreeController::OnProjectClosed() {
    // Both holders of the selection model let go of it here. The items stay in the model until the
    // next Rebuild clears it.
    m_selModel = nullptr;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setGisSelModel(nullptr);
    LeaveManagers(this, this);
}

void CGisTreeController::OnEngineSceneImported(const QString&) { Rebuild(); }

// Gathers one list per folder rank, then turns each list that has entries into a folder. Without a
// manager the old tree stays; without a current project the tree ends up empty, because it is
// cleared before that test.
void CGisTreeController::Rebuild() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!m_model || !comps) return;
    m_model->clear();
    const QString project = CurrentProjectGuid();
    if (project.isEmpty()) return;
    QList<IComp*> lists[kGisFolderCount];
    QMap<QString, QList<IComp*>> byType;
    comps->GetCompsByType(project, byType);
    // A type missing from the map yields an empty list, and so no folder later.
    for (const QString& type : {kTileType, kQxsyType, kI3sType}) lists[FolderRank(type) - 1] = byType.value(type);
    QList<IComp*> all;
    comps->GetDescendantComps(project, all, QString());
    for (IComp* comp : all) {
        if (!comp) continue;
        const QString inner = comp->GetInnerType();
        // The cover test overrides the inner type, so a component that reports itself as a cover
        // is listed there whatever its inner type says.
        const QString& kind = comp->IsCoverComp() ? kCoverType : inner;
        // Lets through just the four kinds not fetched by type above; a layer accepted here would
        // be listed twice. All four have a rank, so the index below cannot become -1.
        if (kind == kCoverType || kind == kFlattenType || kind == kWaterType || kind == kHoleType)
            lists[FolderRank(kind) - 1] << comp;
    }
    for (int rank = 0; rank < kGisFolderCount; ++rank) {
        if (lists[rank].isEmpty()) continue;
        // A stable sort keeps the manager's sequence for components that compare equal.
        std::stable_sort(lists[rank].begin(), lists[rank].end(), &CompOrderLess);
        QStandardItem* folder = NewFolderItem(kGisFolders[rank].type);
        for (IComp* comp : lists[rank]) folder->appendRow(NewGisCompItem(comp));
        m_model->invisibleRootItem()->appendRow(folder);
    }
}

QStandardItem* CGisTreeController::findTypeFolder(const QString& type) const {
    QStandardItem* root = m_model->invisibleRootItem();
    for (int row = 0; row < root->rowCount(); ++row)
        if (GetItemMapValue(root->child(row), ItemKey::kGuid) == type) return root->child(row);
    return nullptr;
}

QStandardItem* CGisTreeController::getOrCreateTypeFolder(const QString& type) {
    if (!m_model || !FindCompMgr()) return nullptr;
    const int rank = FolderRank(type);
    QStandardItem* root = m_model->invisibleRootItem();
    // The new folder goes right after the last one of lower rank. With tile (1) and water (6)
    // present, a cover folder (4) gets row 1, between them. If no folder ranks lower, it goes to
    // row 0.
    int insertRow = 0;
    for (int row = 0; row < root->rowCount(); ++row) {
        const QString other = GetItemMapValue(root->child(row), ItemKey::kGuid);
        if (other == type) return root->child(row);
        const int otherRank = FolderRank(other);
        if (otherRank > 0 && otherRank < rank) insertRow = row + 1;
    }
    QStandardItem* folder = NewFolderItem(type);
    root->insertRow(insertRow, folder);
    return folder;
}

// Gaps are not filled: with the indexes 0 and 3 in the folder the result is 4. A missing folder
// gives 0.
int CGisTreeController::nextGisIndex(const QString& type) const {
    if (IsLayerType(type)) return -1;
    const QStandardItem* folder = findTypeFolder(type);
    if (!folder) return 0;
    // Starting from -1 makes the result 0 when no item in the folder carries an index.
    int largest = -1;
    for (int row = 0; row < folder->rowCount(); ++row) {
        const QString index = GetItemMapValue(folder->child(row), ItemKey::kGisIndex);
        if (!index.isEmpty()) largest = std::max(largest, index.toInt());
    }
    return largest + 1;
}

// Unknown GUIDs are skipped. The folder comes from the type passed in, while the numbering goes by
// each component's own type.
void CGisTreeController::addTypedItems(const QStringList& guids, const QString& type) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!m_model || !comps) return;
    QStandardItem* folder = getOrCreateTypeFolder(type);
    for (const QString& guid : guids) {
        IComp* comp = comps->GetComp(guid);
        if (!comp) continue;
        if (!IsLayerType(comp->GetType())) {
            // The number is taken before the item joins the folder, and index and name are set
            // before the item is built, so the item is filled from the component's final state. If
            // the largest index is 2, the name gets "3" appended.
            const QString number = QString::number(nextGisIndex(comp->GetType()));
            comp->SetParam(CompParam::kGisIndex, number, true);
            comp->SetName(comp->GetName() + number, true);
        }
        QStandardItem* item = NewGisCompItem(comp);
        folder->appendRow(item);
        // The row is known only after the append; an item without a parent reports -1.
        comp->SetParam(CompParam::kUiOrder, QString::number(item->row()), true);
    }
}

void CGisTreeController::addTileItems(const QStringList& guids) { addTypedItems(guids, kTileType); }
void CGisTreeController::addQxsyItems(const QStringList& guids) { addTypedItems(guids, kQxsyType); }
void CGisTreeController::addI3sItems(const QStringList& guids) { addTypedItems(guids, kI3sType); }
void CGisTreeController::addCoverItems(const QStringList& guids) { addTypedItems(guids, kCoverType); }
void CGisTreeController::addFlattenItems(const QStringList& guids) { addTypedItems(guids, kFlattenType); }
void CGisTreeController::addWaterItems(const QStringList& guids) { addTypedItems(guids, kWaterType); }
void CGisTreeController::addHoleItems(const QStringList& guids) { addTypedItems(guids, kHoleType); }

void CGisTreeController::clearSelection() {
    // m_selModel is a QPointer, so it turns null by itself when the view destroys its selection
    // model.
    if (m_selModel) m_selModel->clear();
}

// Makes kUiOrder equal to the row again, from 0 up without gaps, after rows were inserted or
// removed.
void CGisTreeController::renumberFolder(QStandardItem* folder) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    // The root is refused because its rows are folders, whose GUIDs are type texts with no
    // component order to write.
    if (!folder || !comps || folder == m_model->invisibleRootItem()) return;
    for (int row = 0; row < folder->rowCount(); ++row)
        if (IComp* comp = comps->GetComp(GetItemMapValue(folder->child(row), ItemKey::kGuid)))
            comp->SetParam(CompParam::kUiOrder, QString::number(row), true);
}

// Takes the row out, then either drops the folder it emptied or renumbers what is left. The item
// is destroyed with its row, so callers must read its GUIDs beforehand.
void CGisTreeController::removeItem(QStandardItem* item) {
    QStandardItem* root = m_model->invisibleRootItem();
    // QStandardItem::parent() returns null for a top-level item, so the invisible root has to be
    // put in by hand.
    QStandardItem* parent = item->parent() ? item->parent() : root;
    parent->removeRow(item->row());
    if (parent == root) return;
    if (parent->rowCount() == 0) {
        root->removeRow(parent->row());
        return;
    }
    renumberFolder(parent);
}

bool CGisTreeController::deleteSelections() {
    if (!m_selModel || m_selModel->selectedIndexes().isEmpty()) return false;
    // Rows may shift while the question is open. A persistent index follows its row, and becomes
    // invalid if the row goes, in which case deleteItem finds no item and returns.
    const QPersistentModelIndex first = m_selModel->selectedIndexes().first();
    const auto& question = EditorLinks().question;
    if (question && question(QStringLiteral("删除构件"), QStringLiteral("确定删除选中构件？"))) deleteItem(first);
    if (const auto& show = EditorLinks().showProjCard) show();
    // True says that something was selected, not that it was deleted: a declined question ends
    // here too.
    return true;
}

// The folder's type picks the path. Oblique-photography and tile layers take their dependants
// along and push no delete record here; the other kinds are recorded first and then deleted.
void CGisTreeController::deleteItem(const QModelIndex& index) {
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!item || index.model() != m_model) return;
    if (const auto& clear = EditorLinks().clearSceneSelection) clear();
    // An item with children is itself a folder, and deleting it means deleting all its items;
    // otherwise the parent tells the kind.
    QStandardItem* folder = item->hasChildren() ? item : item->parent();
    const QString folderType = GetItemMapValue(folder, ItemKey::kGuid);
    if (folderType == kQxsyType) {
        deleteLayerWithDependants(item, {kCoverType, kFlattenType});
    } else if (folderType == kTileType) {
        deleteLayerWithDependants(item, {kHoleType});
    } else {
        // The order matters: the GUIDs are read while the item exists, the record is made while
        // the components can still be looked up, and the row goes last.
        const QStringList guids = CollectItemGuids(item);
        pushDeleteRecord(guids);
        deleteTypedComps(guids);
        removeItem(item);
    }
}

void CGisTreeController::deleteLayerWithDependants(QStandardItem* item, const QStringList& dependantKinds) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps) return;
    comps->DeleteComps(CollectItemGuids(item), false);
    removeItem(item);
    // Read after the layer is deleted, so that what only this layer held no longer counts as in
    // use. Querying earlier would keep its regions or holes alive.
    const QSet<QString> inUse = dependantKinds.contains(kHoleType) ? TerrainHoleIdsInUse() : FlattenBorderIdsInUse();
    QStringList removed;
    for (const QString& kind : dependantKinds) pruneFolder(findTypeFolder(kind), inUse, removed);
    // One call for all dependants, after the folders of every listed kind are pruned.
    if (!removed.isEmpty()) comps->DeleteComps(removed, true);
}

// Appends the GUIDs it drops to the caller's list and leaves deleting the components to the
// caller. A null folder, meaning none of that kind exists, is no error.
void CGisTreeController::pruneFolder(QStandardItem* folder, const QSet<QString>& inUse, QStringList& removed) {
    if (!folder) return;
    // Runs from the last row up, since a removal shifts the rows after it. With a, b, c and only b
    // in use, rows 2 and 0 go, and b is then renumbered to 0.
    for (int row = folder->rowCount() - 1; row >= 0; --row) {
        const QString guid = GetItemMapValue(folder->child(row), ItemKey::kGuid);
        if (inUse.contains(guid)) continue;
        folder->removeRow(row);
        removed << guid;
    }
    if (folder->rowCount() == 0) m_model->invisibleRootItem()->removeRow(folder->row());
    else renumberFolder(folder);
}

void CGisTreeController::pushDeleteRecord(const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    // The emptiness test has to come before first(), which may not be called on an empty list. The
    // first component's kind stands for the whole list, which deleteItem takes from a single
    // folder.
    IComp* first = comps && !guids.isEmpty() ? comps->GetComp(guids.first()) : nullptr;
    if (!first) return;
    const QString kind = first->GetInnerType();
    const SEditorLinks& links = EditorLinks();
    if ((kind == kFlattenType || kind == kCoverType) && links.pushMemento) {
        FlattenBorders borders;
        CollectFlattenBorders(guids, borders);
        // The second argument tells the two kinds apart: 1 for flatten regions, 0 for covers.
        links.pushMemento(new CDelQxsyCompMemento(borders, kind == kFlattenType ? 1 : 0));
    } else if (kind == kWaterType && links.pushDelete) {
        links.pushDelete(guids);
    } else if (kind == kHoleType && links.pushMemento) {
        TerrainHoles holes;
        CollectTerrainHoles(guids, holes);
        links.pushMemento(new CDelTerHoleCompMemento(holes));
    }
}

// Updates the tile borders or terrain holes of the project before the components are deleted.
// Water and I3S go straight to DeleteComps.
void CGisTreeController::deleteTypedComps(const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const QString project = CurrentProjectGuid();
    IComp* first = comps && !project.isEmpty() && !guids.isEmpty() ? comps->GetComp(guids.first()) : nullptr;
    if (!first) return;
    const QString kind = first->GetInnerType();
    if (kind == kCoverType || kind == kFlattenType) comps->SetTilesBorders(project, guids);
    else if (kind == kHoleType) comps->RemoveTerrainHoles(project, guids);
    comps->DeleteComps(guids, true);
}

void CGisTreeController::OnCompsWithdrawn(const QString&, const QStringList& guids) {
    if (!FindCompMgr() || !m_model) return;
    // The first match decides the folder, and rows are removed from that folder alone.
    QStandardItem* found = FirstItemNamed(m_model->invisibleRootItem(), guids);
    QStandardItem* folder = found ? found->parent() : nullptr;
    if (!folder) return;
    // The remaining components keep their kUiOrder here, so a later recovery can use the old row.
    for (int row = folder->rowCount() - 1; row >= 0; --row)
        if (guids.contains(GetItemMapValue(folder->child(row), ItemKey::kGuid))) folder->removeRow(row);
    // A folder whose every item went leaves with them.
    if (folder->rowCount() == 0) m_model->invisibleRootItem()->removeRow(folder->row());
}

void CGisTreeController::OnCompsRecovered(const QString&, const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IComp* first = comps && !guids.isEmpty() ? comps->GetComp(guids.first()) : nullptr;
    if (!first) return;
    const QString kind = first->GetInnerType();
    // Covers, flatten regions and holes are put back here; a notice about another kind leaves the
    // tree as it is.
    if (kind != kCoverType && kind != kFlattenType && kind != kHoleType) return;
    QStandardItem* folder = getOrCreateTypeFolder(kind);
    QList<IComp*> recovered;
    for (const QString& guid : guids)
        if (IComp* comp = comps->GetComp(guid)) recovered << comp;
    // The inserts below depend on lower rows going in first. With a and d left, b (1) then c (2)
    // gives a, b, c, d; the other way round c would land after d.
    std::stable_sort(recovered.begin(), recovered.end(), &CompOrderLess);
    for (IComp* comp : recovered) {
        // A row beyond the folder's end appends.
        const int row = std::clamp(OrderKey(comp->GetParam(CompParam::kUiOrder)), 0, folder->rowCount());
        folder->insertRow(row, NewGisCompItem(comp));
    }
    renumberFolder(folder);
}

void CGisTreeController::OnNameChanged(const QString&, const QStringList& guids) { RenameCompItems(m_model, guids); }

// Reacts to a single selected item; an empty or multiple selection changes nothing.
void CGisTreeController::gisSelectChanged(QVariant sel, QVariant deSel, QVariant selModel) {
    QItemSelectionModel* selection = SelectionModelOf(selModel);
    auto* model = selection ? qobject_cast<const QStandardItemModel*>(selection->model()) : nullptr;
    if (!model || selection->selectedIndexes().size() != 1) return;
    const QStandardItem* item = model->itemFromIndex(selection->selectedIndexes().first());
    const QString kind = GetItemMapValue(item, ItemKey::kNodeType);
    const SEditorLinks& links = EditorLinks();
    if (kind == kFlattenType || kind == kCoverType || kind == kWaterType) {
        // The last argument is true from this tree and false from CSubCompController, which
        // reports through the same link.
        if (links.treeSelectionChanged) links.treeSelectionChanged(sel, deSel, selModel, true);
        return;
    }
    // Reached by layers and holes, and by folders too, whose GUID is their type text.
    if (links.showGisResourceCard) links.showGisResourceCard(GetItemMapValue(item, ItemKey::kGuid));
    if (links.clearComponentTreeSelection) links.clearComponentTreeSelection();
}

void CGisTreeController::doubleClicked(QVariant selModel, QVariant targIndex) {
    FlyToComp(GetItemMapValue(DoubleClickedItem(selModel, targIndex), ItemKey::kGuid));
}

// OnProjectClosed drops the selection model, so the view has to call this again afterwards; until
// then deleteSelections returns false.
void CGisTreeController::setSelModel(QVariant selModel) {
    m_selModel = SelectionModelOf(selModel);
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setGisSelModel(m_selModel);
}

}  // namespace Terrix
