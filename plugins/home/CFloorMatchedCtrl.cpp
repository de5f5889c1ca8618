#include "plugins/home/CFloorMatchedCtrl.h"

#include <QJsonObject>
#include <QQmlContext>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFloorTempModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

CFloorInfoMgr* MatchingFloorInfo() { return CHomeApp::GetInstance().GetMgr<CFloorInfoMgr>(); }

}  // namespace

CFloorMatchedCtrl::CFloorMatchedCtrl() : m_floorModel(new CFloorTempModel) {}

CFloorMatchedCtrl::~CFloorMatchedCtrl() { delete m_floorModel; }

void CFloorMatchedCtrl::RegisterContext(QQmlContext* context) {
    context->setContextProperty("floorModel", m_floorModel);
    context->setContextProperty("floorMatchedCtrl", this);
}

QJsonArray CFloorMatchedCtrl::allMatchedProj() const {
    QJsonArray models;
    for (const QList<TProjFloorItem>& floors : m_projFloors) models.append(QJsonObject{{"projName", floors.first().projName}});
    return models;
}

QJsonArray CFloorMatchedCtrl::seletedProjFloor() const {
    QJsonArray floors;
    if (m_selectedProjIndex < 0 || m_selectedProjIndex >= m_projFloors.size()) return floors;
    for (const TProjFloorItem& floor : m_projFloors[m_selectedProjIndex])
        floors.append(QJsonObject{{"floorName", floor.floorName},
                                  {"projGuid", floor.projGuid},
                                  {"projName", floor.projName},
                                  {"isMatched", floor.isMatched}});
    return floors;
}

void CFloorMatchedCtrl::refillFloorInfo(QString bimProj) {
    m_bimProj = bimProj;
    CFloorInfoMgr* floorInfo = MatchingFloorInfo();
    if (!floorInfo) return;
    QList<TCustomFloorName> list = floorInfo->GetMatchedFloorInfo(m_bimProj);
    if (list.isEmpty()) list = floorInfo->GetAllFloorInfo(m_bimProj);
    fillFloorInfo(list);
}

void CFloorMatchedCtrl::resetFloorInfo() {
    if (CFloorInfoMgr* floorInfo = MatchingFloorInfo()) fillFloorInfo(floorInfo->GetDefaultFloorInfo(m_bimProj));
}

void CFloorMatchedCtrl::fillFloorInfo(const QList<TCustomFloorName>& list) {
    CFloorInfoMgr* floorInfo = MatchingFloorInfo();
    ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    if (!floorInfo || !projects) return;
    // A model whose project does not open keeps an empty name; the others still get theirs.
    QMap<QString, QString> names;
    const QMap<QString, QStringList> order = floorInfo->GetAllFloorOrderInfo(m_bimProj);
    for (auto model = order.cbegin(); model != order.cend(); ++model)
        if (ZKSmartDB::IZKDBProj* proj = projects->OpenProj(GuidOf(model.key()), std::wstring()))
            names.insert(model.key(), QString::fromStdWString(proj->GetName()));
    FloorsByModel matchedByModel;
    buildFloorRows(names, list, matchedByModel);
    buildProjFloors(names, matchedByModel);
}

void CFloorMatchedCtrl::buildFloorRows(const QMap<QString, QString>& names, const QList<TCustomFloorName>& list,
                                       FloorsByModel& matchedByModel) {
    QList<TFloorRow> rows;
    for (const TCustomFloorName& custom : list) {
        TFloorRow row{custom.floorName, {}};
        for (auto model = custom.mapping.cbegin(); model != custom.mapping.cend(); ++model)
            for (const QString& floor : model.value()) {
                row.matchedFloors[model.key()].append(TProjFloor{model.key(), names.value(model.key()), floor});
                matchedByModel[model.key()].append(floor);
            }
        rows.append(row);
    }
    m_floorModel->setFloorRows(rows);
}

void CFloorMatchedCtrl::buildProjFloors(const QMap<QString, QString>& names, const FloorsByModel& matchedByModel) {
    CFloorInfoMgr* floorInfo = MatchingFloorInfo();
    if (!floorInfo) return;
    const QMap<QString, QStringList> order = floorInfo->GetAllFloorOrderInfo(m_bimProj);
    m_projFloors.clear();
    for (auto model = order.cbegin(); model != order.cend(); ++model) {
        QList<TProjFloorItem> floors;
        for (const QString& floor : model.value())
            floors.append(TProjFloorItem{model.key(), names.value(model.key()), floor,
                                         matchedByModel.value(model.key()).contains(floor)});
        if (!floors.isEmpty()) m_projFloors.append(floors);
    }
    emit allMatchedProjChanged();
    emit seletedProjFloorChanged();
}

void CFloorMatchedCtrl::markProjFloors(const FloorsByModel& floorsByModel, bool matched) {
    for (QList<TProjFloorItem>& floors : m_projFloors) {
        const auto model = floorsByModel.constFind(floors.first().projGuid);
        if (model == floorsByModel.cend()) continue;
        for (TProjFloorItem& floor : floors)
            if (model.value().contains(floor.floorName)) floor.isMatched = matched;
    }
    emit seletedProjFloorChanged();
}

bool CFloorMatchedCtrl::addModel(QString floorName) { return m_floorModel->addModel(floorName); }

bool CFloorMatchedCtrl::changeFloorName(QString newName) { return m_floorModel->changeFloorName(newName); }

void CFloorMatchedCtrl::moveUpCurrentModel() { m_floorModel->moveUpCurrentModel(); }

void CFloorMatchedCtrl::movedownCurrentModel() { m_floorModel->movedownCurrentModel(); }

bool CFloorMatchedCtrl::removeSelectedModel() {
    const QList<TFloorRow> rows = m_floorModel->getSelectedFloorRows();
    if (rows.isEmpty()) return false;
    FloorsByModel freed;
    for (const TFloorRow& row : rows)
        for (auto model = row.matchedFloors.cbegin(); model != row.matchedFloors.cend(); ++model)
            for (const TProjFloor& floor : model.value()) freed[model.key()].append(floor.floorName);
    markProjFloors(freed, false);
    m_floorModel->removeSelectedModel();
    return true;
}

void CFloorMatchedCtrl::setSelectedProjIndex(int index) {
    if (index == m_selectedProjIndex) return;
    m_selectedProjIndex = index;
    emit seletedProjFloorChanged();
}

bool CFloorMatchedCtrl::addMatchedFloor(QString vxmProj, QString projName, QString floorName) {
    if (!m_floorModel->addCurMatchedFloor(vxmProj, projName, floorName)) return false;
    markProjFloors({{vxmProj, {floorName}}}, true);
    return true;
}

void CFloorMatchedCtrl::removeFloorMatchedInfo(QString vxmProj, QString floorName) {
    m_floorModel->removeMatchedFloor(vxmProj, floorName);
    markProjFloors({{vxmProj, {floorName}}}, false);
}

void CFloorMatchedCtrl::removeCurMatchedFloor(QString vxmProj, QString floorName) {
    m_floorModel->removeCurMatchedFloor(vxmProj, floorName);
    markProjFloors({{vxmProj, {floorName}}}, false);
}

void CFloorMatchedCtrl::saveMatchedFloorInfo(bool bClearEmptyFloor) {
    CFloorInfoMgr* floorInfo = MatchingFloorInfo();
    if (!floorInfo) return;
    QList<TCustomFloorName> list;
    for (const TFloorRow& row : m_floorModel->getAllFloorRows()) {
        if (bClearEmptyFloor && row.matchedFloors.isEmpty()) continue;
        TCustomFloorName custom{row.floorName, {}};
        for (auto model = row.matchedFloors.cbegin(); model != row.matchedFloors.cend(); ++model)
            for (const TProjFloor& floor : model.value()) custom.mapping[model.key()].append(floor.floorName);
        list.append(custom);
    }
    floorInfo->SetMatchedFloorInfo(m_bimProj, list);
    if (ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr()) projects->SaveChange();
}

}  // namespace HalvoEditor
