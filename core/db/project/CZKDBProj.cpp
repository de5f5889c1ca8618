// The project object: set-up on its store, loading, the documents and
// properties, the project image, transform and engine-scene folder.
#include "core/db/project/CZKDBProj.h"

#include <cwchar>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/detail/ImportLeftovers.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

constexpr int kDataVersion = 3;
constexpr const wchar_t* kTooOld = L"工程为低版本工程，请先升级";
constexpr const wchar_t* kTooNew = L"低版本不能打开高版本工程";

bool isCityType(const std::wstring& type)
{
    return type == L"CIM" || type == L"SUBCIM";
}

}  // namespace

CZKDBProj::CZKDBProj(CZKDBProjMgr* owner) : m_owner(owner) {}

CZKDBProj::~CZKDBProj() = default;

ZKSmartUnigine::IZKUNContext* CZKDBProj::context() const
{
    IZKDBDrawMgr* draw = m_owner ? m_owner->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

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

bool CZKDBProj::Load(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    if (guid.GetText().empty() || !Init(guid, rootDir))
        return false;
    // A damaged store would open as a smaller project.
    if (!m_store.CheckLocalFiles())
        return false;
    if (m_owner->GetUpdateOnOpen())
        m_owner->UpdateProj(guid, m_resMgr.GetRootDir());
    Json row;
    if (!m_store.ReadRow(KIND_PROJ, guid, row) &&
        !(m_store.FetchRow(KIND_PROJ, guid) && m_store.ReadRow(KIND_PROJ, guid, row)))
        return false;
    if (row[L"id"].AsStr() != guid.GetText())
        return false;
    if (!ParseProjJson(row))
        return false;
    removeImportLeftovers();
    return true;
}

void CZKDBProj::removeImportLeftovers()
{
    std::vector<Json> asses;
    const std::string store = m_store.StorePath(KIND_ASS);
    // Without a readable assembly table nothing is known to be unused.
    if (m_store.TableExists(store, m_store.GetTableName(KIND_ASS)) && !m_store.ReadRowAry(KIND_ASS, asses))
        return;
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(GetRootDir());
    CZKTLStrTool::RemoveEndExDir(folder);
    folder += L"/" + GetFolderName() + L"/modgltf/";
    ZKSmartUnigine::IZKUNContext* engine = context();
    for (const std::wstring& name : detail::RemoveImportLeftovers(folder, asses)) {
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
    m_document = row;
    m_guid.SetText(m_document[L"id"].AsStr());
    m_document.RemoveByObjKey(L"id");
    if (m_document.HasObjKey(L"properties")) {
        m_params = m_document[L"properties"];
        m_document.RemoveByObjKey(L"properties");
    }
    // The image arrives when it can; a missing one does not stop the project.
    try {
        m_resMgr.DownloadResAry(L"/" + GetFolderName() + L"/projimage.jpg").wait();
    } catch (const std::exception&) {
    }
    return true;
}

void CZKDBProj::markChanged()
{
    m_owner->MarkProjChanged(this);
}

void CZKDBProj::setKey(const wchar_t* key, const Json& value)
{
    m_document[key] = value;
    markChanged();
}

std::wstring CZKDBProj::textOf(const wchar_t* key) const
{
    return m_document[key].AsStr();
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

ZKIM::GeometryPrimitiveResource::CZKIMPosition CZKDBProj::GetGeoCenter()
{
    CZKIMPosition centre;
    CZKTLGeoTool::CvtJsonToPt(m_document[L"center"][L"coordinates"], centre);
    return centre;
}

void CZKDBProj::SetGeoCenter(const CZKIMPosition& centre)
{
    Json point;
    point[L"srid"] = 4326;
    point[L"type"] = L"Point";
    Json coordinates = point[L"coordinates"];
    CZKTLGeoTool::CvtPtToJson(centre, coordinates);
    setKey(L"center", point);
}

std::wstring CZKDBProj::GetName() { return textOf(L"name"); }
void CZKDBProj::SetName(const std::wstring& name) { setKey(L"name", name); }
std::wstring CZKDBProj::GetType() { return textOf(L"type"); }
void CZKDBProj::SetType(const std::wstring& type) { setKey(L"type", type); }
std::wstring CZKDBProj::GetOfficeId() { return textOf(L"officeId"); }
void CZKDBProj::SetOfficeId(const std::wstring& officeId) { setKey(L"officeId", officeId); }
double CZKDBProj::GetWidth() { return m_document[L"width"].AsDouble(); }
void CZKDBProj::SetWidth(double width) { setKey(L"width", width); }
double CZKDBProj::GetHeight() { return m_document[L"height"].AsDouble(); }
void CZKDBProj::SetHeight(double height) { setKey(L"height", height); }

void CZKDBProj::SetParam(const std::wstring& key, const std::wstring& value)
{
    m_params[key] = value;
    markChanged();
}

std::wstring CZKDBProj::GetParam(const std::wstring& key)
{
    return static_cast<const Json&>(m_params)[key].AsStr();
}

void CZKDBProj::SetFloorConfig(const std::wstring& config) { setKey(L"floorConfig", config); }
std::wstring CZKDBProj::GetFloorConfig() { return textOf(L"floorConfig"); }
void CZKDBProj::SetAssignProj(const Json& assignProj) { setKey(L"assignProj", assignProj); }

ZKSmartTool::CZKTLJson CZKDBProj::GetAssignProj()
{
    return static_cast<const Json&>(m_document)[L"assignProj"];
}

void CZKDBProj::SetBimResBox(const CZKIMBoundingBox& box)
{
    Json corners;
    CZKTLGeoTool::CvtPtAryToJson({box.LowPt(), box.HighPt()}, corners);
    SetParam(L"Param_BimResBox", corners.Serialize());
}

bool CZKDBProj::GetBimResBox(CZKIMBoundingBox& box)
{
    const std::wstring text = GetParam(L"Param_BimResBox");
    if (text.empty())
        return false;
    Json corners;
    Json::Parse(text, corners);
    std::vector<CZKIMPosition> points;
    if (!CZKTLGeoTool::CvtJsonToPtAry(corners, points) || points.size() != 2)
        return false;
    box.AddPosition(points[0]);
    box.AddPosition(points[1]);
    // The box moved by the transform: the box of its eight moved corners.
    const CZKIMPosition low = box.LowPt(), high = box.HighPt();
    CZKIMBoundingBox moved;
    for (int i = 0; i < 8; ++i)
        moved.AddPosition(CZKIMPosition(i & 1 ? high.GetX() : low.GetX(), i & 2 ? high.GetY() : low.GetY(),
                                        i & 4 ? high.GetZ() : low.GetZ()) *
                          m_transf);
    box = moved;
    return true;
}

void CZKDBProj::SetLevelInfoMap(const LevelInfoMap& levels)
{
    if (levels.empty())
        return;
    Json map;
    for (const auto& [key, level] : levels) {
        Json entry = map[key];
        entry[L"level"] = level.level;
        entry[L"height"] = level.height;
        entry[L"order"] = level.order;
    }
    SetParam(L"Param_LevelInfoMap", map.Serialize());
}

void CZKDBProj::GetLevelInfoMap(LevelInfoMap& levels)
{
    const std::wstring text = GetParam(L"Param_LevelInfoMap");
    if (text.empty())
        return;
    Json map;
    Json::Parse(text, map);
    std::vector<std::wstring> keys;
    map.GetObjKeyAry(keys);
    for (const std::wstring& key : keys) {
        const Json entry = static_cast<const Json&>(map)[key];
        levels.emplace(key, SZKDBLevelInfo{entry[L"level"].AsDouble(), entry[L"height"].AsDouble(),
                                           entry[L"order"].AsInt()});
    }
}

bool CZKDBProj::HasLevelInfoMap()
{
    return !GetParam(L"Param_LevelInfoMap").empty();
}

void CZKDBProj::Set3DTileMinLvl(int level)
{
    SetParam(L"Param_3DTileMinLvl", std::to_wstring(level));
}

int CZKDBProj::Get3DTileMinLvl()
{
    // The leading integer of the text, 0 without one.
    return int(std::wcstol(GetParam(L"Param_3DTileMinLvl").c_str(), nullptr, 10));
}

void CZKDBProj::SetCode(const std::wstring& code) { setKey(L"code", code); }
std::wstring CZKDBProj::GetCode() { return textOf(L"code"); }
void CZKDBProj::SetDirTree(const Json& tree) { setKey(L"dirTree", tree); }

void CZKDBProj::GetDirTree(Json& tree)
{
    if (m_document.HasObjKey(L"dirTree"))
        tree = static_cast<const Json&>(m_document)[L"dirTree"];
}

void CZKDBProj::SetProj4(const std::wstring& proj4)
{
    setKey(L"proj4", proj4);
    m_projection.Reset();
}

std::wstring CZKDBProj::GetProj4() { return textOf(L"proj4"); }

void CZKDBProj::SetConfig(const std::wstring& jsonText)
{
    Json config;
    Json::Parse(jsonText, config);
    setKey(L"config", config);
}

std::wstring CZKDBProj::GetConfig()
{
    return m_document.HasObjKey(L"config") ? static_cast<const Json&>(m_document)[L"config"].Serialize()
                                           : std::wstring();
}

bool CZKDBProj::SetImage(const ZKSmartUnigine::CZKUNImage& image)
{
    const std::wstring resPath = L"/" + GetFolderName() + L"/projimage.jpg";
    const std::wstring file = m_resMgr.GetRootDir() + resPath;
    CZKTLFileTool::CreateAbsentDir(file);
    ZKSmartUnigine::CZKUNImage copy = image;
    if (!copy.SaveImage(file) || !m_resMgr.MarkResChanged(resPath))
        return false;
    setKey(L"image", resPath);
    return true;
}

std::wstring CZKDBProj::GetImagePath()
{
    return m_resMgr.GetAbsPath(L"/" + GetFolderName() + L"/projimage.jpg");
}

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
    if (mgr->GetDataPath() != root &&
        !CZKTLFileTool::CopyDir(root + folder + L"/", mgr->GetDataPath() + folder + L"/"))
        return false;
    return engine->LoadObjMgrNode(folder);
}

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
