// The project manager's downloads, uploads, version queries and closing of projects.
#include "core/db/project/CZKDBProjMgr.h"

#include <memory>
#include <set>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/ProjTypes.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/store/datastore/detail/RequestWait.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;

// Ids in JSON rows, such as those listed under "assignProj", are texts; this turns one into the
// guid the project calls take.
ZKSmartFormat::SZKFTGuid transferGuidOf(const Json& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.AsStr());
    return guid;
}

}  // namespace

// The project made here is not entered in m_projects. It lives as long as somebody holds the
// pointer, and each query, download or upload below makes its own. Null when Init fails, so
// callers test the pointer before they use the store.
std::shared_ptr<CZKDBProj> CZKDBProjMgr::MakeTempProj(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    auto proj = std::make_shared<CZKDBProj>(this);
    if (!proj->Init(guid, rootDir))
        return nullptr;
    return proj;
}

bool CZKDBProjMgr::RemoveProj(const SZKFTGuid& guid)
{
    return CloseProjEx(guid, true, true);
}

bool CZKDBProjMgr::CloseProj(const SZKFTGuid& guid)
{
    return CloseProjEx(guid, true, false);
}

bool CZKDBProjMgr::ClearProjObj(const SZKFTGuid& guid)
{
    return CloseProjEx(guid, false, false);
}

// Starts the recursion with an empty set of visited projects. deleteFiles has an effect only
// together with closeProject: (false, false) drops the loaded objects but leaves the project
// registered, (true, false) also unregisters it, and (true, true) deletes its local data before
// that.
bool CZKDBProjMgr::CloseProjEx(const SZKFTGuid& guid, bool closeProject, bool deleteFiles)
{
    std::set<SZKFTGuid> seen;
    return closeProjEx(guid, closeProject, deleteFiles, seen);
}

// Takes down what points at the project before the project itself: the m_asses entries, the
// m_comps entries, the attached projects, then the project. False for a guid that is not found or
// was visited before in this call; the results for attached projects are not passed on. If A
// attaches B and B attaches A, closing A visits B, whose call for A finds it in seen and returns.
bool CZKDBProjMgr::closeProjEx(const SZKFTGuid& guid, bool closeProject, bool deleteFiles, std::set<SZKFTGuid>& seen)
{
    CZKDBProj* proj = FindProj(guid);
    if (!proj || !seen.insert(guid).second)
        return false;
    std::vector<std::unique_ptr<CZKDBAss>> asses;
    {
        // The objects are only moved out under the lock. destroyAss runs after this scope, when
        // the lock taken here is released again.
        RegistryLock lock(m_assMutex);
        for (auto it = m_asses.begin(); it != m_asses.end();) {
            if (it->second->GetProj() != proj) {
                ++it;
                continue;
            }
            m_assChanges.Forget(it->first);
            asses.push_back(std::move(it->second));
            it = m_asses.erase(it);
        }
        if (!asses.empty())
            assesChanged();
    }
    for (std::unique_ptr<CZKDBAss>& ass : asses)
        destroyAss(std::move(ass));
    // Waits once all collected objects have been handed to destroyAss; placed earlier, the wait
    // could not cover them.
    if (CZKDBUpdateMgr* update = m_engine.GetUpdateMgr())
        update->WaitAllDeleted();
    std::vector<std::unique_ptr<CZKDBComp>> closed;
    {
        RegistryLock lock(m_registryMutex);
        for (auto it = m_comps.begin(); it != m_comps.end();) {
            if (it->second->GetProj() != proj) {
                ++it;
                continue;
            }
            m_compChanges.Forget(it->first);
            closed.push_back(std::move(it->second));
            it = m_comps.erase(it);
        }
    }
    // Destroys these objects now, while the project they refer to still exists. Left to the end of
    // the function they would outlive it, because gone is destroyed before closed.
    closed.clear();
    if (IZKDBBimMgr* bim = proj->GetBimMgr()) {
        std::vector<SZKFTGuid> attached;
        bim->GetBimProjGuidAry(attached);
        for (const SZKFTGuid& child : attached)
            closeProjEx(child, closeProject, deleteFiles, seen);
    }
    proj->UnloadUnresNode();
    if (closeProject) {
        // Only a real close drops the pending created and changed marks; after ClearProjObj they
        // stay, as the project stays registered.
        m_projChanges.created.erase(guid);
        m_projChanges.changed.erase(guid);
        if (deleteFiles)
            proj->GetDataStore()->DeleteLocal();
        // Declared outside the locked scope so that the project's destructor runs after the lock
        // taken here is released. From then on proj dangles.
        std::unique_ptr<CZKDBProj> gone;
        {
            RegistryLock lock(m_registryMutex);
            const auto found = m_projects.find(guid);
            gone = std::move(found->second);
            m_projects.erase(found);
        }
    }
    return true;
}

pplx::task<std::wstring> CZKDBProjMgr::ReloadProj(const SZKFTGuid& guid)
{
    CZKDBProj* proj = FindProj(guid);
    if (!proj)
        return pplx::task_from_result(std::wstring(L"not found"));
    // Copied before the close, which destroys proj.
    const std::wstring root = proj->GetResMgr()->GetRootDir();
    CloseProjEx(guid, true, false);
    std::shared_ptr<CZKDBProj> temp = MakeTempProj(guid, root);
    // The task holds its own reference to temp, so the temporary project lives until its local
    // data is deleted, even if the caller has moved on.
    return pplx::create_task([temp] {
        if (temp)
            temp->GetDataStore()->DeleteLocal();
        return std::wstring();
    });
}

// Reads the project's row, then the row of each project in its "assignProj", and maps the listed
// id text to that row's "type". Only one level is followed. On false, types may already hold
// entries read before the failure.
bool CZKDBProjMgr::GetAssignProjTypeMap(const SZKFTGuid& guid, const std::wstring& rootDir,
                                        std::map<std::wstring, std::wstring>& types)
{
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    Json row;
    if (!proj || !readRow(*proj, KIND_PROJ, guid, row))
        return false;
    const Json assigned = row[L"assignProj"];
    for (unsigned long long i = 0; i < assigned.GetArySize(); ++i) {
        const std::wstring id = assigned[i][L"id"].AsStr();
        const SZKFTGuid child = transferGuidOf(assigned[i][L"id"]);
        std::shared_ptr<CZKDBProj> attached = MakeTempProj(child, rootDir);
        Json childRow;
        if (!attached || !readRow(*attached, KIND_PROJ, child, childRow))
            return false;
        // emplace keeps an existing entry, so an id listed twice, or in types already, does not
        // change its value.
        types.emplace(id, childRow[L"type"].AsStr());
    }
    return true;
}

// Like the three methods after it, this asks the data store of a temporary project, so the project
// need not be registered in m_projects.
bool CZKDBProjMgr::GetSubProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& guids)
{
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    return proj && proj->GetDataStore()->ReadSubProjGuidSet(guids);
}

bool CZKDBProjMgr::GetRelProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& guids)
{
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    return proj && proj->GetDataStore()->ReadRelProjGuidSet(guids);
}

bool CZKDBProjMgr::CompareProjVersion(const SZKFTGuid& guid, const std::wstring& rootDir, int& state)
{
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    return proj && proj->GetDataStore()->CompareVersion(state);
}

bool CZKDBProjMgr::UpdateProj(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    return proj && proj->GetDataStore()->SyncFromServer();
}

bool CZKDBProjMgr::DownloadProj(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    std::set<SZKFTGuid> seen;
    return downloadProj(guid, rootDir, seen);
}

bool CZKDBProjMgr::downloadProj(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& seen)
{
    // An attached project that names one before it again would recurse without end.
    if (!seen.insert(guid).second)
        return true;
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    if (!proj)
        return false;
    auto record = std::make_shared<Json>();
    // Blocks until the server has answered. The type is taken from this record and not from the
    // local store, because the project's own row is downloaded last.
    const std::wstring error = detail::AwaitText(m_net.GetJsonByProjId(guid, record));
    if (!error.empty()) {
        SetLastError(error);
        return false;
    }
    const std::wstring type = (*record)[L"type"].AsStr();
    // Attached projects come down first, and a failure in one ends the whole download; nothing
    // here undoes what has arrived by then.
    if (type == L"BIM") {
        const Json assigned = (*record)[L"assignProj"];
        for (unsigned long long i = 0; i < assigned.GetArySize(); ++i)
            if (!downloadProj(transferGuidOf(assigned[i][L"id"]), rootDir, seen))
                return false;
    }
    CZKDBDataStore* store = proj->GetDataStore();
    if (IsModelProjType(type))
        return store->DownloadStore();
    // The BIM properties come in batches with the rows, as for model projects,
    // not one by one when they are first read.
    const std::wstring folder = L"/" + proj->GetFolderName() + L"/";
    // The steps run in this order and stop at the first failure. With the project's row last, a
    // failed earlier step means this call has not fetched that row.
    return store->DownloadKind(KIND_COMP) && store->DownloadKind(KIND_ASS) && store->DownloadKind(KIND_BIMPROP) &&
           proj->GetResMgr()->SyncResDir(folder) && store->DownloadKind(KIND_PROJ);
}

bool CZKDBProjMgr::UploadProj(const SZKFTGuid& guid, const std::wstring& rootDir, bool full,
                              IZKDBProgressCall* progress)
{
    std::set<SZKFTGuid> seen;
    return uploadProj(guid, rootDir, full, progress, seen);
}

// Here the type comes from the local store, and attached projects go up before the project that
// lists them. full chooses between UploadAll and UploadChange only for other types; model types
// take UploadStore either way.
bool CZKDBProjMgr::uploadProj(const SZKFTGuid& guid, const std::wstring& rootDir, bool full,
                              IZKDBProgressCall* progress, std::set<SZKFTGuid>& seen)
{
    // A project reached twice counts as handled, not failed: if A attaches B and C, and C attaches
    // B too, B goes up once.
    if (!seen.insert(guid).second)
        return true;
    std::shared_ptr<CZKDBProj> proj = MakeTempProj(guid, rootDir);
    if (!proj)
        return false;
    proj->GetResManager().SetProgressCall(progress);
    CZKDBDataStore* store = proj->GetDataStore();
    std::wstring type;
    store->ReadProjType(type);
    if (type == L"BIM") {
        std::set<SZKFTGuid> attached;
        store->ReadAssignProjSet(attached);
        // Attached projects get a null progress, so the caller's progress object is set on the top
        // project only.
        for (const SZKFTGuid& child : attached)
            if (!uploadProj(child, rootDir, full, nullptr, seen))
                return false;
    }
    if (IsModelProjType(type))
        return store->UploadStore();
    return full ? store->UploadAll() : store->UploadChange();
}

}  // namespace ZKSmartDB
