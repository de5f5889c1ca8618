/*
 * Connects the shared floor matching to the home page's floor data for one project at a time.
 * refillFloorInfo sets the project, FloorSource wraps the manager and that project's GUID in a
 * HomeFloorSource, and the source adds the GUID to every request it forwards. OnFloorsSaved then
 * writes the project store.
 */
#include "plugins/home/CFloorMatchedCtrl.h"

#include <QQmlContext>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CHomeApp.h"

namespace HalvoEditor {

namespace {

using BIZSHARED::FLOORINFO::TCustomFloorName;

// One BIM project's floors as the home floor-information manager keeps them.
class HomeFloorSource : public BIZSHARED::FLOORINFO::IFloorMatchSource {
public:
    HomeFloorSource(CFloorInfoMgr& floors, const QString& bimProj) : m_floors(floors), m_bimProj(bimProj) {}
    QList<TCustomFloorName> GetMatchedFloorInfo() override { return m_floors.GetMatchedFloorInfo(m_bimProj); }
    QList<TCustomFloorName> GetAllFloorInfo() override { return m_floors.GetAllFloorInfo(m_bimProj); }
    QList<TCustomFloorName> GetDefaultFloorInfo() override { return m_floors.GetDefaultFloorInfo(m_bimProj); }
    QMap<QString, QStringList> GetAllFloorOrderInfo() override { return m_floors.GetAllFloorOrderInfo(m_bimProj); }
    void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) override {
        m_floors.SetMatchedFloorInfo(m_bimProj, floors);
    }

private:
    // Borrowed, so the manager must outlive the source. The GUID below is a copy: a later
    // refillFloorInfo does not redirect a source already made.
    CFloorInfoMgr& m_floors;
    QString m_bimProj;
};

}  // namespace

void CFloorMatchedCtrl::RegisterContext(QQmlContext* context) {
    context->setContextProperty("floorModel", GetFloorModel());
    context->setContextProperty("floorMatchedCtrl", this);
}

void CFloorMatchedCtrl::refillFloorInfo(QString bimProj) {
    // Set before refill, because FloorSource hands over whatever project is stored when it is
    // called.
    m_bimProj = bimProj;
    refill();
}

std::unique_ptr<BIZSHARED::FLOORINFO::IFloorMatchSource> CFloorMatchedCtrl::FloorSource() const {
    CFloorInfoMgr* floors = CHomeApp::GetInstance().GetMgr<CFloorInfoMgr>();
    // Null when the registry has no floor-information manager.
    return floors ? std::make_unique<HomeFloorSource>(*floors, m_bimProj) : nullptr;
}

void CFloorMatchedCtrl::OnFloorsSaved() {
    if (ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr()) projects->SaveChange();
}

}  // namespace HalvoEditor
