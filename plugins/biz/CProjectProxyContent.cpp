// The proxy's operations on a project's content: the project tree with its
// check states, component colours, tile providers and cluster models.
#include <QStandardItemModel>
#include <QVariantMap>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "framework/kernel/ApplicationDir.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/CProjectProxyMgr.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IBizUtil.h"

namespace BIZHUB {

namespace {

// All fields of an item sit in one map under this role, so changing one means reading the map,
// altering it and writing it back whole.
constexpr int kTreeRole = Qt::UserRole + 1;

void AppendTreeItem(QStandardItem* parent, const SBizXmlNode& element) {
    auto* item = new QStandardItem;
    QVariantMap map;
    map["name"] = element.attributes.value("Name");
    map["id"] = element.attributes.value("SysName");
    map["image"] = "file:///" + QORA::ApplicationDir() + "/ProjImages/" + element.attributes.value("Image");
    // Kept as a Qt::CheckState number: 0 is unchecked, 1 partly checked, 2 checked. A missing
    // attribute reads as 0.
    map["checkStat"] = element.attributes.value("visible").toInt();
    item->setData(map, kTreeRole);
    // The parent takes ownership of the item here; its children are then added below it by the
    // recursion.
    parent->appendRow(item);
    for (const QSharedPointer<SBizXmlNode>& child : element.children) AppendTreeItem(item, *child);
}

int CheckStateOf(const QAbstractItemModel* model, const QModelIndex& index) {
    return model->data(index, kTreeRole).toMap().value("checkStat").toInt();
}

void WriteCheckState(QAbstractItemModel* model, const QModelIndex& index, int state) {
    QVariantMap map = model->data(index, kTreeRole).toMap();
    map["checkStat"] = state;
    model->setData(index, map, kTreeRole);
}

// The state on every index below, each leaf appended in depth-first row order.
void CheckDownward(QStandardItemModel* model, const QModelIndex& index, int state,
                   std::list<QStandardItem*>& leaves) {
    const int rows = model->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, index);
        // Writing only real changes spares the model needless change signals. The descent goes on
        // either way, since a child already in this state may have others below it that are not.
        if (CheckStateOf(model, child) != state) WriteCheckState(model, child, state);
        if (model->rowCount(child) > 0)
            CheckDownward(model, child, state, leaves);
        else
            leaves.push_back(model->itemFromIndex(child));
    }
}

// A single child's state is mirrored; otherwise checked when all children are, partly when some are.
void CheckUpward(QAbstractItemModel* model, QModelIndex index) {
    // Climbs until the invalid index above the top-level items. Each level must be written before
    // the next is counted, because the parent's state is worked out from it.
    for (; index.isValid(); index = index.parent()) {
        const int rows = model->rowCount(index);
        int full = 0;
        for (int row = 0; row < rows; ++row)
            if (CheckStateOf(model, model->index(row, 0, index)) == Qt::Checked) ++full;
        // Only fully checked children are counted: 3 of 3 gives checked, 2 of 3 partly checked, 0
        // of 3 unchecked.
        int state = full == rows ? Qt::Checked : full > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
        // An only child that is partly checked would count as 0 of 1 and make its parent
        // unchecked; copying its state keeps the parent partly checked.
        if (rows == 1) state = CheckStateOf(model, model->index(0, 0, index));
        WriteCheckState(model, index, state);
    }
}

}  // namespace

// Appends to the list without clearing it, and adds nothing when there is no current project or
// project manager.
void CProjectProxyMgr::GetClusterInfos(QList<SClusterInfo>& out) {
    const ProjectModel model = GetCurProject();
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    if (!model || !projects) return;
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    projects->GetModAry(model->GetProject(), mods, L"CLUSTER");
    for (ZKSmartDB::CZKDBMod* mod : mods) {
        auto* cluster = dynamic_cast<ZKSmartDB::CZKDBModCluster*>(mod);
        if (!cluster) continue;
        out.append({QString::fromStdWString(cluster->GetGuid().GetText()),
                    QString::fromStdWString(cluster->GetValue(L"Param_Name")),
                    QString::fromStdWString(cluster->GetLocalPreviewImagePath())});
    }
}

// The root element itself gets no item: its children become the top-level rows. They are added
// after rows already in the model, so a caller wanting a fresh tree has to clear it first.
void CProjectProxyMgr::LoadProjectTree(QStandardItemModel* model, const QString& xmlPath) {
    IBizMgr* biz = FindMgr<IBizMgr>(kBizMgrName);
    if (!model || !biz || !biz->GetBizUtil()) return;
    const QSharedPointer<SBizXmlNode> root = biz->GetBizUtil()->ReadXmlFile(xmlPath);
    if (!root) return;
    for (const QSharedPointer<SBizXmlNode>& child : root->children)
        AppendTreeItem(model->invisibleRootItem(), *child);
}

// Sets the item, then everything below it, then recomputes the ancestors, which must come last
// because they are derived from their children. The affected leaves are added to the list, the
// item itself if it has no children. Checking B in a group A with an unchecked C adds B to the
// leaves and leaves A partly checked, at 1 of 2.
void CProjectProxyMgr::SetItemCheckState(QStandardItemModel* model, const QModelIndex& index, int state,
                                         std::list<QStandardItem*>& leaves) {
    if (!model || !index.isValid()) return;
    WriteCheckState(model, index, state);
    if (model->rowCount(index) > 0)
        CheckDownward(model, index, state, leaves);
    else
        leaves.push_back(model->itemFromIndex(index));
    CheckUpward(model, index.parent());
}

// Colours the listed components among all descendants of the project; an invalid colour removes
// the colouring instead.
bool CProjectProxyMgr::CoverCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps) return false;
    QList<QORA::UNIGINE::IComp*> found;
    comps->GetDescendantComps(projGuid, found, QString());
    for (QORA::UNIGINE::IComp* comp : found) {
        if (!guids.contains(comp->GetGuid())) continue;
        if (color.isValid())
            comp->SetColor(color);
        else
            comp->ClearColor();
    }
    // Tells whether the project has components at all, not whether one of the given guids matched.
    return !found.isEmpty();
}

bool CProjectProxyMgr::CoverBimCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps) return false;
    QList<QORA::UNIGINE::IComp*> found;
    // Looks at the direct children only, where CoverCompColor takes all descendants.
    comps->GetChildComps(projGuid, found);
    for (QORA::UNIGINE::IComp* comp : found) {
        if (!guids.contains(comp->GetGuid())) continue;
        if (color.isValid()) {
            comp->SetColor(color);
        } else {
            // The fully transparent colour is set before the clearing, in the same order as in
            // ResetBim and LeaveSubLook.
            comp->SetColor(QColor(0, 0, 0, 0));
            comp->ClearColor();
        }
    }
    return !found.isEmpty();
}

void CProjectProxyMgr::SetTilesVisible(bool visible) {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const ProjectModel model = GetCurProject();
    // Tiles are switched only while the current project is of the main type; in a sub-project the
    // call does nothing.
    if (!projects || !comps || !model || model->GetType() != QLatin1String(kMainProjectType)) return;
    QList<QORA::UNIGINE::IComp*> tiles;
    comps->GetDescendantComps(model->GetGuid(), tiles, QStringLiteral("Type_Tile"));
    for (QORA::UNIGINE::IComp* tile : tiles)
        for (const QString& text : tile->GetAssGuids()) {
            // A tile component refers to its providers by guid text, which is converted to look up
            // the database object. The cast gives null for a guid that is not found or names
            // another kind of object, and it is skipped.
            ZKSmartFormat::SZKFTGuid guid;
            guid.SetText(text.toStdWString());
            if (auto* provider = dynamic_cast<ZKSmartDB::CZKDBModTileProvider*>(projects->GetMod(guid)))
                provider->SetVisible(visible);
        }
}

}  // namespace BIZHUB
