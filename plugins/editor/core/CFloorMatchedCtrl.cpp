/*
 * Joins the shared floor matching to the editor. FloorSource wraps the floor manager in an adapter
 * that forwards each call, so the base class works with the source interface alone, and
 * OnFloorsSaved passes a save on to the floor tree.
 */
#include "plugins/editor/core/CFloorMatchedCtrl.h"

#include <QQmlContext>

#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

using BIZSHARED::FLOORINFO::TCustomFloorName;

// The ready project's floors as the business framework's floor manager keeps them.
class BizFloorSource : public BIZSHARED::FLOORINFO::IFloorMatchSource {
public:
    // Holds a reference and owns nothing, so the manager must outlive the source.
    explicit BizFloorSource(BIZHUB::FLOORINFO::IFloorInfoMgr& floors) : m_floors(floors) {}
    QList<TCustomFloorName> GetMatchedFloorInfo() override { return m_floors.GetMatchedFloorInfo(); }
    QList<TCustomFloorName> GetAllFloorInfo() override { return m_floors.GetAllFloorInfo(); }
    QList<TCustomFloorName> GetDefaultFloorInfo() override { return m_floors.GetDefaultFloorInfo(); }
    QMap<QString, QStringList> GetAllFloorOrderInfo() override { return m_floors.GetAllFloorOrderInfo(); }
    void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) override { m_floors.SetMatchedFloorInfo(floors); }

private:
    BIZHUB::FLOORINFO::IFloorInfoMgr& m_floors;
};

}  // namespace

void CFloorMatchedCtrl::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("floorModel"), GetFloorModel());
    context->setContextProperty(QStringLiteral("floorMatchedCtrl"), this);
}

std::unique_ptr<BIZSHARED::FLOORINFO::IFloorMatchSource> CFloorMatchedCtrl::FloorSource() const {
    // Looked up anew on each call; the caller owns the returned source and gets null when there is
    // no floor manager.
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    return floors ? std::make_unique<BizFloorSource>(*floors) : nullptr;
}

void CFloorMatchedCtrl::OnFloorsSaved() {
    CViewControllerMgr* controllers = FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    // Without the controller manager or the tree there is nothing to refresh, and the save stands
    // as it is.
    if (CFloorTreeController* tree = controllers ? controllers->getController<CFloorTreeController>() : nullptr)
        tree->refresh();
}

}  // namespace Terrix
