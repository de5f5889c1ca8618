/*
 * Keeps one floor-information object per BIM project GUID and forwards reads and edits to it.
 * LoadFloorInfo has to run for a project first: before that, and again after RemoveFloorInfo,
 * edits do nothing and reads return empty containers, so a caller cannot tell an unloaded project
 * from one without floors. The forwarding methods hold the shared pointer from find while they
 * work, so the object survives even if its map entry goes meanwhile.
 */
#include "plugins/home/CFloorInfoMgr.h"

#include <QDebug>

#include "plugins/home/AppDataFiles.h"

namespace HalvoEditor {

namespace {

// The library's class has virtual operations without a virtual destructor;
// held as this exact type it is destroyed as what it is.
struct ProjectFloorInfo final : BIZSHARED::FLOORINFO::CFloorInfo {
    using CFloorInfo::CFloorInfo;
};

}  // namespace

void CFloorInfoMgr::LoadFloorInfo(const QString& bimGuid) {
    if (m_floorInfos.contains(bimGuid)) return;
    // make_shared records the exact type, so the map's base-class pointers still destroy a
    // ProjectFloorInfo.
    auto info = std::make_shared<ProjectFloorInfo>(bimGuid, GetAppDataDir());
    info->InitFloorInfo({bimGuid});
    // An error is only logged and the object is stored all the same, so later calls return early
    // without reading again until RemoveFloorInfo drops the entry.
    if (!info->GetLastError().isEmpty()) qWarning().noquote() << info->GetLastError();
    m_floorInfos.insert(bimGuid, info);
}

void CFloorInfoMgr::RemoveFloorInfo(const QString& bimGuid) { m_floorInfos.remove(bimGuid); }

void CFloorInfoMgr::AddVxmProj(const QString& bimGuid, const QString& modelGuid) {
    if (const auto info = find(bimGuid)) info->AddVxmProj(modelGuid);
}

void CFloorInfoMgr::RemoveVxmProj(const QString& bimGuid, const QString& modelGuid) {
    if (const auto info = find(bimGuid)) info->RemoveVxmProj(modelGuid);
}

void CFloorInfoMgr::UpdateVxmProj(const QString& bimGuid, const QString& oldGuid, const QString& newGuid) {
    if (const auto info = find(bimGuid)) info->UpdateVxmProj(oldGuid, newGuid);
}

QList<CFloorInfoMgr::TCustomFloorName> CFloorInfoMgr::GetAllFloorInfo(const QString& bimGuid) {
    const auto info = find(bimGuid);
    return info ? info->GetAllFloorInfo() : QList<TCustomFloorName>();
}

QMap<QString, QStringList> CFloorInfoMgr::GetAllFloorOrderInfo(const QString& bimGuid) {
    const auto info = find(bimGuid);
    return info ? info->GetAllFloorOrderInfo() : QMap<QString, QStringList>();
}

QList<CFloorInfoMgr::TCustomFloorName> CFloorInfoMgr::GetDefaultFloorInfo(const QString& bimGuid) {
    const auto info = find(bimGuid);
    return info ? info->GetDefaultFloorInfo() : QList<TCustomFloorName>();
}

QList<CFloorInfoMgr::TCustomFloorName> CFloorInfoMgr::GetMatchedFloorInfo(const QString& bimGuid) {
    const auto info = find(bimGuid);
    return info ? info->GetMatchedFloorInfo() : QList<TCustomFloorName>();
}

void CFloorInfoMgr::SetMatchedFloorInfo(const QString& bimGuid, const QList<TCustomFloorName>& floors) {
    if (const auto info = find(bimGuid)) info->SetMatchedFloorInfo(floors);
}

}  // namespace HalvoEditor
