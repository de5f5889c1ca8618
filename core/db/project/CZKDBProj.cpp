// The project object: set-up on its store, loading, the document's
// accessors, the project image, transform and engine-scene folder.
#include "core/db/project/CZKDBProj.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/detail/ImportLeftovers.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// Asked of the types CIM and SUBCIM only: ParseProjJson refuses version 2 as too old and version 4
// as too new.
constexpr int kDataVersion = 3;
// In English: the project is of a low version, upgrade it first; and below, a low version cannot
// open a project of a higher version.
constexpr const wchar_t* kTooOld = L"工程为低版本工程，请先升级";
constexpr const wchar_t* kTooNew = L"低版本不能打开高版本工程";

bool isCityType(const std::wstring& type)
{
    return type == L"CIM" || type == L"SUBCIM";
}

}  // namespace

// The document is given a callback that reports this project as changed to the owner. It captures
// this and reads m_owner when it runs, so the project must stay at its address and the owner must
// outlive it.
CZKDBProj::CZKDBProj(CZKDBProjMgr* owner)
    : m_owner(owner), m_document([this] { m_owner->MarkProjChanged(this); })
{
}

CZKDBProj::~CZKDBProj() = default;

// Asked anew each time instead of kept, because the draw manager answers null once the engine has
// gone.
ZKSmartUnigine::IZKUNContext* CZKDBProj::context() const
{
    IZKDBDrawMgr* draw = m_owner ? m_owner->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

// Prepares the store and the resource manager without reading the project row, which is left to
// Load. The GUID is set before m_store.Init, so GetFolderName is already right for whatever the
// store asks of this project. An empty rootDir means the engine's data path, so without an engine
// that call fails.
bool CZKDBProj::Init(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    // Only GUID text names a folder that stays one plain name under the root.
    if (guid.GetText().empty() || !guid.text.empty()) {
        m_owner->SetLastError(L"\"" + guid.GetText() + L"\" is no project GUID");
        return false;
    }
    m_guid = guid;
    m_bimMgr.SetHost(this);
    m_store.Init(this);
    m_store.SetTimings(m_owner->GetStoreTimings());
    std::wstring root = rootDir;
    if (root.empty()) {
        ZKSmartUnigine::IZKUNContext* engine = context();
        if (!engine || !engine->GetEngineMgr())
            return false;
        root = engine->GetEngineMgr()->GetDataPath();
    }
    // Forward slashes, case kept: the folder is opened as it is spelled.
    root = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::GetAbsPath(root));
    CZKTLStrTool::RemoveEndExDir(root);
    m_resMgr.SetOwner(m_owner);
    m_resMgr.SetRootDir(root);
    if (!CZKTLFileTool::IsDirExist(root))
        CZKTLFileTool::CreateAbsentDir(root + L"/");
    return true;
}

// Steps in order: set up, check the local files, clear journals, update, read the row, parse it,
// tidy up. A false result can come after Init has already changed the members, so such an object
// is not ready for use.
bool CZKDBProj::Load(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    if (guid.GetText().empty() || !Init(guid, rootDir))
        return false;
    // A damaged store would open as a smaller project.
    if (!m_store.CheckLocalFiles())
        return false;
    // SQLite uses a super-journal when one commit spans several database files. Stale ones are
    // cleared only after CheckLocalFiles has accepted the store.
    for (const std::string& name : m_store.RemoveStaleSuperJournals()) {
        if (ZKSmartUnigine::IZKUNContext* engine = context())
            engine->LogMessage(L"removed the super-journal " + CZKTLStrTool::CvtUtf8ToWStr(name) +
                               L" that no store journal names");
    }
    // Done before the row is read, so that an update can still reach the row used below.
    if (m_owner->GetUpdateOnOpen())
        m_owner->UpdateProj(guid, m_resMgr.GetRootDir());
    Json row;
    // The local store is tried first; only if that read fails is the row fetched and read a second
    // time.
    if (!m_store.ReadRow(KIND_PROJ, guid, row) &&
        !(m_store.FetchRow(KIND_PROJ, guid) && m_store.ReadRow(KIND_PROJ, guid, row)))
        return false;
    // A row under this key that carries another id is refused, since ParseProjJson takes the
    // project's GUID from the row.
    if (row[L"id"].AsStr() != guid.GetText())
        return false;
    if (!ParseProjJson(row))
        return false;
    removeImportLeftovers();
    return true;
}

void CZKDBProj::removeImportLeftovers()
{
    // Without a readable assembly table nothing is known to be unused.
    const auto readAsses = [this](std::vector<Json>& asses) {
        // No assembly table counts as a successful read with no assemblies; a table that is there
        // but cannot be read gives false.
        const std::string store = m_store.StorePath(KIND_ASS);
        return !m_store.TableExists(store, m_store.GetTableName(KIND_ASS)) || m_store.ReadRowAry(KIND_ASS, asses);
    };
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(GetRootDir());
    CZKTLStrTool::RemoveEndExDir(folder);
    folder += L"/" + GetFolderName() + L"/modgltf/";
    ZKSmartUnigine::IZKUNContext* engine = context();
    for (const std::wstring& name : detail::RemoveImportLeftovers(folder, readAsses)) {
        if (engine)
            engine->LogMessage(L"removed the import folder modgltf/" + name + L" that no assembly names");
    }
}

bool CZKDBProj::ParseProjJson(const Json& row)
{
    if (isCityType(row[L"type"].AsStr())) {
        const int version = row[L"dataVersion"].AsInt();
        if (version < kDataVersion) {
            m_owner->SetLastError(kTooOld);
            return false;
        }
        if (version > kDataVersion) {
            m_owner->SetLastError(kTooNew);
            return false;
        }
    }
    m_guid.SetText(m_document.Take(row));
    // The image arrives when it can; a missing one does not stop the project.
    try {
        // wait, unlike get, does not hand on an error of the download, and its result is not
        // looked at; loading does pause here until the download has ended.
        m_resMgr.DownloadResAry(L"/" + GetFolderName() + L"/projimage.jpg").wait();
    } catch (const std::exception&) {
    }
    return true;
}

ZKSmartFormat::SZKFTGuid CZKDBProj::GetGuid()
{
    return m_guid;
}

ZKSmartFormat::SZKFTGuid CZKDBProj::GetGuid() const
{
    return m_guid;
}

IZKDBProjMgr* CZKDBProj::GetProjMgr()
{
    return m_owner;
}

IZKDBResMgr* CZKDBProj::GetResMgr()
{
    return &m_resMgr;
}

IZKDBBimMgr* CZKDBProj::GetBimMgr()
{
    return GetType() == L"BIM" ? &m_bimMgr : nullptr;
}

CZKDBDataStore* CZKDBProj::GetDataStore()
{
    return &m_store;
}

std::wstring CZKDBProj::GetFolderName()
{
    return L"proj_" + m_guid.GetText();
}

std::wstring CZKDBProj::GetUnresDir()
{
    return GetFolderName() + L"/unres";
}

ZKIM::GeometryPrimitiveResource::CZKIMPosition CZKDBProj::GetGeoCenter() { return m_document.GetGeoCenter(); }
void CZKDBProj::SetGeoCenter(const CZKIMPosition& centre) { m_document.SetGeoCenter(centre); }
std::wstring CZKDBProj::GetName() { return m_document.Text(L"name"); }
void CZKDBProj::SetName(const std::wstring& name) { m_document.Set(L"name", name); }
std::wstring CZKDBProj::GetType() { return m_document.Type(); }
void CZKDBProj::SetType(const std::wstring& type) { m_document.Set(L"type", type); }
std::wstring CZKDBProj::GetOfficeId() { return m_document.Text(L"officeId"); }
void CZKDBProj::SetOfficeId(const std::wstring& officeId) { m_document.Set(L"officeId", officeId); }
double CZKDBProj::GetWidth() { return m_document.Number(L"width"); }
void CZKDBProj::SetWidth(double width) { m_document.Set(L"width", width); }
double CZKDBProj::GetHeight() { return m_document.Number(L"height"); }
void CZKDBProj::SetHeight(double height) { m_document.Set(L"height", height); }
void CZKDBProj::SetParam(const std::wstring& key, const std::wstring& value) { m_document.SetParam(key, value); }
std::wstring CZKDBProj::GetParam(const std::wstring& key) { return m_document.GetParam(key); }
void CZKDBProj::SetFloorConfig(const std::wstring& config) { m_document.Set(L"floorConfig", config); }
std::wstring CZKDBProj::GetFloorConfig() { return m_document.Text(L"floorConfig"); }
void CZKDBProj::SetAssignProj(const Json& assignProj) { m_document.Set(L"assignProj", assignProj); }
ZKSmartTool::CZKTLJson CZKDBProj::GetAssignProj() { return m_document.GetAssignProj(); }
void CZKDBProj::SetBimResBox(const CZKIMBoundingBox& box) { m_document.SetBimResBox(box); }

bool CZKDBProj::GetBimResBox(CZKIMBoundingBox& box)
{
    if (!m_document.AddBimResCorners(box))
        return false;
    // The box moved by the transform: the box of its eight moved corners.
    const CZKIMPosition low = box.LowPt(), high = box.HighPt();
    CZKIMBoundingBox moved;
    // The three bits of i pick low or high for x, y and z: i = 5 (binary 101) is high x, low y,
    // high z. All eight are needed, since a rotation can make any of them an extreme of the new
    // box; moving only low and high could give a box too small.
    for (int i = 0; i < 8; ++i)
        moved.AddPosition(CZKIMPosition(i & 1 ? high.GetX() : low.GetX(), i & 2 ? high.GetY() : low.GetY(),
                                        i & 4 ? high.GetZ() : low.GetZ()) *
                          m_transf);
    box = moved;
    return true;
}

void CZKDBProj::SetLevelInfoMap(const LevelInfoMap& levels) { m_document.SetLevelInfoMap(levels); }
void CZKDBProj::GetLevelInfoMap(LevelInfoMap& levels) { m_document.GetLevelInfoMap(levels); }
bool CZKDBProj::HasLevelInfoMap() { return m_document.HasLevelInfoMap(); }
void CZKDBProj::Set3DTileMinLvl(int level) { m_document.Set3DTileMinLvl(level); }
int CZKDBProj::Get3DTileMinLvl() { return m_document.Get3DTileMinLvl(); }
void CZKDBProj::SetCode(const std::wstring& code) { m_document.Set(L"code", code); }
std::wstring CZKDBProj::GetCode() { return m_document.Text(L"code"); }
void CZKDBProj::SetDirTree(const Json& tree) { m_document.Set(L"dirTree", tree); }
void CZKDBProj::GetDirTree(Json& tree) { m_document.GetDirTree(tree); }

void CZKDBProj::SetProj4(const std::wstring& proj4)
{
    m_document.Set(L"proj4", proj4);
    // What was derived from the old text must not be used with the new one.
    m_projection.Reset();
}

std::wstring CZKDBProj::GetProj4() { return m_document.Text(L"proj4"); }
void CZKDBProj::SetConfig(const std::wstring& jsonText) { m_document.SetConfig(jsonText); }
std::wstring CZKDBProj::GetConfig() { return m_document.GetConfig(); }

// The path is noted in the document only once the file is saved and marked as changed, so a failed
// save leaves the old entry. SaveImage is called on a copy, because the caller's image is const.
bool CZKDBProj::SetImage(const ZKSmartUnigine::CZKUNImage& image)
{
    const std::wstring resPath = L"/" + GetFolderName() + L"/projimage.jpg";
    const std::wstring file = m_resMgr.GetRootDir() + resPath;
    CZKTLFileTool::CreateAbsentDir(file);
    ZKSmartUnigine::CZKUNImage copy = image;
    if (!copy.SaveImage(file) || !m_resMgr.MarkResChanged(resPath))
        return false;
    m_document.Set(L"image", resPath);
    return true;
}

std::wstring CZKDBProj::GetImagePath()
{
    return m_resMgr.GetAbsPath(L"/" + GetFolderName() + L"/projimage.jpg");
}

// An equal transform ends early, without walking the mods. The new one is stored before the
// refresh, so whatever asks GetTransf during it gets the new value. Mods without an assembly are
// skipped.
void CZKDBProj::SetTransf(const CZKIMTransf& transf)
{
    if (transf == m_transf)
        return;
    m_transf = transf;
    std::vector<CZKDBMod*> mods;
    m_owner->GetModAry(this, mods, std::wstring());
    for (CZKDBMod* mod : mods)
        if (mod->GetAss())
            mod->GetAss()->RefreshTransf();
    m_bimMgr.ApplyBimTransfs();
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBProj::GetTransf()
{
    return m_transf;
}

void CZKDBProj::SetHistory(std::int64_t history)
{
    m_history = history;
    // The store reports through the temporary project it works on; the open one keeps it.
    CZKDBProj* open = m_owner->FindProj(m_guid);
    if (open && open != this)
        open->m_history = history;
}

std::int64_t CZKDBProj::GetHistory()
{
    return m_history;
}

// True only when this call loaded the node: a node already loaded gives false, as does a missing
// engine or a failed download or copy.
bool CZKDBProj::LoadUnresNode()
{
    ZKSmartUnigine::IZKUNContext* engine = context();
    ZKSmartUnigine::IZKUNEngineMgr* mgr = engine ? engine->GetEngineMgr() : nullptr;
    if (!mgr)
        return false;
    const std::wstring folder = GetUnresDir();
    if (engine->IsObjMgrNodeLoaded(folder))
        return false;
    const std::wstring nodeFile = L"/" + folder + L"/objmgr.node";
    // An absent node file is looked up in its folder first and then downloaded; get waits for the
    // end and gives an error text, empty on success.
    if (m_resMgr.GetAbsPath(nodeFile).empty()) {
        if (!m_resMgr.SyncResDirEx(L"/" + folder + L"/", {nodeFile}))
            return false;
        std::wstring error;
        try {
            error = m_resMgr.DownloadResAry(nodeFile).get();
        } catch (const std::exception&) {
            error = L"the node file download was cancelled";
        }
        if (!error.empty())
            return false;
    }
    const std::wstring root = m_resMgr.GetRootDir() + L"/";
    // The engine loads from its own data path, so a project kept under another root is copied
    // there first. The comparison counts on GetDataPath ending in a slash, as root does here.
    if (mgr->GetDataPath() != root &&
        !CZKTLFileTool::CopyDir(root + folder + L"/", mgr->GetDataPath() + folder + L"/"))
        return false;
    return engine->LoadObjMgrNode(folder);
}

// False when there is no engine or no such folder on disk; true says that the unload was asked
// for, not that a node was loaded.
bool CZKDBProj::UnloadUnresNode()
{
    ZKSmartUnigine::IZKUNContext* engine = context();
    if (!engine)
        return false;
    const std::wstring folder = GetUnresDir();
    if (!CZKTLFileTool::IsDirExist(m_resMgr.GetRootDir() + L"/" + folder))
        return false;
    engine->UnloadObjMgrNode(folder);
    return true;
}

// The getter of m_resMgr is not const, hence the cast; it is used only to read the path.
std::wstring CZKDBProj::GetRootDir() const
{
    return const_cast<CZKDBResMgr&>(m_resMgr).GetRootDir();
}

CZKDBNetAccess* CZKDBProj::GetNetAccess() const
{
    return m_owner->GetNetAccess();
}

void CZKDBProj::SetLastError(const std::wstring& text)
{
    m_owner->SetLastError(text);
}

bool CZKDBProj::UploadResChange(const SZKDBResChange& change, bool quick)
{
    return m_resMgr.UploadResChange(change, quick);
}

bool CZKDBProj::SyncResDir(const std::wstring& folder)
{
    return m_resMgr.SyncResDir(folder);
}

bool CZKDBProj::QuickSyncResDir(const std::wstring& folder)
{
    return m_resMgr.QuickSyncResDir(folder);
}

}  // namespace ZKSmartDB
