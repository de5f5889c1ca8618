/*
 * Builds the project tree shown in the panel and keeps it current as single projects change.
 * InitTreeMode chooses between a flat list and the organisation's branches, then calls
 * RebuildTree, which creates a new tree and sort proxy, runs the server pass and then the local
 * pass, and tells the page. Between rebuilds, the other methods find an item by its "text2" value
 * and edit it in place. The filter type and the known states live outside the tree and carry over
 * to a new one, while the two counts start again.
 */
#include "plugins/home/CPanelModel.h"

#include <QSortFilterProxyModel>
#include <QStandardItem>


#include "core/db/base/IZKDBProj.h"
#include "framework/utility/CSortTreeModel.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/HomeKeys.h"
#include "plugins/home/PanelTreeItems.h"

namespace HalvoEditor {

namespace {

constexpr int kTitleRole = NWUTILITY::CTreeModel::TitleRole;
const QString kSceneIcon = QStringLiteral("qrc:/images/bar_ic_scene.png");
const QString kBimIcon = QStringLiteral("qrc:/images/bar_ic_bim.png");
const QString kUnmatchedIcon = QStringLiteral("qrc:/images/state_ic_unmatched.png");

CProjectMgr* PanelProjects() { return CHomeApp::GetInstance().GetMgr<CProjectMgr>(); }

QStringList PanelLocalGuids() {
    CLocalProjectInfoMgr* registry = CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>();
    return registry ? registry->GetLocalGuids() : QStringList();
}

// An empty node has two uses: as the organisation's root it means there is none, and as an
// argument of the add passes it means no department is asked for.
bool IsEmptyOrgNode(const HalvoSDK::TOrgNode& node) {
    return node.id.empty() && node.name.empty() && node.children.empty();
}

// An item's values sit together as one map under a single role, so changing one value means
// reading the map, altering it and writing it back.
QStandardItem* NewItem(const QVariantMap& values) {
    auto* item = new QStandardItem;
    item->setData(values, kTitleRole);
    return item;
}

QVariantMap LocalProjectItem(ZKSmartDB::IZKDBProj* project, const QString& guid, const QString& stateIcon) {
    const QString type = QString::fromStdWString(project->GetType());
    QVariantMap item{{ITEM_TEXT1, QString::fromStdWString(project->GetName())},
                     {ITEM_TEXT2, guid},
                     {ITEM_IMAGE2, stateIcon},
                     {ITEM_IS_DEMO, false}};
    if (type == QLatin1String("BIM")) item.insert(ITEM_IMAGE1, kBimIcon);
    if (type == QLatin1String("CIM")) item.insert(ITEM_IMAGE1, kSceneIcon);
    return item;
}

QString DeptOf(CProjectMgr* projects, ZKSmartDB::IZKDBProj* project) {
    QMap<QString, QString> attrs;
    projects->GetExtendedAttr(project, attrs);
    return attrs.value("deptId");
}

// Depth first in row order; the first item whose "text2" is guid.
QStandardItem* FindUnder(QStandardItem* item, const QString& guid) {
    for (int row = 0; row < item->rowCount(); ++row) {
        QStandardItem* child = item->child(row);
        if (child->data(kTitleRole).toMap().value(ITEM_TEXT2).toString() == guid) return child;
        if (QStandardItem* found = FindUnder(child, guid)) return found;
    }
    return nullptr;
}

}  // namespace

CPanelModel::CPanelModel(QObject* parent) : QObject(parent) {}

// The cast fixes the pointer type the variant holds; the value is null until the first rebuild.
QVariant CPanelModel::treeModel() const {
    return QVariant::fromValue(static_cast<QSortFilterProxyModel*>(m_proxy));
}

void CPanelModel::filterTree(QString strType) {
    if (strType == m_filterType) return;
    m_filterType = strType;
    RebuildTree();
}

void CPanelModel::InitTreeMode() {
    CProjectMgr* projects = PanelProjects();
    // The mode is decided here alone, so the project manager has to have the organisation loaded
    // before; filterTree keeps the mode.
    m_orgMode = projects && !IsEmptyOrgNode(projects->GetOrgTree());
    RebuildTree();
}

void CPanelModel::RebuildTree() {
    // The page gets the new pair through the notification; the old pair goes
    // once the page has let it go.
    NWUTILITY::CTreeModel* oldTree = m_tree;
    NWUTILITY::CSortTreeModel* oldProxy = m_proxy;
    m_tree = new NWUTILITY::CTreeModel(this);
    m_proxy = new NWUTILITY::CSortTreeModel(this);
    m_bimProjCount = 0;
    m_sceneProjCount = 0;
    CProjectMgr* projects = PanelProjects();
    if (projects) {
        QStandardItem* root = m_tree->invisibleRootItem();
        if (m_orgMode) {
            if (!IsEmptyOrgNode(projects->GetOrgTree())) AddOrgNode(root, projects->GetOrgTree());
        } else {
            // The server pass comes first, since the local pass looks for a server project's item
            // to update instead of adding a second one.
            AddServerProjects(root, {});
            AddLocalProjects(root, {});
        }
    }
    // Given the filled tree: a proxy that hears of every row as it comes re-sorts its mapping each time.
    m_proxy->setSourceModel(m_tree);
    m_proxy->setSearchKey(ITEM_TEXT1);
    m_proxy->sortTree();
    // The page is told only after the tree is filled and sorted, and the counts follow, as the
    // passes changed them without a signal.
    emit onTreeModelChanged();
    emit onBimProjCountChanged();
    emit onSceneProjCountChanged();
    if (oldProxy) oldProxy->deleteLater();
    if (oldTree) oldTree->deleteLater();
}

void CPanelModel::AddOrgNode(QStandardItem* parent, const HalvoSDK::TOrgNode& node) {
    QStandardItem* item = NewItem(MakeOrgNodeItem(node));
    // The item joins the tree before its projects come: AddLocalProjects searches from the tree's
    // root and would not find server items in a detached branch.
    parent->appendRow(item);
    for (const HalvoSDK::TOrgNode& child : node.children) AddOrgNode(item, child);
    if (node.isProject) {
        AddServerProjects(item, node);
        AddLocalProjects(item, node);
    }
}

void CPanelModel::AddServerProjects(QStandardItem* parent, const HalvoSDK::TOrgNode& node) {
    for (const TServerProj& project : PanelProjects()->GetServerProjects()) {
        if (!IsEmptyOrgNode(node)) {
            // A project without a department, or with another one, is neither shown nor counted
            // under this node.
            const auto dept = project.attributes.find(L"deptId");
            if (dept == project.attributes.end() || dept->second != node.id) continue;
        }
        // Counting comes before the filter: with "BIM" chosen, one project of type 1 and one of
        // type 0 give counts of 1 and 1 but a single row.
        if (project.type == 1) ++m_bimProjCount;
        if (project.type == 0) ++m_sceneProjCount;
        const QString type = project.type == 1 ? QStringLiteral("BIM") : QStringLiteral("CIM");
        if (!m_filterType.isEmpty() && m_filterType != type) continue;
        parent->appendRow(NewItem(MakeServerProjItem(project)));
    }
}

void CPanelModel::AddLocalProjects(QStandardItem* parent, const HalvoSDK::TOrgNode& node) {
    CProjectMgr* projects = PanelProjects();
    for (const QString& guid : PanelLocalGuids()) {
        ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
        if (!project) continue;
        if (!IsEmptyOrgNode(node) && DeptOf(projects, project) != QString::fromStdWString(node.id)) continue;
        // A project the server pass has shown keeps its row and is not counted again. It takes the
        // local name, and its state icon changes only when a state is known.
        if (QStandardItem* item = FindUnder(m_tree->invisibleRootItem(), guid)) {
            QVariantMap values = item->data(kTitleRole).toMap();
            values.insert(ITEM_TEXT1, QString::fromStdWString(project->GetName()));
            if (m_knownStates.contains(guid)) values.insert(ITEM_IMAGE2, KnownStateIcon(guid));
            item->setData(values, kTitleRole);
            continue;
        }
        // A server project hidden by the filter was counted by the server pass.
        const QString type = QString::fromStdWString(project->GetType());
        if (projects->FindServerProject(guid).guid.empty()) Count(type, 1, false);
        if (!m_filterType.isEmpty() && m_filterType != type) continue;
        parent->appendRow(NewItem(LocalProjectItem(project, guid, KnownStateIcon(guid))));
    }
}

// The step is 1 for a row added and -1 for one removed; other types change nothing. The local pass
// gives notify as false, because RebuildTree signals both counts at its end.
void CPanelModel::Count(const QString& type, int step, bool notify) {
    if (type == QLatin1String("BIM")) {
        m_bimProjCount += step;
        if (notify) emit onBimProjCountChanged();
    } else if (type == QLatin1String("CIM")) {
        m_sceneProjCount += step;
        if (notify) emit onSceneProjCountChanged();
    }
}

// Appends without looking for an existing row, so the caller should make sure with Contains that
// the guid is not shown yet.
void CPanelModel::AddProject(const QString& guid) {
    if (m_orgMode) {
        AddProjectToDept(guid);
        return;
    }
    CProjectMgr* projects = PanelProjects();
    ZKSmartDB::IZKDBProj* project = projects ? projects->GetProj(guid) : nullptr;
    if (!project || !m_tree) return;
    const QString type = QString::fromStdWString(project->GetType());
    if (!m_filterType.isEmpty() && m_filterType != type) return;
    m_tree->invisibleRootItem()->appendRow(NewItem(LocalProjectItem(project, guid, KnownStateIcon(guid))));
    Count(type, 1, true);
    m_proxy->sortTree();
}

void CPanelModel::AddProjectToDept(const QString& guid) {
    CProjectMgr* projects = PanelProjects();
    ZKSmartDB::IZKDBProj* project = projects ? projects->GetProj(guid) : nullptr;
    if (!project || !m_tree) return;
    // The department is found like a project, by its identifier under "text2"; when it has no
    // item, the project is neither shown nor counted.
    QStandardItem* dept = FindItem(DeptOf(projects, project));
    if (!dept) return;
    dept->appendRow(NewItem(LocalProjectItem(project, guid, KnownStateIcon(guid))));
    Count(QString::fromStdWString(project->GetType()), 1, true);
    m_proxy->sortTree();
}

void CPanelModel::AddUpgradeProject(const QString& guid, const QString& name) {
    if (m_orgMode) {
        AddProjectToDept(guid);
        return;
    }
    // The name comes from the caller and the type is taken as CIM, without opening the project, so
    // any other filter hides it.
    if (!m_tree || (!m_filterType.isEmpty() && m_filterType != QLatin1String("CIM"))) return;
    m_tree->invisibleRootItem()->appendRow(NewItem({{ITEM_TEXT1, name},
                                                    {ITEM_TEXT2, guid},
                                                    {ITEM_IMAGE1, kSceneIcon},
                                                    {ITEM_IMAGE2, kUnmatchedIcon},
                                                    {ITEM_IS_DEMO, false},
                                                    {ITEM_NEED_UPGRADE, true}}));
    Count(QStringLiteral("CIM"), 1, true);
    m_proxy->sortTree();
}

QStandardItem* CPanelModel::FindItem(const QString& guid) const {
    return m_tree ? FindUnder(m_tree->invisibleRootItem(), guid) : nullptr;
}

// An item without "text2" reads as empty text, which an empty guid would match.
bool CPanelModel::Contains(const QString& guid) const { return !guid.isEmpty() && FindItem(guid); }

void CPanelModel::UpdateProject(const QString& guid) {
    QStandardItem* item = FindItem(guid);
    CProjectMgr* projects = PanelProjects();
    if (!item || !projects) return;
    QVariantMap values = item->data(kTitleRole).toMap();
    if (ZKSmartDB::IZKDBProj* project = projects->GetProj(guid))
        values.insert(ITEM_TEXT1, QString::fromStdWString(project->GetName()));
    else if (projects->NeedUpgrade(guid))
        values.insert(ITEM_NEED_UPGRADE, true);
    item->setData(values, kTitleRole);
}

void CPanelModel::RemoveProject(const QString& guid) {
    QStandardItem* item = FindItem(guid);
    if (!item) return;
    // A top-level item reports no parent, so the invisible root takes that place. removeRow
    // deletes the item, which must not be used after it.
    QStandardItem* parent = item->parent() ? item->parent() : m_tree->invisibleRootItem();
    parent->removeRow(item->row());
    CProjectMgr* projects = PanelProjects();
    // The type for the count is read from the project itself, so the project must still be there
    // when this runs; otherwise the count stays.
    if (ZKSmartDB::IZKDBProj* project = projects ? projects->GetProj(guid) : nullptr)
        Count(QString::fromStdWString(project->GetType()), -1, true);
}

void CPanelModel::SetItemValue(const QString& guid, const QString& key, const QVariant& value) {
    QStandardItem* item = FindItem(guid);
    if (!item) return;
    QVariantMap values = item->data(kTitleRole).toMap();
    values.insert(key, value);
    item->setData(values, kTitleRole);
}

void CPanelModel::RenameProject(const QString& guid, const QString& name) { SetItemValue(guid, ITEM_TEXT1, name); }

void CPanelModel::ClearStateImage(const QString& guid) {
    // Forgetting the state keeps a later rebuild from bringing its icon back.
    m_knownStates.remove(guid);
    SetItemValue(guid, ITEM_IMAGE2, QString());
}

QString CPanelModel::KnownStateIcon(const QString& guid) const {
    const auto known = m_knownStates.constFind(guid);
    return known == m_knownStates.constEnd() ? kUnmatchedIcon : CProjectMgr::StatusIcon(*known);
}

void CPanelModel::SetStateImage(const QString& guid, int state) {
    // Stored even when the project has no row, so one that appears later through a filter change
    // starts with this icon.
    m_knownStates.insert(guid, state);
    SetItemValue(guid, ITEM_IMAGE2, CProjectMgr::StatusIcon(state));
}

// The item belongs to the current tree, so the pointer must not be kept past the next RebuildTree.
QStandardItem* CPanelModel::GetRootItem() const { return m_tree ? m_tree->invisibleRootItem() : nullptr; }

}  // namespace HalvoEditor
