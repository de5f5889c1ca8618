// The terrain and map tile provider: its services and modes, the coordinate
// frames, the life in the scene and the saved form.
#include "core/db/providers/CZKDBModTileProvider.h"

#include <cmath>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBModTile.h"
#include "core/db/providers/detail/HoleForms.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/gis/CZKTLGdalCvtCoordToWGS84.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

constexpr const wchar_t* kTilesFolderWord = L"tiles";
// Half the side of the square that flat terrain covers at most, in map units.
constexpr double kFlatHalfSide = 100000.0;

// Takes a copy because RemoveEndExDir edits its argument in place. Callers append "/layer.json" or
// compare folders, so "ter/" and "ter" have to give the same result.
std::wstring WithoutEndSeparator(std::wstring text)
{
    CZKTLStrTool::RemoveEndExDir(text);
    return text;
}

}  // namespace

CZKDBModTileProvider::CZKDBModTileProvider(ProjInternal* proj) : m_provider(std::make_unique<SZKDBTileProviderData>())
{
    m_provider->proj = proj;
}

// Running builds reach the provider through a raw pointer, so RemoveInScene waits for them here,
// while m_provider still exists.
CZKDBModTileProvider::~CZKDBModTileProvider()
{
    RemoveInScene();
}

std::wstring CZKDBModTileProvider::GetType() const
{
    return ModType::kTileProvider;
}

// An empty text means success throughout these tasks. The provider has no triangles of its own to
// add, so it succeeds at once.
pplx::task<std::wstring> CZKDBModTileProvider::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

ZKSmartUnigine::IZKUNSceneManager* CZKDBModTileProvider::sceneManager() const
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    return context ? context->GetSceneManager() : nullptr;
}

// Blocks the calling thread until the task ends, and turns an exception into a text so that
// callers only test for empty. task_canceled derives from std::exception, so its handler has to
// come first to give "cancelled".
std::wstring CZKDBModTileProvider::waitFor(pplx::task<std::wstring> task)
{
    try {
        return task.get();
    } catch (const pplx::task_canceled&) {
        return L"cancelled";
    } catch (const std::exception& failure) {
        return CZKTLStrTool::CvtUtf8ToWStr(failure.what());
    }
}

// The result tells callers whether there is an assembly; it is true even when the project has no
// update manager to withdraw from.
bool CZKDBModTileProvider::Withdraw()
{
    CZKDBAss* ass = GetAss();
    if (!ass)
        return false;
    if (UpdateMgrInternal* update = UpdateMgrOf(m_provider->proj))
        update->RemoveProviderAss(ass);
    return true;
}

// Stores the settings first and reads them last: ReadTer builds the layer.json path from GetPath()
// and its URL from terUrl. The result is that of ReadUrl.
bool CZKDBModTileProvider::SetTileUrl(const std::wstring& path, const std::wstring& terUrl, const std::wstring& mapUrl)
{
    {
        std::lock_guard<std::mutex> lock(m_provider->settingsMutex);
        m_provider->terUrl = WithoutEndSeparator(terUrl);
    }
    m_provider->matrixSet.SetServerUrl(mapUrl);
    SetPath(path);
    return ReadUrl();
}

// Does nothing without an assembly. Otherwise the order matters: withdraw, tear down, empty the
// cache, store the new URLs, then read. Reading before the cache is emptied could reuse a file of
// the old service that is still younger than its maximum age.
void CZKDBModTileProvider::ChangeTileUrl(const std::wstring& mapUrl, const std::wstring& terUrl)
{
    CZKDBAss* ass = GetAss();
    if (!Withdraw())
        return;
    SZKDBTileProviderData& data = *m_provider;
    // The holes leave the engine while their records are still known.
    RemoveInScene();
    // Only the provider's own cache folder is emptied; a provider kept
    // elsewhere moves to that folder, so that nothing of the old services is read.
    const std::wstring folder = L"/" + data.proj->GetFolderName() + L"/" + kTilesFolderWord + L"/" + GetGuid().GetText();
    if (WithoutEndSeparator(GetPath()) != folder)
        SetPath(folder);
    // With an empty project folder name the path would begin with "//tiles", outside any project
    // folder, so nothing is deleted then.
    if (IZKDBResMgr* res = data.proj->GetResMgr(); res && !data.proj->GetFolderName().empty())
        CZKTLFileTool::DeleteDirIfExsit(res->GetRootDir() + folder);
    data.matrixSet.SetServerUrl(mapUrl);
    {
        std::lock_guard<std::mutex> lock(data.settingsMutex);
        data.terUrl = WithoutEndSeparator(terUrl);
    }
    // Cleared before ReadUrl, whose last step would otherwise apply the old holes to the new
    // services.
    data.holes.Clear();
    ReadUrl();
    ass->RequestRebuild();
    NotifyModChanged();
}

// mapCenter, the overall box and the tiles' scene coordinates all depend on the project's centre,
// so everything is torn down and read again rather than shifted.
void CZKDBModTileProvider::ChangeProjMapCenterPt()
{
    if (!Withdraw())
        return;
    ReadUrl();
    GetAss()->RequestRebuild();
}

// Hiding is a full teardown, not a flag: builds are waited for and tiles deleted. Showing starts
// again from ReadUrl, and cached files that are still fresh save the downloads.
void CZKDBModTileProvider::SetVisible(bool visible)
{
    if (!Withdraw())
        return;
    if (!visible) {
        RemoveInScene();
        return;
    }
    ReadUrl();
    GetAss()->RequestRebuild();
}

bool CZKDBModTileProvider::GetCenterMapPt(CZKIMPosition& centre) const
{
    if (!m_provider->terMgr)
        return false;
    centre = m_provider->terMgr->GetCenterPt();
    return true;
}

ZKSmartTool::IZKTLCesiumTerMgr* CZKDBModTileProvider::GetTerMgr() const
{
    return m_provider->terMgr.get();
}

std::wstring CZKDBModTileProvider::GetTerUrl() const
{
    std::lock_guard<std::mutex> lock(m_provider->settingsMutex);
    return m_provider->terUrl;
}

CZKIMPosition CZKDBModTileProvider::CvtTerPt(const CZKIMPosition& geographic) const
{
    return m_provider->proj->CvtGeoToLocal(geographic);
}

CZKDBModTileProvider::SetPtr CZKDBModTileProvider::GetMapTileMatrixSet() const
{
    std::lock_guard<std::mutex> lock(m_provider->settingsMutex);
    return m_provider->published;
}

CZKDBModTileProvider::CZKIMBoundingBox CZKDBModTileProvider::GetAllBox() const
{
    std::lock_guard<std::mutex> lock(m_provider->settingsMutex);
    return m_provider->allBox;
}

bool CZKDBModTileProvider::IsFlatTerrain() const
{
    std::lock_guard<std::mutex> lock(m_provider->settingsMutex);
    return m_provider->flatTerrain;
}

// Converts the low and high corners only. AddPosition grows the box, so it stays well ordered even
// if the conversion swaps an axis.
CZKDBModTileProvider::CZKIMBoundingBox CZKDBModTileProvider::GetTerBoxByMapBox(const CZKIMBoundingBox& box) const
{
    CZKIMBoundingBox scene;
    scene.AddPosition(CvtTerPt(box.LowPt()));
    scene.AddPosition(CvtTerPt(box.HighPt()));
    return scene;
}

CZKDBModTileProvider::CZKIMBoundingBox CZKDBModTileProvider::GetTerBoxByProjBox(const CZKIMBoundingBox& box) const
{
    // The extent of a local projection already is in scene coordinates. Any other is shifted by
    // the centre: with a centre x of 500, the range 400 to 900 becomes -100 to 400.
    if (m_provider->matrixSet.localProj)
        return box;
    const auto offset = m_provider->mapCenter.AsVector();
    return CZKIMBoundingBox(box.LowPt() - offset, box.HighPt() - offset);
}

// Tears down first, so GetMapTileMatrixSet gives null while the services are read. If the map
// service is unusable it stays null, and no terrain manager is made.
bool CZKDBModTileProvider::ReadUrl()
{
    SZKDBTileProviderData& data = *m_provider;
    RemoveInScene();
    ReadTileMatrixSet(data.matrixSet);
    if (!data.matrixSet.IsUsable())
        return false;
    ReadTer();
    // Has to be set before the box below, since GetTerBoxByProjBox subtracts it.
    data.mapCenter = data.proj->CvtGeoToLocal(data.proj->GetGeoCenter());
    const CZKIMBoundingBox allBox =
        data.terMgr ? GetTerBoxByMapBox(data.terMgr->GetBox()) : GetTerBoxByProjBox(data.matrixSet.extent);
    {
        std::lock_guard<std::mutex> lock(data.settingsMutex);
        data.allBox = allBox;
        // Tiles get an immutable copy, so matrixSet can be changed later without disturbing a
        // build that holds the old one. The box is stored under the same lock, so whoever sees the
        // new set also finds its box.
        data.published = std::make_shared<const SZKDBTileMatrixSet>(data.matrixSet);
    }
    ApplyStoredHoles();
    return true;
}

void CZKDBModTileProvider::ReadTer()
{
    SZKDBTileProviderData& data = *m_provider;
    const SZKDBTileMatrixSet& set = data.matrixSet;
    // A local projection has no terrain manager; ReadUrl then takes the overall box from the
    // extent of the map service.
    if (set.localProj)
        return;
    data.terMgr.reset(ZKSmartTool::CreateCesiumTerMgr());
    const std::wstring terUrl = GetTerUrl();
    {
        std::lock_guard<std::mutex> lock(data.settingsMutex);
        // An empty terrain URL is what selects flat terrain.
        data.flatTerrain = terUrl.empty();
    }
    if (!terUrl.empty()) {
        const std::wstring layer = GetPath() + L"/ter/layer.json";
        // Not fetched: the manager stays without tiles until the services are read again.
        if (!waitFor(FetchCacheFile(layer, terUrl + L"/layer.json", kServiceMaxAge)).empty())
            return;
        // A layer.json that does not load drops the manager, and ReadUrl falls back to the map
        // extent.
        if (!data.terMgr->LoadLayerJson(GetAbsPath(layer)))
            data.terMgr.reset();
        return;
    }
    ZKSmartTool::CZKTLGdalCvtCoordToWGS84 toDegrees;
    if (!set.IsUsable() || set.epsg == 0 || !toDegrees.ImportEPSG(set.epsg))
        return;
    CZKIMPosition low = set.extent.LowPt();
    CZKIMPosition high = set.extent.HighPt();
    const CZKIMPosition centre((low.GetX() + high.GetX()) / 2, (low.GetY() + high.GetY()) / 2, 0);
    // Each axis is limited on its own, around the centre of the extent. For x from 50000 to 550000
    // the width 500000 exceeds 200000, so x becomes 200000 to 400000.
    if (high.GetX() - low.GetX() > 2 * kFlatHalfSide) {
        low.SetX(centre.GetX() - kFlatHalfSide);
        high.SetX(centre.GetX() + kFlatHalfSide);
    }
    if (high.GetY() - low.GetY() > 2 * kFlatHalfSide) {
        low.SetY(centre.GetY() - kFlatHalfSide);
        high.SetY(centre.GetY() + kFlatHalfSide);
    }
    low.SetZ(0);
    high.SetZ(0);
    // An extent around the map origin is taken as scene coordinates around the project.
    const double tolerance = ZKIM::CZKIMGeoModelConfig::getabs();
    // For example, an extent from -50 to 50 on both axes has its centre at 0 and goes through the
    // project's conversion; one centred at 300000 goes through the EPSG conversion. Both branches
    // leave degrees for InitByBox.
    if (std::fabs(centre.GetX()) <= tolerance && std::fabs(centre.GetY()) <= tolerance) {
        low = data.proj->CvtLocalToGeo(low);
        high = data.proj->CvtLocalToGeo(high);
    } else {
        low = toDegrees.CvtToMapPt(low);
        high = toDegrees.CvtToMapPt(high);
    }
    if (!data.terMgr->InitByBox(low, high))
        data.terMgr.reset();
}

// Ends all that the provider has in the scene but leaves its settings, so ReadUrl can build it up
// again. Builds are waited for before any assembly is deleted, because their continuations use the
// tile.
void CZKDBModTileProvider::RemoveInScene()
{
    SZKDBTileProviderData& data = *m_provider;
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    for (auto& [key, entry] : data.tiles) {
        if (!entry.task)
            continue;
        const std::wstring text = waitFor(*entry.task);
        // The update manager is told the outcome, success or failure, before the task is dropped
        // and the assembly queued for deletion.
        if (update && entry.ass)
            update->FinishBuild(entry.ass, text);
        entry.task.reset();
    }
    data.deadline->WaitForLate();
    std::vector<CZKDBAss*> asses;
    for (const auto& [key, entry] : data.tiles)
        if (entry.ass)
            asses.push_back(entry.ass);
    for (const auto& [key, ass] : data.replaced)
        asses.push_back(ass);
    // Covers both the current assemblies and the replaced ones still waiting to go. Without an
    // update manager to queue them, the provider deletes them itself.
    for (CZKDBAss* ass : asses) {
        if (update)
            update->QueueDelete(ass);
        else
            delete ass;
    }
    // The engine knows each hole by its GUID, so the records must still be there at this point.
    if (ZKSmartUnigine::IZKUNSceneManager* scene = GetAss() ? sceneManager() : nullptr)
        for (const auto& [guid, hole] : data.holes.Records())
            scene->RemoveHole(guid);
    {
        std::lock_guard<std::mutex> lock(data.mutex);
        data.tiles.clear();
        data.terTiles.clear();
        data.replaced.clear();
        data.tileIndex.Clear();
        data.holes.ClearIndex();
    }
    {
        std::lock_guard<std::mutex> lock(data.wallMutex);
        data.walls.clear();
    }
    {
        std::lock_guard<std::mutex> lock(data.settingsMutex);
        // Builds that took the set earlier keep it alive through their shared pointer; new
        // requests get null until ReadUrl publishes again.
        data.published.reset();
    }
    // Tiles use the manager through the raw pointer from GetTerMgr, so it goes only after their
    // builds have ended.
    data.terMgr.reset();
}

void CZKDBModTileProvider::OnRemoveInScene()
{
    if (!GetAss())
        return;
    Withdraw();
    RemoveInScene();
}

void CZKDBModTileProvider::OnAddInScene()
{
    ReadUrl();
}

// Only stores the URLs and hole records. Nothing is fetched or cut until OnAddInScene calls
// ReadUrl, which applies the holes.
bool CZKDBModTileProvider::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    SZKDBTileProviderData& data = *m_provider;
    data.matrixSet.SetServerUrl(properties[L"mapServerUrl"].AsStr());
    {
        std::lock_guard<std::mutex> lock(data.settingsMutex);
        data.terUrl = properties[L"terServerUrl"].AsStr();
    }
    const Json holes = properties[L"holeInfos"];
    for (unsigned long long i = 0; i < holes.GetArySize(); ++i) {
        const Json element = holes[i];
        SZKDBTileHoleRecord hole;
        ReadHoleJson(element, hole.guid, hole.info);
        hole.haveWall = element[L"haveWall"].AsBool();
        hole.wallImage = element[L"wallImage"].AsStr();
        data.holes.Put(hole);
    }
    return true;
}

// "holeInfos" is written only when there are holes, and "wallImage" only when one is set. The keys
// have to match those LoadForwardInfo reads.
bool CZKDBModTileProvider::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    const SZKDBTileProviderData& data = *m_provider;
    properties[L"mapServerUrl"] = data.matrixSet.url;
    properties[L"terServerUrl"] = GetTerUrl();
    if (data.holes.Empty())
        return true;
    Json holes = properties[L"holeInfos"];
    for (const auto& [guid, hole] : data.holes.Records()) {
        Json element = holes.AryPushBack();
        WriteHoleJson(guid, hole.info, element);
        element[L"haveWall"] = hole.haveWall;
        if (!hole.wallImage.empty())
            element[L"wallImage"] = hole.wallImage;
    }
    return true;
}

}  // namespace ZKSmartDB
