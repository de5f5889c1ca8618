/*
 * Keeps the list of local projects in three forms: m_entries is what the file holds, m_records the
 * projects that open or can be upgraded and pass the SDK's filter, and m_guids the identifiers of
 * those records. Init reads or rebuilds the entries, and LoadRecords derives the other two from
 * them. An entry whose project cannot be listed stays in m_entries, so saving does not lose it.
 * Adding and removing change the three together and write the file at once. Init has to come
 * first, since Save writes whatever m_entries holds.
 */
#include "plugins/home/CLocalProjectInfoMgr.h"

#include <QDir>
#include <QJsonObject>
#include <QtDebug>

#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/home/ProjectRegistryFile.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

const QString kProjectFolderPrefix = QStringLiteral("proj_");

ZKSmartDB::IZKDBProjMgr* ProjectManager() { return ZKSmartDB::GetIDBDirector()->GetProjMgr(); }

QJsonObject EntryOf(const HalvoSDK::TLocalProjInfo& info) {
    QJsonObject custom;
    for (const auto& [key, value] : info.customMap)
        custom.insert(QString::fromStdWString(key), QString::fromStdWString(value));
    return {{"guid", QString::fromStdWString(info.guid)},
            {"name", QString::fromStdWString(info.name)},
            {"customMap", custom}};
}

}  // namespace

CLocalProjectInfoMgr::CLocalProjectInfoMgr(const QString& appDir, HalvoSDK::IProjectInfoMgr* sdk)
    : m_configPath(appDir + "/ProjectConfig.json"), m_dataDir(appDir + "/data"), m_sdk(sdk) {}

void CLocalProjectInfoMgr::Init() {
    QJsonArray stored;
    QString error;
    m_damagedAt.clear();
    switch (ReadJsonArray(m_configPath, stored, error)) {
    case RegistryRead::Read:
        DecodeJsonArray(stored, m_entries);
        break;
    case RegistryRead::Missing:
        break;
    case RegistryRead::Damaged:
        qWarning().noquote() << error;
        m_damagedAt = KeepDamagedFile(m_configPath, error);
        // Rebuilding and saving here wait for the move to succeed, because Save writes to the very
        // path of the damaged file.
        if (m_damagedAt.isEmpty()) {
            qWarning().noquote() << error;
        } else {
            qWarning().noquote() << "damaged project registry kept as" << m_damagedAt;
            RebuildFromProjectFolders();
            Save();
        }
        break;
    }
    LoadRecords();
}

void CLocalProjectInfoMgr::UnInit() { Save(); }

void CLocalProjectInfoMgr::RebuildFromProjectFolders() {
    const QStringList folders =
        QDir(m_dataDir).entryList({kProjectFolderPrefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Cutting the five characters of the prefix turns the folder "proj_{A}" into the identifier
    // "{A}"; the new order follows the folder names.
    for (const QString& folder : folders) m_entries.append(RebuiltEntry(folder.mid(kProjectFolderPrefix.size())));
}

QJsonObject CLocalProjectInfoMgr::RebuiltEntry(const QString& guid) const {
    HalvoSDK::TLocalProjInfo info;
    if (m_sdk) m_sdk->GetProjectInfo(guid.toStdWString(), info);
    if (info.guid.empty()) {
        // A project the SDK plug-in does not know keeps its folder's identifier
        // and the name stored in the project.
        info.guid = guid.toStdWString();
        ZKSmartDB::IZKDBProjMgr* projects = ProjectManager();
        ZKSmartDB::IZKDBProj* proj = projects ? projects->OpenProj(GuidOf(guid), m_dataDir.toStdWString()) : nullptr;
        // A project that does not open goes by its identifier as name.
        info.name = proj ? proj->GetName() : info.guid;
    }
    return EntryOf(info);
}

void CLocalProjectInfoMgr::LoadRecords() {
    m_records.clear();
    m_guids.clear();
    ZKSmartDB::IZKDBProjMgr* projects = ProjectManager();
    // Without the database the lists are empty, yet m_entries is kept and a later Save writes it
    // unchanged.
    if (!projects || !projects->GetUpgradeMgr()) return;
    const std::wstring root = m_dataDir.toStdWString();
    for (const QJsonValue& value : m_entries) {
        const QJsonObject entry = value.toObject();
        const QString guidText = entry.value("guid").toString();
        const ZKSmartFormat::SZKFTGuid guid = GuidOf(guidText);
        HalvoSDK::TLocalProjInfo record;
        record.guid = guidText.toStdWString();
        record.name = entry.value("name").toString().toStdWString();
        const QMap<QString, QString> custom = JsonObjectToStrMap(entry.value("customMap").toObject());
        for (auto item = custom.begin(); item != custom.end(); ++item)
            record.customMap[item.key().toStdWString()] = item.value().toStdWString();
        if (!projects->OpenProj(guid, root)) {
            // Not opening has two outcomes: a project in need of an upgrade is listed with a mark,
            // another is passed over until a later load.
            if (!projects->GetUpgradeMgr()->NeedUpgrade(guid, root)) continue;
            // The mark is set on the record alone and so does not reach the file.
            record.customMap[L"needUpgrade"] = L"true";
        }
        m_records.push_back(record);
    }
    // The filter runs before the identifiers are collected, so a project it drops is not local for
    // IsLocalProject either.
    if (m_sdk) m_sdk->FilterLocalProjects(m_records);
    for (const HalvoSDK::TLocalProjInfo& record : m_records) {
        if (m_sdk) m_sdk->AddLocalProject(record);
        m_guids.append(QString::fromStdWString(record.guid));
    }
}

void CLocalProjectInfoMgr::Save() {
    QString error;
    // A failed write is only logged; the lists in memory stay as they are.
    if (!WriteEntries(m_configPath, m_entries, error)) qWarning().noquote() << error;
}

void CLocalProjectInfoMgr::AddLocalProject(const QString& guid) {
    if (m_guids.contains(guid) || !ProjectManager()) return;
    HalvoSDK::TLocalProjInfo info;
    if (m_sdk) m_sdk->GetProjectInfo(guid.toStdWString(), info);
    // A project the SDK plug-in does not know would leave an entry without
    // identifier, lost at the next start; it is stored under the argument.
    if (info.guid.empty()) info.guid = guid.toStdWString();
    m_entries.append(EntryOf(info));
    m_records.push_back(info);
    m_guids.append(guid);
    Save();
}

// Takes the project off the list only; its folder in the data directory is not touched. The text
// must match the stored identifier exactly, including case and braces.
void CLocalProjectInfoMgr::RemoveLocalProject(const QString& guid) {
    m_guids.removeAll(guid);
    const std::wstring wide = guid.toStdWString();
    m_records.remove_if([&](const HalvoSDK::TLocalProjInfo& record) { return record.guid == wide; });
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).toObject().value("guid").toString() == guid) {
            m_entries.removeAt(i);
            break;
        }
    }
    Save();
}

bool CLocalProjectInfoMgr::IsLocalProject(const QString& guid) const { return m_guids.contains(guid); }

// An empty list also stands for a missing database or a project that does not open.
QStringList CLocalProjectInfoMgr::GetSubProjGuids(const QString& guid) const {
    ZKSmartDB::IZKDBProjMgr* projects = ProjectManager();
    if (!projects) return {};
    ZKSmartDB::IZKDBProj* proj = projects->OpenProj(GuidOf(guid), m_dataDir.toStdWString());
    if (!proj) return {};
    projects->LoadProjComp(proj);
    std::vector<ZKSmartDB::IZKDBComp*> comps;
    projects->GetCompAry(proj, comps, L"");
    QStringList guids;
    for (ZKSmartDB::IZKDBComp* comp : comps) {
        const QString text = QString::fromStdWString(comp->GetSubProjGuid().GetText());
        // Several components can share a sub-project: A, none, A, B gives A, B.
        if (!text.isEmpty() && !guids.contains(text)) guids.append(text);
    }
    return guids;
}

}  // namespace HalvoEditor
