/*
 * Lets the user edit floor matches on a working copy that goes back to the floor source only on
 * saving. refill and resetFloorInfo fetch a list, and fillFloorInfo turns it into the rows of
 * m_floorModel and into m_projFloors, which holds the real floors of each model with a matched
 * mark. Edits that add or remove real floors change the rows first and then call markProjFloors,
 * which needs the rows in their new state to set the marks. saveMatchedFloorInfo converts the rows
 * back into custom floors.
 */
#include "framework/bizshared/CFloorMatchedCtrl.h"

#include <QJsonObject>

#include <string>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "platform/format/SZKFTGuid.h"

namespace BIZSHARED {
namespace FLOORINFO {

namespace {

ZKSmartDB::IZKDBProjMgr* ProjectStore() {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    return director ? director->GetProjMgr() : nullptr;
}

// Model GUID text to the names of the rows' real floors.
QMap<QString, QStringList> FloorNames(const QList<TFloorRow>& rows) {
    QMap<QString, QStringList> names;
    for (const TFloorRow& row : rows)
        for (auto model = row.matchedFloors.cbegin(); model != row.matchedFloors.cend(); ++model)
            for (const TProjFloor& floor : model.value()) names[model.key()] << floor.floorName;
    return names;
}

}  // namespace

CFloorMatchedCtrl::CFloorMatchedCtrl() : m_floorModel(std::make_unique<CFloorTempModel>()) {}

CFloorMatchedCtrl::~CFloorMatchedCtrl() = default;

QJsonArray CFloorMatchedCtrl::allMatchedProj() const {
    QJsonArray models;
    // first() is valid because fillFloorInfo does not put an empty list into m_projFloors.
    for (const QList<TProjFloorItem>& floors : m_projFloors) models.append(QJsonObject{{"projName", floors.first().projName}});
    return models;
}

QJsonArray CFloorMatchedCtrl::seletedProjFloor() const {
    QJsonArray floors;
    // The index is stored unchecked and is not adjusted by a refill, so it can lie outside the
    // current list. The result is then empty.
    if (m_selectedProjIndex < 0 || m_selectedProjIndex >= m_projFloors.size()) return floors;
    for (const TProjFloorItem& floor : m_projFloors.at(m_selectedProjIndex))
        floors.append(QJsonObject{{"floorName", floor.floorName},
                                  {"projGuid", floor.projGuid},
                                  {"projName", floor.projName},
                                  {"isMatched", floor.isMatched}});
    return floors;
}

void CFloorMatchedCtrl::refill() {
    const std::unique_ptr<IFloorMatchSource> source = FloorSource();
    if (!source) return;
    QList<TCustomFloorName> list = source->GetMatchedFloorInfo();
    // With nothing matched yet, editing starts from the full floor list instead of from no rows.
    if (list.isEmpty()) list = source->GetAllFloorInfo();
    fillFloorInfo(*source, list);
}

void CFloorMatchedCtrl::resetFloorInfo() {
    // Replaces the working copy only; the source keeps its matching until saveMatchedFloorInfo is
    // called.
    if (const std::unique_ptr<IFloorMatchSource> source = FloorSource())
        fillFloorInfo(*source, source->GetDefaultFloorInfo());
}

void CFloorMatchedCtrl::fillFloorInfo(IFloorMatchSource& source, const QList<TCustomFloorName>& list) {
    ZKSmartDB::IZKDBProjMgr* projects = ProjectStore();
    // Without a project store the earlier rows and marks stay as they are, and no signal is sent.
    if (!projects) return;
    const QMap<QString, QStringList> order = source.GetAllFloorOrderInfo();
    // A model project that does not open shows its GUID; the others still get their names.
    QMap<QString, QString> names;
    for (const QString& guid : order.keys()) {
        ZKSmartFormat::SZKFTGuid id;
        id.SetText(guid.toStdWString());
        ZKSmartDB::IZKDBProj* project = projects->OpenProj(id, std::wstring());
        names.insert(guid, project ? QString::fromStdWString(project->GetName()) : guid);
    }
    // A mapping can name a model that is missing from order. Its floors are still put into the
    // row, with an empty project name.
    QList<TFloorRow> rows;
    for (const TCustomFloorName& custom : list) {
        TFloorRow row{custom.floorName, {}};
        for (auto model = custom.mapping.cbegin(); model != custom.mapping.cend(); ++model)
            for (const QString& floor : model.value())
                row.matchedFloors[model.key()].append(TProjFloor{model.key(), names.value(model.key()), floor});
        rows.append(row);
    }
    m_floorModel->setFloorRows(rows);
    // Taken from the rows just built, so a real floor starts out marked exactly when some row
    // holds it.
    const FloorsByModel matched = FloorNames(rows);
    m_projFloors.clear();
    for (auto model = order.cbegin(); model != order.cend(); ++model) {
        QList<TProjFloorItem> floors;
        for (const QString& floor : model.value())
            floors.append(TProjFloorItem{model.key(), names.value(model.key()), floor,
                                         matched.value(model.key()).contains(floor)});
        // Models without floors are left out, which allMatchedProj and markProjFloors rely on when
        // they call first().
        if (!floors.isEmpty()) m_projFloors.append(floors);
    }
    // Sent after rows and marks are both in place, so a listener that reads back at once gets the
    // new state.
    emit allMatchedProjChanged();
    emit seletedProjFloorChanged();
}

void CFloorMatchedCtrl::markProjFloors(const FloorsByModel& floorsByModel, bool matched) {
    // A real floor stays matched while some row of the working copy still holds it.
    const FloorsByModel held = matched ? FloorsByModel() : FloorNames(m_floorModel->getAllFloorRows());
    for (QList<TProjFloorItem>& floors : m_projFloors) {
        const auto model = floorsByModel.constFind(floors.first().projGuid);
        if (model == floorsByModel.cend()) continue;
        // If two rows hold "F1" of model A and one of them is removed, held still lists "F1" under
        // A, so the mark stays set. When marking, held is empty and only the name decides.
        for (TProjFloorItem& floor : floors)
            if (model.value().contains(floor.floorName) && !held.value(model.key()).contains(floor.floorName))
                floor.isMatched = matched;
    }
    emit seletedProjFloorChanged();
}

bool CFloorMatchedCtrl::addModel(QString floorName) { return m_floorModel->addModel(floorName); }

bool CFloorMatchedCtrl::changeFloorName(QString newName) { return m_floorModel->changeFloorName(newName); }

void CFloorMatchedCtrl::moveUpCurrentModel() { m_floorModel->moveUpCurrentModel(); }

void CFloorMatchedCtrl::movedownCurrentModel() { m_floorModel->movedownCurrentModel(); }

bool CFloorMatchedCtrl::removeSelectedModel() {
    // Fetched before the removal, because the floors of these rows are needed afterwards to update
    // the marks.
    const QList<TFloorRow> rows = m_floorModel->getSelectedFloorRows();
    if (rows.isEmpty()) return false;
    // Removed first, so that the marks see which rows still hold the floors.
    m_floorModel->removeSelectedModel();
    markProjFloors(FloorNames(rows), false);
    return true;
}

void CFloorMatchedCtrl::setSelectedProjIndex(int index) {
    // Setting the same index again sends no signal, which spares listeners a pointless reread.
    if (index == m_selectedProjIndex) return;
    m_selectedProjIndex = index;
    emit seletedProjFloorChanged();
}

bool CFloorMatchedCtrl::addMatchedFloor(QString vxmProj, QString projName, QString floorName) {
    // When the model refuses the floor, the marks stay as they are and the caller gets false.
    if (!m_floorModel->addCurMatchedFloor(vxmProj, projName, floorName)) return false;
    markProjFloors({{vxmProj, {floorName}}}, true);
    return true;
}

void CFloorMatchedCtrl::removeFloorMatchedInfo(QString vxmProj, QString floorName) {
    // The row has to lose the floor first; while it still held it, markProjFloors would leave the
    // mark set.
    m_floorModel->removeMatchedFloor(vxmProj, floorName);
    markProjFloors({{vxmProj, {floorName}}}, false);
}

void CFloorMatchedCtrl::removeCurMatchedFloor(QString vxmProj, QString floorName) {
    m_floorModel->removeCurMatchedFloor(vxmProj, floorName);
    // The mark is cleared only if no other row holds this floor.
    markProjFloors({{vxmProj, {floorName}}}, false);
}

void CFloorMatchedCtrl::saveMatchedFloorInfo(bool bClearEmptyFloor) {
    const std::unique_ptr<IFloorMatchSource> source = FloorSource();
    if (!source) return;
    QList<TCustomFloorName> list;
    for (const TFloorRow& row : m_floorModel->getAllFloorRows()) {
        // A row without real floors is dropped only when asked for; otherwise it is saved as a
        // floor name with an empty mapping.
        if (bClearEmptyFloor && row.matchedFloors.isEmpty()) continue;
        TCustomFloorName custom{row.floorName, {}};
        for (auto model = row.matchedFloors.cbegin(); model != row.matchedFloors.cend(); ++model)
            for (const TProjFloor& floor : model.value()) custom.mapping[model.key()].append(floor.floorName);
        list.append(custom);
    }
    // Hands over the complete list in row order, not just the changes made since the last refill.
    source->SetMatchedFloorInfo(list);
    // Runs last, and only if there was a source to take the floors.
    OnFloorsSaved();
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
