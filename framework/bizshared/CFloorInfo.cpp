/*
 * Carries floors between the JSON text in a project record and the matched and unmatched
 * collections in memory. LoadFloorInfo adds the floors of a stored text to those already held, so
 * a caller that wants a fresh start empties the collections first. SaveFloorConfig writes both
 * collections back as one array built by GetJsonString. A text of the object's own project that
 * cannot be parsed sets storedConfigUnreadable, which blocks saving until InitFloorInfo clears it.
 */
#include "framework/bizshared/CFloorInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/base/IZKDBProj.h"
#include "framework/bizshared/FloorInfoDb.h"
#include "framework/kernel/ThreadController.h"

namespace BIZSHARED {
namespace FLOORINFO {

CFloorInfo::CFloorInfo(const QString& projectId, const QString& configDir)
    : configDir(configDir), projectId(projectId)
{
}

CFloorInfo::~CFloorInfo()
{
    QORA::ThreadController::getInstance()->cancle(workId);
    workId = 0;
}

// Leaves linkedProjects alone, which InitFloorInfo rebuilds separately.
void CFloorInfo::clean()
{
    modelFloorOrder.clear();
    matchedFloors.clear();
    unmatchedFloors.clear();
}

const QString& CFloorInfo::GetLastError() const
{
    return lastError;
}

bool CFloorInfo::LoadFloorInfo(const QString& id)
{
    ZKSmartDB::IZKDBProj* proj = OpenProject(id);
    // A project that does not open, or has no stored text, counts as a successful load that adds
    // no floors.
    if (!proj)
        return true;
    const QByteArray stored = QString::fromStdWString(proj->GetFloorConfig()).toUtf8();
    if (stored.isEmpty())
        return true;
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(stored, &parsed);
    if (doc.isNull()) {
        lastError = QStringLiteral("the stored floor configuration of project %1 is not JSON (%2 at byte %3)")
                        .arg(id, parsed.errorString())
                        .arg(parsed.offset);
        // AddLinkedProj also loads the text of other projects. Only the record of projectId is
        // written by SaveFloorConfig, so only its text needs the block.
        if (id == projectId)
            storedConfigUnreadable = true;
        return false;
    }
    const QJsonArray floors = doc.array();
    for (const QJsonValue& element : floors) {
        const QJsonObject floor = element.toObject();
        TCustomFloorName record;
        record.floorName = floor.value(kFloorNameKey).toString();
        for (const QJsonValue& entry : floor.value(kMappingKey).toArray()) {
            const QJsonObject mapping = entry.toObject();
            QStringList names;
            // The way through QVariant also accepts numbers: 3 becomes "3", where
            // QJsonValue::toString would give an empty string.
            for (const QJsonValue& name : mapping.value(kFloorListKey).toArray())
                names.append(name.toVariant().toString());
            record.mapping.insert(mapping.value(kIdKey).toString(), names);
        }
        // Matched floors keep their stored order, while unmatched ones are keyed by name, so a
        // later entry with the same name replaces the earlier one.
        if (floor.value(kIsMatchedKey).toBool())
            matchedFloors.append(record);
        else
            unmatchedFloors.insert(record.floorName, record);
    }
    return true;
}

void CFloorInfo::GetJsonArrayByFloorInfo(const QList<TCustomFloorName>& floors, bool isMatched,
                                         QJsonArray& out) const
{
    for (const TCustomFloorName& record : floors) {
        QJsonArray mappings;
        for (auto entry = record.mapping.cbegin(); entry != record.mapping.cend(); ++entry) {
            // Worked out anew from linkedProjects at each save and not read back by LoadFloorInfo.
            // It stays empty when no linked project lists this GUID.
            QString bimProj;
            for (auto linked = linkedProjects.cbegin(); linked != linkedProjects.cend(); ++linked)
                if (linked.value().contains(entry.key())) {
                    bimProj = linked.key();
                    break;
                }
            QJsonObject mapping;
            mapping.insert(kIdKey, entry.key());
            mapping.insert(kFloorListKey, QJsonArray::fromStringList(entry.value()));
            mapping.insert(kBimProjKey, bimProj);
            mappings.append(mapping);
        }
        QJsonObject floor;
        floor.insert(kFloorNameKey, record.floorName);
        floor.insert(kIsMatchedKey, isMatched);
        floor.insert(kMappingKey, mappings);
        out.append(floor);
    }
}

QString CFloorInfo::GetJsonString() const
{
    if (!OpenProject(projectId))
        return QString();
    QJsonArray floors;
    // Matched floors are written first in the user's order, then the unmatched ones sorted by
    // floor name.
    GetJsonArrayByFloorInfo(matchedFloors, true, floors);
    GetJsonArrayByFloorInfo(GetUnmatchedFloorList(), false, floors);
    return QString::fromUtf8(QJsonDocument(floors).toJson(QJsonDocument::Compact));
}

void CFloorInfo::SaveFloorConfig()
{
    if (storedConfigUnreadable) {
        lastError = QStringLiteral("the stored floor configuration of project %1 is not JSON: it is kept, "
                                   "and the floors are not saved over it")
                        .arg(projectId);
        return;
    }
    ZKSmartDB::IZKDBProj* proj = OpenProject(projectId);
    if (!proj)
        return;
    proj->SetFloorConfig(GetJsonString().toStdWString());
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
