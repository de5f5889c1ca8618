/*
 * Runs the converter on a scene folder and merges what it leaves into an open project. Import
 * hides the project, clears the old cache, starts the child process, and then reads the cache
 * store into m_cacheComps and m_cacheAsses, which own their raw pointers until MergeComps passes
 * them to the project manager or deletes them. Components and assemblies are merged before
 * resource files, and files only when that merge succeeded. A failing step leaves its reason
 * through fail, and Import carries it past restore.
 */
#include "core/db/project/CZKDBEngineSceneImport.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/store/transfer/ResPath.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/os/ChildProcess.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using DbTable = ZKSmartDatabase::CZKTLDbTable;

constexpr const wchar_t* kCvtId = L"Param_CvtId";

std::string utf8(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

}  // namespace

CZKDBEngineSceneImport::CZKDBEngineSceneImport(CZKDBProj* proj) : m_proj(proj) {}

CZKDBEngineSceneImport::~CZKDBEngineSceneImport()
{
    // Whatever was handed to the project manager has left the maps by now, so only unclaimed
    // objects are deleted.
    for (auto& entry : m_cacheComps)
        delete entry.second;
    for (auto& entry : m_cacheAsses)
        delete entry.second;
}

void CZKDBEngineSceneImport::fail(const std::wstring& reason) const
{
    m_proj->GetOwner()->SetLastError(reason);
}

// For the folder D:/scene this is D:/scene/data/unigine_import_cache; m_dataDir must be set first,
// which Import does.
std::wstring CZKDBEngineSceneImport::cacheDir() const
{
    return m_dataDir + L"/unigine_import_cache";
}

std::string CZKDBEngineSceneImport::cacheStore() const
{
    return utf8(cacheDir() + L"/" + m_proj->GetFolderName() + L"/projdata.db3");
}

bool CZKDBEngineSceneImport::Import(const std::wstring& folder, int maxImageWidth, int maxImageHeight)
{
    CZKDBProjMgr* mgr = m_proj->GetOwner();
    IZKDBUpdateMgr* update = mgr->GetUpdateMgr();
    IZKDBDrawMgr* draw = mgr->GetDrawMgr();
    if (!update || !draw || !draw->GetContext()) {
        fail(L"the engine-scene import needs the engine");
        return false;
    }
    // From here on every way out must pass restore, or the project stays hidden.
    update->HideProj(m_proj);
    update->WaitAllDeleted();
    m_proj->UnloadUnresNode();
    m_dataDir = CZKTLStrTool::WithForwardSlashes(folder);
    CZKTLStrTool::RemoveEndExDir(m_dataDir);
    m_dataDir += L"/data";
    // A cache from an earlier run would otherwise be read as this run's result if the converter
    // wrote nothing.
    CZKTLFileTool::DeleteDirIfExsit(cacheDir());
    CopySupportFiles();
    const bool merged = runConverter(maxImageWidth, maxImageHeight) && MergeComps();
    if (merged)
        MergeRes();
    CZKTLFileTool::DeleteDirIfExsit(cacheDir());
    // Showing the project again may leave errors of its own; the import's reason is the one to keep.
    const std::wstring reason = mgr->GetLastError();
    restore();
    if (!merged)
        fail(reason);
    return merged;
}

void CZKDBEngineSceneImport::restore()
{
    m_proj->LoadUnresNode();
    if (IZKDBUpdateMgr* update = m_proj->GetOwner()->GetUpdateMgr())
        update->ShowProj(m_proj);
}

void CZKDBEngineSceneImport::CopySupportFiles() const
{
    const std::wstring source = CZKTLFileTool::GetModPath() + L"data/";
    CZKTLFileTool::CreateAbsentDir(m_dataDir + L"/");
    for (const wchar_t* name : {L"core.ung", L"editor.ung", L"scripts.ung"})
        CZKTLFileTool::Copy(source + name, m_dataDir + L"/" + name);
}

std::vector<std::string> CZKDBEngineSceneImport::ConverterArguments(int maxImageWidth, int maxImageHeight) const
{
    Json centre;
    CZKTLGeoTool::CvtPtToJson(m_proj->GetGeoCenter(), centre);
    return {"-unigine_import=true",
            "-unigine_data_path=" + utf8(m_dataDir),
            "-unigine_proj_id=" + utf8(m_proj->GetGuid().GetText()),
            "-unigine_proj_center_pt=" + utf8(centre.Serialize()),
            "-unigine_lmt_width=" + std::to_string(static_cast<unsigned int>(maxImageWidth)),
            "-unigine_lmt_height=" + std::to_string(static_cast<unsigned int>(maxImageHeight))};
}

// SetConverter wins. Otherwise the path is built by plain joining, which relies on GetDataPath
// ending in a slash: C:/app/data/ gives C:/app/data/../ZKSmartConsole. With no engine manager the
// bare name is left. The draw manager and context are not tested here; Import has done so.
std::string CZKDBEngineSceneImport::converter() const
{
    if (!m_converter.empty())
        return m_converter;
    IZKDBDrawMgr* draw = m_proj->GetOwner()->GetDrawMgr();
    ZKSmartUnigine::IZKUNEngineMgr* engine = draw->GetContext()->GetEngineMgr();
    return engine ? utf8(engine->GetDataPath()) + "../" + kConverterName : std::string(kConverterName);
}

bool CZKDBEngineSceneImport::runConverter(int maxImageWidth, int maxImageHeight)
{
    // The log lies beside the cache, not in it, so it remains when Import deletes the cache.
    const std::string log = utf8(m_dataDir + L"/unigine_import.log");
    const zkos::ChildResult result =
        zkos::RunChildProcess(converter(), ConverterArguments(maxImageWidth, maxImageHeight), m_timeout, log);
    if (!result.started) {
        fail(CZKTLStrTool::CvtUtf8ToWStr(result.error));
        return false;
    }
    if (result.timedOut) {
        fail(L"the converter ran longer than its time-out and was stopped");
        return false;
    }
    if (result.exitCode != 0) {
        fail(L"the converter failed with exit code " + std::to_wstring(result.exitCode));
        return false;
    }
    return true;
}

bool CZKDBEngineSceneImport::IsTableExist(const std::string& storePath, const std::string& table) const
{
    return m_proj->GetDataStore()->TableExists(storePath, table);
}

// Appends to docs without clearing it, one document per row in rowid order. False means the store
// or table is absent or cannot be opened; an existing table with no rows gives true.
bool CZKDBEngineSceneImport::ReadCacheTable(const std::string& table, std::vector<Json>& docs) const
{
    const std::string store = cacheStore();
    if (!CZKTLFileTool::IsFileExist(CZKTLStrTool::CvtUtf8ToWStr(store)) || !IsTableExist(store, table))
        return false;
    DbTable db;
    if (!db.Connect(store, table, false))
        return false;
    db.AddTableField("Info", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("SELECT Info FROM " + table + " ORDER BY rowid"))
        return false;
    while (db.NextRow()) {
        Json doc;
        Json::Parse(CZKTLStrTool::CvtUtf8ToWStr(db.GetStringField("Info")), doc);
        docs.push_back(doc);
    }
    db.CloseRows();
    return true;
}

bool CZKDBEngineSceneImport::ReadCacheRes(std::map<std::wstring, std::wstring>& resources) const
{
    const std::string store = cacheStore();
    if (!CZKTLFileTool::IsFileExist(CZKTLStrTool::CvtUtf8ToWStr(store)) || !IsTableExist(store, "zkdb_res"))
        return false;
    DbTable db;
    if (!db.Connect(store, "zkdb_res", false))
        return false;
    db.AddTableField("Md5", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    db.AddTableField("Path", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("SELECT Md5, Path FROM zkdb_res ORDER BY rowid"))
        return false;
    while (db.NextRow())
        resources.emplace(CZKTLStrTool::CvtUtf8ToWStr(db.GetStringField("Path")),
                          CZKTLStrTool::CvtUtf8ToWStr(db.GetStringField("Md5")));
    db.CloseRows();
    return true;
}

bool CZKDBEngineSceneImport::LoadCacheRows()
{
    std::vector<Json> docs;
    // A converter that left no component table failed: nothing may be removed for it.
    if (!ReadCacheTable("zkdb_comp", docs)) {
        fail(L"the converter left no components in its import cache");
        return false;
    }
    for (const Json& doc : docs) {
        auto comp = std::make_unique<CZKDBComp>(m_proj);
        if (!comp->LoadInfo(doc))
            continue;
        const ZKSmartFormat::SZKFTGuid guid = comp->GetGuid();
        // The unique_ptr lets go only when the map took the pointer. A second row with the same
        // GUID is not inserted, and its object is deleted at the end of the pass.
        if (m_cacheComps.emplace(guid, comp.get()).second)
            comp.release();
    }
    docs.clear();
    // The result is not needed: without the table docs stays empty, and the components are merged
    // without cached assemblies.
    ReadCacheTable("zkdb_ass", docs);
    for (const Json& doc : docs) {
        auto ass = std::make_unique<CZKDBAss>(m_proj);
        if (!ass->LoadInfo(doc))
            continue;
        // The key is the GUID of the assembly's mod, the same GUID a component lists in its
        // GetAssGuidSet.
        const ZKSmartFormat::SZKFTGuid guid = ass->GetMod()->GetGuid();
        if (m_cacheAsses.emplace(guid, ass.get()).second)
            ass.release();
    }
    return true;
}

std::vector<CZKDBComp*> CZKDBEngineSceneImport::CollectConvertedComps()
{
    CZKDBProjMgr* mgr = m_proj->GetOwner();
    mgr->LoadProjComp(m_proj);
    std::vector<IZKDBComp*> comps;
    mgr->GetCompAry(m_proj, comps, std::wstring());
    std::vector<CZKDBComp*> converted;
    // Components without the parameter are left out here, so MergeComps does not change or remove
    // them.
    for (IZKDBComp* comp : comps)
        if (!comp->GetParam(kCvtId).empty())
            converted.push_back(static_cast<CZKDBComp*>(comp));
    return converted;
}

// Goes through the project's converted components and looks for a cached one with the same
// parameter. No match removes the component with its assemblies; a match is used up, so what is
// left in m_cacheComps afterwards is new to the project and is added.
bool CZKDBEngineSceneImport::MergeComps()
{
    if (!LoadCacheRows())
        return false;
    CZKDBProjMgr* mgr = m_proj->GetOwner();
    for (CZKDBComp* existing : CollectConvertedComps()) {
        const std::wstring cvtId = existing->GetParam(kCvtId);
        auto match = m_cacheComps.begin();
        while (match != m_cacheComps.end() && match->second->GetParam(kCvtId) != cvtId)
            ++match;
        // A copy, so the loops below do not walk a set that RemoveMod or ClearAssGuidSet may be
        // changing.
        const std::set<ZKSmartFormat::SZKFTGuid> oldAsses = existing->GetAssGuidSet();
        if (match == m_cacheComps.end()) {
            for (const auto& guid : oldAsses)
                mgr->RemoveMod(guid);
            mgr->RemoveComp(existing->GetGuid());
            continue;
        }
        CZKDBComp* cached = match->second;
        // Only the counts are compared. With 2 and 2 the project's assemblies stay and the 2
        // cached ones are deleted; with 2 and 3 the old 2 are removed and the 3 cached ones take
        // their place.
        if (oldAsses.size() == cached->GetAssGuidSet().size()) {
            for (const auto& guid : cached->GetAssGuidSet()) {
                const auto found = m_cacheAsses.find(guid);
                if (found == m_cacheAsses.end())
                    continue;
                delete found->second;
                m_cacheAsses.erase(found);
            }
        } else {
            for (const auto& guid : oldAsses)
                mgr->RemoveMod(guid);
            existing->ClearAssGuidSet();
            for (const auto& guid : cached->GetAssGuidSet()) {
                const auto found = m_cacheAsses.find(guid);
                if (found == m_cacheAsses.end())
                    continue;
                // From here the manager holds the assembly; erasing the entry keeps the destructor
                // from deleting it.
                mgr->AddAss(found->second);
                m_cacheAsses.erase(found);
                existing->GetAssGuidSet().insert(guid);
                existing->NotifyCompChanged();
            }
        }
        delete cached;
        m_cacheComps.erase(match);
    }
    for (auto& [guid, comp] : m_cacheComps) {
        for (const auto& assGuid : comp->GetAssGuidSet()) {
            const auto found = m_cacheAsses.find(assGuid);
            if (found == m_cacheAsses.end())
                continue;
            mgr->AddAss(found->second);
            m_cacheAsses.erase(found);
        }
        mgr->AddComp(comp);
    }
    // The pointers now belong to the manager, so the map is emptied without deleting.
    m_cacheComps.clear();
    return true;
}

void CZKDBEngineSceneImport::MergeRes()
{
    std::map<std::wstring, std::wstring> resources;
    if (!ReadCacheRes(resources))
        return;
    CZKDBResMgr& resMgr = m_proj->GetResManager();
    for (const auto& [path, md5] : resources) {
        if (!IsConfinedResPath(path))
            continue;
        const std::wstring existing = resMgr.GetAbsPath(path);
        // A file whose MD5 equals the cached one is left alone, so only new and changed files are
        // added.
        if (!existing.empty() && CZKTLStrTool::CalcFileMd5(existing) == md5)
            continue;
        // Joined without a separator, so path has to begin with a slash.
        resMgr.AddResFile(cacheDir() + path, path);
    }
}

}  // namespace ZKSmartDB
