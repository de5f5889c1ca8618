#include "plugins/editor/core/CFloorMatchedCtrl.h"

#include <QJsonObject>
#include <QQmlContext>

#include "core/db/base/IZKDBProj.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

using BIZHUB::FLOORINFO::TCustomFloorName;

CFloorMatchedCtrl::CFloorMatchedCtrl() : m_model(std::make_unique<CFloorTempModel>()) {}

CFloorMatchedCtrl::~CFloorMatchedCtrl() = default;

void CFloorMatchedCtrl::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("floorModel"), m_model.get());
    context->setContextProperty(QStringLiteral("floorMatchedCtrl"), this);
}

QJsonArray CFloorMatchedCtrl::allMatchedProj() const {
    QJsonArray projects;
    for (const QList<TProjectFloor>& floors : m_projectFloors)
        projects.append(QJsonObject{{"projName", floors.first().projName}});
    return projects;
}

QJsonArray CFloorMatchedCtrl::seletedProjFloor() const {
    QJsonArray floors;
    if (m_selectedProj < 0 || m_selectedProj >= m_projectFloors.size()) return floors;
    for (const TProjectFloor& floor : m_projectFloors.at(m_selectedProj))
        floors.append(QJsonObject{{"floorName", floor.floorName},
                                  {"projGuid", floor.projGuid},
                                  {"projName", floor.projName},
                                  {"isMatched", floor.isMatched}});
    return floors;
}

void CFloorMatchedCtrl::setSelectedProjIndex(int index) {
    if (m_selectedProj == index) return;
    m_selectedProj = index;
    emit seletedProjFloorChanged();
}

bool CFloorMatchedCtrl::addMatchedFloor(QString vxmProj, QString projName, QString floorName) {
    if (!m_model->addMatched(vxmProj, projName, floorName)) return false;
    Mark({{vxmProj, {floorName}}}, true);
    return true;
}

void CFloorMatchedCtrl::removeCurMatchedFloor(QString vxmProj, QString floorName) {
    m_model->removeFromCurrent(vxmProj, floorName);
    MarkRemoved(vxmProj, floorName);
}

void CFloorMatchedCtrl::removeFloorMatchedInfo(QString vxmProj, QString floorName) {
    m_model->removeAnywhere(vxmProj, floorName);
    MarkRemoved(vxmProj, floorName);
}

void CFloorMatchedCtrl::MarkRemoved(const QString& projGuid, const QString& floorName) {
    Mark({{projGuid, {floorName}}}, false);
}

void CFloorMatchedCtrl::Mark(const QMap<QString, QStringList>& floors, bool matched) {
    // A real floor stays matched while some custom floor of the working copy still holds it.
    QMap<QString, QStringList> held;
    if (!matched)
        for (const TTempFloor& custom : m_model->allFloors())
            for (auto project = custom.childFloors.cbegin(); project != custom.childFloors.cend(); ++project)
                for (const TMatchedFloor& floor : project.value()) held[project.key()] << floor.floorName;
    for (QList<TProjectFloor>& project : m_projectFloors) {
        const QString guid = project.first().projGuid;
        if (!floors.contains(guid)) continue;
        for (TProjectFloor& floor : project)
            if (floors.value(guid).contains(floor.floorName) && !held.value(guid).contains(floor.floorName))
                floor.isMatched = matched;
    }
    emit seletedProjFloorChanged();
}

void CFloorMatchedCtrl::refillFloorInfo() {
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    if (!floors) return;
    QList<TCustomFloorName> matched = floors->GetMatchedFloorInfo();
    if (matched.isEmpty()) matched = floors->GetAllFloorInfo();
    Load(matched);
}

void CFloorMatchedCtrl::resetFloorInfo() {
    if (BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr()) Load(floors->GetDefaultFloorInfo());
}

void CFloorMatchedCtrl::Load(const QList<TCustomFloorName>& customFloors) {
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    if (!floors || !FindDbProjMgr()) return;
    const QMap<QString, QStringList> order = floors->GetAllFloorOrderInfo();
    QMap<QString, QString> names;
    for (const QString& guid : order.keys()) {
        // A model project that does not open shows its GUID.
        ZKSmartDB::IZKDBProj* project = OpenDbProject(guid);
        names.insert(guid, project ? QString::fromStdWString(project->GetName()) : guid);
    }
    QList<TTempFloor> working;
    QMap<QString, QStringList> matched;
    for (const TCustomFloorName& custom : customFloors) {
        TTempFloor floor{custom.floorName, {}};
        for (auto project = custom.mapping.cbegin(); project != custom.mapping.cend(); ++project)
            for (const QString& real : project.value()) {
                floor.childFloors[project.key()].append({project.key(), names.value(project.key()), real});
                matched[project.key()] << real;
            }
        working.append(floor);
    }
    m_model->setFloors(working);
    m_projectFloors.clear();
    for (auto project = order.cbegin(); project != order.cend(); ++project) {
        QList<TProjectFloor> list;
        for (const QString& real : project.value())
            list.append({project.key(), names.value(project.key()), real, matched.value(project.key()).contains(real)});
        if (!list.isEmpty()) m_projectFloors.append(list);
    }
    emit allMatchedProjChanged();
    emit seletedProjFloorChanged();
}

void CFloorMatchedCtrl::saveMatchedFloorInfo(bool bClearEmptyFloor) {
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    if (!floors) return;
    QList<TCustomFloorName> stored;
    for (const TTempFloor& floor : m_model->allFloors()) {
        if (bClearEmptyFloor && floor.childFloors.isEmpty()) continue;
        TCustomFloorName custom{floor.floorName, {}};
        for (auto project = floor.childFloors.cbegin(); project != floor.childFloors.cend(); ++project)
            for (const TMatchedFloor& matched : project.value()) custom.mapping[project.key()] << matched.floorName;
        stored.append(custom);
    }
    floors->SetMatchedFloorInfo(stored);
    CViewControllerMgr* controllers = FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    if (CFloorTreeController* tree = controllers ? controllers->getController<CFloorTreeController>() : nullptr)
        tree->refresh();
}

bool CFloorMatchedCtrl::addModel(QString floorName) {
    return m_model->addFloor(floorName);
}

bool CFloorMatchedCtrl::removeSelectedModel() {
    const QList<TTempFloor> selected = m_model->selectedFloors();
    if (selected.isEmpty()) return false;
    m_model->removeSelected();
    QMap<QString, QStringList> released;
    for (const TTempFloor& floor : selected)
        for (auto project = floor.childFloors.cbegin(); project != floor.childFloors.cend(); ++project)
            for (const TMatchedFloor& matched : project.value()) released[project.key()] << matched.floorName;
    Mark(released, false);
    return true;
}

bool CFloorMatchedCtrl::changeFloorName(QString newName) {
    return m_model->renameCurrent(newName);
}

void CFloorMatchedCtrl::moveUpCurrentModel() {
    m_model->moveUp();
}

void CFloorMatchedCtrl::movedownCurrentModel() {
    m_model->moveDown();
}

}  // namespace Terrix
