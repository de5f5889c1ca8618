/*
 * Connects QML to the component visibility of the current project and keeps a tree model of its
 * component types. The visibility manager is looked up anew on each call, so a call acts on the
 * project that is current at that moment and does nothing without one. The type rows are rebuilt
 * when a project becomes ready, which also sets each row to visible.
 */
#include "plugins/editor/core/CVisibleControll.h"

#include <QQmlContext>
#include <QQueue>
#include <QStandardItem>

#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/api/ICompVisibleMgr.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::ICompVisibleMgr;

const QString kVisible = QStringLiteral("visible");

// The visibility manager of the current project; null without one.
ICompVisibleMgr* Visibility() {
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return project ? project->GetCompVisibleMgr() : nullptr;
}

// Every item below the invisible root, breadth first.
template <class Visit>
void WalkItems(QStandardItemModel& model, Visit visit) {
    QQueue<QStandardItem*> queue;
    // The root is only the starting point and is not passed to visit; a parent is visited before
    // its children.
    queue.enqueue(model.invisibleRootItem());
    while (!queue.isEmpty()) {
        QStandardItem* item = queue.dequeue();
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem* child = item->child(row);
            visit(*child);
            queue.enqueue(child);
        }
    }
}

}  // namespace

CVisibleControll::CVisibleControll() : m_typeModel(std::make_unique<NWUTILITY::CTreeModel>()) {}

CVisibleControll::~CVisibleControll() = default;

void CVisibleControll::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("visibleControll"), this);
    // The context gets a plain pointer; m_typeModel stays the owner.
    context->setContextProperty(QStringLiteral("typeModel"), QVariant::fromValue<QObject*>(m_typeModel.get()));
}

void CVisibleControll::OnProjectReady() {
    ICompVisibleMgr* visibility = Visibility();
    if (!visibility) return;
    // Must run before the map is read below, as the rows are made from the types it holds at that
    // point.
    visibility->InitVisibility();
    m_typeModel->clear();
    const QStringList types = visibility->GetVisibilityMap().keys();
    for (const QString& type : types) {
        auto* item = new QStandardItem;
        item->setData(QVariantMap{{QStringLiteral("name"), type}}, kItemRecordRole);
        // The model takes ownership of the item. Its record holds only the name so far;
        // SetAllItemsVisible below adds the "visible" entry.
        m_typeModel->appendRow(item);
    }
    m_typeModel->expandAll();
    SetAllItemsVisible(true);
    emit resetVisible();
}

void CVisibleControll::SetAllItemsVisible(bool visible) {
    WalkItems(*m_typeModel, [visible](QStandardItem& item) {
        // toMap() returns a copy, so the changed record has to be written back; its other entries,
        // such as the name, are kept.
        QVariantMap record = item.data(kItemRecordRole).toMap();
        record.insert(kVisible, visible);
        item.setData(record, kItemRecordRole);
    });
}

void CVisibleControll::updateAllVisible(bool isVisible) {
    ICompVisibleMgr* visibility = Visibility();
    if (!visibility) return;
    visibility->SetAllVisible(isVisible);
    SetAllItemsVisible(isVisible);
}

void CVisibleControll::updateAllBimProjVisible(bool isVisible) {
    if (ICompVisibleMgr* visibility = Visibility()) visibility->ApplyVisibility(isVisible);
}

void CVisibleControll::updateVisible(const QString& compType, bool isVisible) {
    ICompVisibleMgr* visibility = Visibility();
    if (!visibility) return;
    visibility->SetCompVisible(compType, isVisible);
    // The count is reported only while some type is hidden. With wall and roof true and door
    // false, the signal carries 2.
    if (visibility->IsAllVisible()) return;
    const QMap<QString, bool> types = visibility->GetVisibilityMap();
    emit partVisibleCountChanged(int(std::count(types.begin(), types.end(), true)));
}

void CVisibleControll::updateCompVisible(const QString& compID) {
    // This can only show a component; the flag passed on is fixed to true.
    if (ICompVisibleMgr* visibility = Visibility()) visibility->SetCompsVisible({compID}, true);
}

}  // namespace Terrix
