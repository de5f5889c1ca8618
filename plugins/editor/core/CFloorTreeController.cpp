/*
 * Fills the floor tree shown in QML from the floor information manager and isolates the components
 * of a chosen sub-category. The controller registers as an observer while a project is open; a
 * notification leads to refresh(), which empties the model, fetches new items, merges neighbours
 * of one name and appends the result. A choice goes the other way: the row's chain of names
 * becomes component GUIDs, and the components of the bound projects are sorted into chosen and
 * faded ones before the camera moves.
 */
#include "plugins/editor/core/CFloorTreeController.h"

#include <QColor>
#include <QKeyEvent>
#include <QQmlContext>
#include <QStandardItem>
#include <QWidget>

#include <vector>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/IConvertBusy.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace Terrix {

namespace {

constexpr int kFloorDataRole = Qt::UserRole + 1;

QString NameOf(const QStandardItem* item) {
    return item ? item->data(kFloorDataRole).toMap().value(QStringLiteral("name")).toString() : QString();
}

// The sub-category's components; empty for an item above the fourth level.
QStringList SubCategoryComps(const QStandardItemModel& model, const QModelIndex& index) {
    QStringList guids;
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    QStandardItem* item = model.itemFromIndex(index);
    if (!floors || !item) return guids;
    QStringList names;
    // Collects four names from the row upwards, its own first and the floor last; past the top the
    // pointer stays null and the names are empty. A second-level row gives {own, floor, "", ""}
    // and is refused by the check below.
    for (QStandardItem* at = item; names.size() < 4; at = at ? at->parent() : nullptr) names << NameOf(at);
    for (const QString& name : names)
        if (name.isEmpty()) return guids;
    floors->GetCategoryComps({names[0], names[1], names[2], names[3]}, guids);
    return guids;
}

// An empty box (a row above the sub-categories) leaves the camera where it is.
void FlyToBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) {
    if (box.IsEmpty()) return;
    auto* engines = FindMgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
    QORA::UNIGINE::IUnigineWidget* host = engines ? engines->GetUnigineWidget() : nullptr;
    ZKSmartUnigine::IZKUNContext* context = engines ? engines->GetEngineContext() : nullptr;
    if (!host || !host->GetWidget() || !context || !context->GetEngineMgr()) return;
    // The point is relative to the widget: subtracting left and top removes its place in the
    // parent. QRect's right() is left + width - 1, so a width of 801 gives 800 / 2 = 400.
    const QRect area = host->GetWidget()->geometry();
    context->GetEngineMgr()->FlyToBox(box, (area.right() - area.left()) / 2, (area.bottom() - area.top()) / 2, 2.0f);
}

}  // namespace

// Only neighbours are compared: the names A, A, B, A give A, B, A. The absorbed items are gone
// afterwards, so the caller must go on with the returned list, whose items it owns until a model
// takes them.
QList<QStandardItem*> MergeFloorItems(const QList<QStandardItem*>& items) {
    QList<QStandardItem*> merged;
    for (int i = 0; i < items.size();) {
        QStandardItem* first = items.at(i);
        const QString name = NameOf(first);
        int j = i + 1;
        for (; j < items.size() && NameOf(items.at(j)) == name; ++j) {
            // The children are detached first, since deleting an item also deletes the children it
            // still holds.
            for (QStandardItem* child : items.at(j)->takeColumn(0)) first->appendRow(child);
            delete items.at(j);
        }
        merged.append(first);
        i = j;
    }
    return merged;
}

CFloorTreeModel::CFloorTreeModel() {
    if (QWidget* window = BIZHUB::FindMainWindow()) window->installEventFilter(this);
}

bool CFloorTreeModel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        emit clearSelected();
    return NWUTILITY::CTreeModel::eventFilter(watched, event);
}

void CFloorTreeModel::floorXiaoLeiSelect(QModelIndex xiaoLeiIndex) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!xiaoLeiIndex.isValid() || !comps) return;
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    if (!proxy) return;
    proxy->SetFocusActive(true);
    if (!proxy->GetCurProject()) return;
    ZKSmartUnigine::IZKUNContext* draw = FindDrawContext();
    if (draw && draw->GetSceneManager()) draw->GetSceneManager()->SetPatchTransparent(true);
    // Empty for a row above the sub-categories: then nothing is chosen, the components all fade
    // and the camera stays.
    const QStringList wanted = SubCategoryComps(*this, xiaoLeiIndex);
    QList<QORA::UNIGINE::IComp*> children;
    for (const QString& project : proxy->GetCurBoundProjects()) comps->GetChildComps(project, children);
    QStringList others;
    // Both lists grow in step, entry i of one belonging to entry i of the other; a component drawn
    // by two models adds two pairs.
    std::vector<ZKSmartFormat::SZKFTGuid> patched;
    std::vector<bool> flags;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    for (QORA::UNIGINE::IComp* comp : children) {
        const bool chosen = wanted.contains(comp->GetGuid());
        comp->SetSelected(chosen);
        // The patch flag of the objects that draw the component.
        for (const QString& model : comp->GetAssGuids()) {
            patched.push_back(QORA::UNIGINE::GuidOf(model));
            flags.push_back(chosen);
        }
        if (chosen) {
            // An earlier choice may have left the component in translucent white, so its colour is
            // taken off.
            comp->SetColor(QColor(0, 0, 0, 0));
            comp->ClearColor();
            ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox own;
            if (comp->GetBorderBox(own)) box.AddBox(own);
        } else {
            others << comp->GetGuid();
        }
    }
    if (draw && draw->GetSceneManager()) draw->GetSceneManager()->SetPatchFlag(patched, flags);
    comps->SetCompsColor(QColor(255, 255, 255, 45), others);
    FlyToBox(box);
    proxy->SetMode(1);
}

CFloorTreeController::CFloorTreeController() : m_model(std::make_unique<CFloorTreeModel>()) {}

CFloorTreeController::~CFloorTreeController() {
    if (!m_observing) return;
    if (BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr()) floors->RemoveObserver(this);
}

void CFloorTreeController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("subFloorModel"), QVariant::fromValue(m_model.get()));
}

// May run more than once: m_observing keeps the registration single, and when the manager is
// missing it stays false so that a later call tries again.
void CFloorTreeController::OnProjectReady() {
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    if (!floors || m_observing) return;
    floors->AddObserver(this, 6);
    m_observing = true;
}

void CFloorTreeController::OnProjectClosed() {
    if (BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr()) floors->RemoveObserver(this);
    m_observing = false;
    emit m_model->resetEnd();
    m_model->clear();
}

void CFloorTreeController::OnFloorInfoLoaded(const QString&) {
    refresh();
}

void CFloorTreeController::OnFloorInfoUpdated(const QString&) {
    refresh();
}

void CFloorTreeController::refresh() {
    if (!m_model) return;
    auto* conversions = FindMgr<IConvertBusy>(kVxmConvertMgrName);
    // Leaves before anything is cleared, so the old tree stays in place until a later refresh.
    if (conversions && conversions->IsConvertBusy()) return;
    m_model->clear();
    emit m_model->resetBegin();
    QList<QStandardItem*> items;
    // Without the manager the list stays empty and the tree with it, but resetEnd still follows
    // resetBegin.
    if (BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr()) floors->GetFloorTreeItems(items);
    for (QStandardItem* item : MergeFloorItems(items)) m_model->appendRow(item);
    emit m_model->resetEnd();
}

}  // namespace Terrix
