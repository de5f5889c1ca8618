// The tileset read, the selection by screen-space error, nested tilesets and
// the saved form of the 3D Tiles provider.
#include "core/db/providers/CZKDBMod3DTileProvider.h"

#include <algorithm>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBMod3DTile.h"
#include "core/db/providers/detail/HoleForms.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/db/providers/detail/FetchDeadline.h"
#include "core/db/providers/detail/SZKDB3DTileProviderData.h"
#include "core/db/providers/detail/TilesetOpening.h"
#include "core/db/providers/detail/ViewVolume.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/InlineContinuation.h"
#include "core/tool/util/UrlEscape.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;

namespace {

// The same name serves twice in ReadTileset: behind the provider's folder for the local copy and
// behind the base URL for the request.
constexpr const wchar_t* kTilesetFile = L"tileset.json";
// Together with the project's folder name and the provider's GUID this word forms the one folder
// that Change3DTileUrl may delete.
constexpr const wchar_t* kFolderWord = L"tileset";
// Children's contents fetched ahead at a time, as many as the download threads.
constexpr std::size_t kPrefetchLimit = 8;

}  // namespace

CZKDBMod3DTileProvider::CZKDBMod3DTileProvider(ProjInternal* proj)
    : m_provider(std::make_unique<SZKDB3DTileProviderData>())
{
    m_provider->proj = proj;
}

// Destruction can block, because RemoveInScene waits for late content fetches and for running
// prefetches.
CZKDBMod3DTileProvider::~CZKDBMod3DTileProvider()
{
    RemoveInScene();
}

std::wstring CZKDBMod3DTileProvider::GetType() const
{
    return ModType::k3DTiles;
}

// Finishes at once with the empty text that stands for success and leaves the show data alone.
// What is drawn comes from the tile assemblies that OnCamera has built.
pplx::task<std::wstring> CZKDBMod3DTileProvider::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

// Callers append file names directly: "tiles/7" becomes "tiles/7/" and then
// "tiles/7/tileset.json". An empty path stays empty, since a lone "/" would turn a relative name
// into an absolute one.
std::wstring CZKDBMod3DTileProvider::folder() const
{
    std::wstring path = GetPath();
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    return path;
}

// Null while the provider has no engine context; ReadTileset then still indexes the holes but does
// not hand them to the engine.
ZKSmartUnigine::IZKUNSceneManager* CZKDBMod3DTileProvider::sceneManager() const
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    return context ? context->GetSceneManager() : nullptr;
}

// The deadline object is shared with each tile content through CreateAssByTile. The fetches of the
// tilesets and the prefetches are not given it, so the limit does not reach them.
void CZKDBMod3DTileProvider::SetRequestTimeout(std::chrono::milliseconds limit)
{
    m_provider->deadline->SetLimit(limit);
}

void CZKDBMod3DTileProvider::SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor)
{
    m_provider->fetch->SetAccessor(std::move(accessor));
}

SZKDBReadReport CZKDBMod3DTileProvider::GetReadReport() const
{
    return m_provider->readReport;
}

// The path and the base URL must both be set before the read, which builds the local name and the
// request from them.
bool CZKDBMod3DTileProvider::Set3DTileUrl(const std::wstring& path, const std::wstring& baseUrl)
{
    SetPath(path);
    m_provider->baseUrl = baseUrl;
    return ReadTileset();
}

double CZKDBMod3DTileProvider::Get3DTileLength() const
{
    return m_provider->length;
}

double CZKDBMod3DTileProvider::Get3DTileWidth() const
{
    return m_provider->width;
}

ZKIM::GeometryPrimitiveResource::CZKIMPosition CZKDBMod3DTileProvider::Get3DTileCenterMapPt() const
{
    return m_provider->centreMapPt;
}

// Starts by taking down the former tileset, since tree records and assemblies belong to its tiles.
// After that the new root yields the extents, the map centre and the provider's own border, and
// the stored areas and holes are put back. A false return leaves extents, centre and borders as
// they were before the call.
bool CZKDBMod3DTileProvider::ReadTileset()
{
    RemoveInScene();
    SZKDB3DTileProviderData& data = *m_provider;
    IZKDBResMgr* res = data.proj ? data.proj->GetResMgr() : nullptr;
    if (!res)
        return false;
    const std::wstring file = folder() + kTilesetFile;
    // OpenTileset receives the fetch task but returns a finished result, so this call waits for
    // the download.
    SZKDBReadResult<CZKTLCesiumTileset> read = detail::OpenTileset(
        data.fetch->Fetch(data.proj, file, data.baseUrl + L"/" + kTilesetFile), *res, file,
        detail::EUnreadableCopy::drop);
    // Model and report are both stored before the outcome is tested, so that GetReadReport can
    // also explain a failed read.
    data.tileset = std::move(read.model);
    data.readReport = read;
    if (!read.Ok())
        return false;

    const CZKTLCesiumTile& root = data.tileset.GetRootTile();
    const CZKIMBoundingBox rootBox = root.GetBox();
    // Measured along the box's own axes, before the tile's transform: X from -50 to 150 gives a
    // length of 200.
    data.length = rootBox.HighPt().GetX() - rootBox.LowPt().GetX();
    data.width = rootBox.HighPt().GetY() - rootBox.LowPt().GetY();
    const CZKIMBoundingBox box = rootBox * GetTileTransf(root);
    // Only unflattened content lies in earth-centred coordinates, from which longitude and
    // latitude can be derived. A flattened tileset leaves the centre at its previous value.
    if (!data.flatten3DTiles) {
        CZKIMPosition centre = ZKSmartTool::GetCesiumEllipsoid()->CartesianToCartographic(box.MiddlePt());
        centre.SetZ(0.0);
        data.centreMapPt = centre;
    }
    // A snapshot that CreateAssByTile hands to each tile content. When the project's centre moves
    // it is out of date, which is why ChangeProjMapCenterPt reads the tileset again.
    data.projCentre = data.proj->GetGeoCenter();

    std::vector<SZKDBBorderInfoWrapper> borders;
    // The stored areas keep geographic points and only the copy is converted to local ones.
    // Converting the stored points in place would apply the conversion again at the next read.
    // Flattened areas are taken over unchanged.
    for (const auto& [guid, stored] : data.storedBorders) {
        SZKDBBorderInfoWrapper live = stored;
        if (!data.flatten3DTiles)
            for (CZKIMPosition& point : live.border.border)
                point = data.proj->CvtGeoToLocal(point);
        borders.push_back(live);
    }
    SetBorderInfoWrapperAry(borders);

    SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(data.flatten3DTiles ? box : data.proj->CvtWorldBoxToLocalBox(box), CZKIMTransf(),
                                   border);
    SetBorderInfo(border);

    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    for (const auto& [guid, hole] : data.holes.Records()) {
        if (scene)
            scene->AddHole(guid, hole.info, hole.haveWall);
        AddHoleSpatial(guid);
    }
    return true;
}

// The order matters. The assemblies are collected while the tree still knows them, and the index
// is emptied before they are deleted, so that no lookup can return a deleted one. Then outstanding
// fetches are waited for, and the tree is cleared before the tileset whose tiles its records
// describe. Stored areas and holes are kept, so ReadTileset can put them back.
void CZKDBMod3DTileProvider::RemoveInScene()
{
    SZKDB3DTileProviderData& data = *m_provider;
    const std::vector<CZKDBAss*> asses = data.tree.SettledAssemblies();
    {
        std::lock_guard<std::mutex> lock(data.mutex);
        data.tileIndex.Clear();
    }
    detail::DeleteAssemblies(data.proj, asses);
    data.deadline->WaitForLate();
    for (pplx::task<std::wstring>& prefetch : data.prefetches)
        prefetch.wait();
    data.prefetches.clear();
    data.tree.Clear();
    data.tileset = CZKTLCesiumTileset();
}

void CZKDBMod3DTileProvider::OnCamera(const ZKSmartPyramid::SZKTLCamera& camera,
                                      const ZKSmartTool::SZKTLFrustum& frustum, double /*viewWidth*/,
                                      double viewHeight)
{
    SZKDB3DTileProviderData& data = *m_provider;
    if (!data.proj || !UpdateMgrOf(data.proj))
        return;
    // Tiles are selected in the project's frame, which the engine places by the project transform.
    m_camera = camera;
    // Only the position is moved into the project's frame, for the error test. The frustum stays
    // in the engine's frame, and InView passes the project transform along to bridge the two.
    m_camera.position = camera.position * data.proj->GetTransf().inverse();
    m_frustum = frustum;
    m_viewHeight = viewHeight;
    m_update = UpdateMgrOf(data.proj);
    // Counts the pass before any tile is looked at, because failed contents wait a number of
    // passes for their next try.
    data.tree.NextPass();
    // Finished prefetches free their places: with 8 listed and 3 done, this pass may start 3 more.
    data.prefetches.erase(std::remove_if(data.prefetches.begin(), data.prefetches.end(),
                                         [](const pplx::task<std::wstring>& prefetch) { return prefetch.is_done(); }),
                          data.prefetches.end());
    // The state is not read after the walk, as nothing stands above the root. The directory is
    // empty because the root tileset's content names are relative to the provider's folder.
    SPassState state;
    const CZKTLCesiumTile& root = data.tileset.GetRootTile();
    SelectCurTile(root, data.tree.Record(root), state, std::wstring());
}

bool CZKDBMod3DTileProvider::IsLoading() const
{
    return m_provider->tree.HasUnfinishedLoads();
}

// Computed once per record. CreateAssByTile reads record.box directly, so this must have run for
// the tile before; SelectCurTile sees to that by testing the view ahead of any call to Own.
const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& CZKDBMod3DTileProvider::SceneBox(const CZKTLCesiumTile& tile,
                                                                                         detail::STileRecord& record)
{
    if (!record.boxed) {
        const CZKIMBoundingBox box = tile.GetBox() * m_provider->tree.Transf(tile);
        record.box = m_provider->flatten3DTiles ? box : m_provider->proj->CvtWorldBoxToLocalBox(box);
        record.boxed = true;
    }
    return record.box;
}

bool CZKDBMod3DTileProvider::InView(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    return detail::BoxInView(m_frustum, SceneBox(tile, record), m_provider->proj->GetTransf());
}

// Brings the children's files into the provider's folder early, so that their builds can find them
// there. The outcome of a prefetch is not looked at: a failure shows only when the child is built.
void CZKDBMod3DTileProvider::PrefetchChildren(const CZKTLCesiumTile& tile, detail::STileRecord& record,
                                              const std::wstring& baseDir)
{
    SZKDB3DTileProviderData& data = *m_provider;
    const std::vector<CZKTLCesiumTile*>& subTiles = tile.GetSubTileAry();
    const std::vector<detail::STileRecord*>& children = data.tree.Children(tile, record);
    // The limit covers the whole provider, not one tile. With 6 prefetches running and 4 eligible
    // children, the first 2 are started and the others are left for a later pass.
    for (std::size_t i = 0; i < subTiles.size() && data.prefetches.size() < kPrefetchLimit; ++i) {
        detail::STileRecord& child = *children[i];
        // Must come before the tests below, which need to know the child's file and whether it is
        // a nested tileset.
        data.tree.Resolve(*subTiles[i], child, baseDir);
        if (child.prefetched || child.hasEntry || child.nested || child.file.empty())
            continue;
        // Set whatever the outcome, so each child is prefetched at most once while its record
        // lives.
        child.prefetched = true;
        // The local path keeps the plain file name; only the request is escaped.
        data.prefetches.push_back(
            data.fetch->Fetch(data.proj, folder() + child.file, data.baseUrl + ZKSmartTool::EscapeRequestPath(L"/" + child.file)));
    }
}

// Walks the tree from the top and decides for each tile whether its own content or its children
// are shown. The caller's state is only ever lowered: ready becomes false when something is
// missing, failed becomes true when something broke. A parent reads it to learn whether its
// children can replace it.
void CZKDBMod3DTileProvider::SelectCurTile(const CZKTLCesiumTile& tile, detail::STileRecord& record,
                                           SPassState& state, const std::wstring& baseDir)
{
    SZKDB3DTileProviderData& data = *m_provider;
    data.tree.Resolve(tile, record, baseDir);
    const std::vector<CZKTLCesiumTile*>& subTiles = tile.GetSubTileAry();
    const std::vector<detail::STileRecord*>& children = data.tree.Children(tile, record);
    // A tile without content cannot stand in for anything, so its children are always visited,
    // even out of view. They report straight into the caller's state, as if they were the caller's
    // own children.
    if (record.file.empty()) {
        for (std::size_t i = 0; i < subTiles.size(); ++i)
            SelectCurTile(*subTiles[i], *children[i], state, baseDir);
        return;
    }
    // A tile out of view is not refined: it stands in for its subtree.
    const bool fine = !InView(tile, record) || CheckGeoError(m_camera, m_viewHeight, SceneBox(tile, record), tile);
    // A nested tileset has nothing of its own to draw, so the result of the error test is not used
    // here; its root is tested in turn.
    if (record.nested) {
        SelectNestedTile(tile, record, state);
        return;
    }
    const auto lacking = [&state](EOwn own) {
        state.ready = false;
        state.failed = state.failed || own == EOwn::failed;
    };
    // The tile is shown in place of its children.
    const auto standIn = [&] {
        const EOwn own = Own(tile, record);
        if (own == EOwn::shown)
            RemoveChildren(tile, record);
        else
            lacking(own);
    };
    if (fine) {
        standIn();
        return;
    }
    // Refined: the tile's own content first, unless its children replace it already.
    const bool replaced = record.hasEntry && !record.ass && !record.retry.HasFailed();
    // A replaced tile is not built again, as it would be drawn over its own children.
    if (!replaced) {
        const EOwn own = Own(tile, record);
        if (own != EOwn::shown) {
            if (own == EOwn::loading)
                PrefetchChildren(tile, record, baseDir);
            lacking(own);
            return;
        }
    }
    const bool additive = !tile.IsReplaceRefine();
    // A child that failed waits for its next try: the tile stands in for all
    // of them, and none is drawn over it.
    if (!additive && data.tree.ChildBlocked(tile, record)) {
        standIn();
        return;
    }
    // Kept apart from the caller's state: children still loading do not make this tile unready
    // while its own content is shown.
    SPassState below;
    for (std::size_t i = 0; i < subTiles.size(); ++i)
        SelectCurTile(*subTiles[i], *children[i], below, baseDir);
    // An additive tile's content stays with its children.
    if (additive)
        return;
    // A child failed during this very pass, which the check before the loop could not know yet.
    if (below.failed) {
        standIn();
        return;
    }
    // The test for children protects leaves: with none, below keeps its initial ready value, and a
    // leaf whose error is still too large would lose its content. The assembly must be handed over
    // before DropAss lets go of it.
    if (below.ready && !subTiles.empty() && record.ass) {
        RemoveAss(record.ass);
        detail::CTileTree::DropAss(record);
    }
}

// Moves a tile's content one step per pass. The first call creates the assembly and reports
// loading, later ones ask whether the build has ended, and a successful build leads to shown once
// the update manager has it in the scene. A failed build drops the assembly and reports failed
// until its wait is over; then the next call starts afresh.
CZKDBMod3DTileProvider::EOwn CZKDBMod3DTileProvider::Own(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    SZKDB3DTileProviderData& data = *m_provider;
    if (!record.ass) {
        if (data.tree.Waits(record))
            return EOwn::failed;
        CZKDBAss* ass = CreateAssByTile(tile, record);
        data.tree.SetEntry(tile, record, ass);
        record.prepare = StartBuild(ass);
        return EOwn::loading;
    }
    if (record.prepare) {
        if (!record.prepare->is_done())
            return EOwn::loading;
        // Does not block, since the task is done. An empty text is success, any other text a
        // failure.
        const std::wstring text = record.prepare->get();
        record.prepare.reset();
        if (!text.empty()) {
            data.tree.Failed(record);
            RemoveAss(record.ass);
            detail::CTileTree::DropAss(record);
            return EOwn::failed;
        }
        record.retry.Succeeded();
    }
    return detail::CTileTree::IsShown(*m_update, record) ? EOwn::shown : EOwn::loading;
}

// The continuation takes the task rather than its value, so it also runs when the preparation
// threw or was cancelled, and turns that into a text for Own. It captures the update manager and
// the assembly but not the provider. A refused build yields a finished task with a text, which Own
// counts as a failure on the next pass.
pplx::task<std::wstring> CZKDBMod3DTileProvider::StartBuild(CZKDBAss* ass)
{
    UpdateMgrInternal* update = m_update;
    if (!update->BeginBuild(ass, false))
        return pplx::task_from_result(std::wstring(L"the build was not started"));
    return ass->PrepareShowInfo().then([update, ass](const pplx::task<std::wstring>& prepared) {
        std::wstring text;
        try {
            text = prepared.get();
        } catch (const std::exception&) {
            text = L"cancelled";
        }
        // Also when the provider has let the tile go: a deletion waits for the build's end.
        update->FinishBuild(ass, text);
        return text;
    }, ZKSmartTool::InlineContinuation());
}

void CZKDBMod3DTileProvider::RemoveChildren(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    const std::vector<CZKTLCesiumTile*>& subTiles = tile.GetSubTileAry();
    const std::vector<detail::STileRecord*>& children = m_provider->tree.Children(tile, record);
    for (std::size_t i = 0; i < subTiles.size(); ++i)
        RemoveDepthAss(*subTiles[i], *children[i]);
}

// The nested root is selected with the caller's own state, so to the tiles above it counts like an
// ordinary child.
void CZKDBMod3DTileProvider::SelectNestedTile(const CZKTLCesiumTile& tile, const detail::STileRecord& record,
                                              SPassState& state)
{
    SZKDB3DTileProviderData& data = *m_provider;
    const std::wstring file = record.file;
    const CZKTLCesiumTile* root = data.tree.NestedRoot(
        tile, [this, &tile, &file] { return CreateTilesetTask(tile, file); }, detail::NestedFailureReport(data.proj));
    // The tiles above stay shown while it loads, or after a failure until it is read.
    if (!root) {
        state.ready = false;
        state.failed = state.failed || data.tree.Blocked(tile, record);
        return;
    }
    // Content names inside a nested tileset are relative to that tileset's file, hence the new
    // base directory.
    SelectCurTile(*root, data.tree.Record(*root), state, ContentDir(file));
}

// The tileset object is shared between the task that fills it and the caller. The outer tile's
// transform is passed in because the nested tiles are placed relative to it.
SZKDBSubTilesetLoad CZKDBMod3DTileProvider::CreateTilesetTask(const CZKTLCesiumTile& tile, const std::wstring& file)
{
    SZKDB3DTileProviderData& data = *m_provider;
    SZKDBSubTilesetLoad load;
    load.tileset = std::make_shared<CZKTLCesiumTileset>();
    IZKDBResMgr* res = data.proj->GetResMgr();
    const std::wstring localPath = folder() + file;
    load.task = detail::OpenNestedTileset(
        data.fetch->Fetch(data.proj, localPath, data.baseUrl + ZKSmartTool::EscapeRequestPath(L"/" + file)), *res, localPath,
        data.tree.Transf(tile), load.tileset, detail::EUnreadableCopy::drop);
    return load;
}

CZKDBAss* CZKDBMod3DTileProvider::CreateAssByTile(const CZKTLCesiumTile& tile, const detail::STileRecord& record)
{
    SZKDB3DTileProviderData& data = *m_provider;
    auto mod = std::make_unique<CZKDBMod3DTile>();
    mod->EnableTileMod(true);
    mod->SetPath(folder() + record.file);
    mod->SetCartesianTransf(GetContentTransf(tile, record.transf));
    mod->SetCenterMapPt(data.projCentre);
    mod->SetUrl(data.baseUrl, L"/" + record.file);
    mod->SetIsFlatten3DTiles(data.flatten3DTiles);
    mod->SetFetch(data.fetch, data.deadline);
    SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(record.box, CZKIMTransf(), border);
    mod->SetBorderInfo(border);
    // Taken before the move, since the mod pointer is empty afterwards; the object itself lives on
    // in the assembly.
    CZKDBMod3DTile* content = mod.get();
    auto* ass = new CZKDBAss(data.proj);
    ass->SetMod(std::move(mod));

    // Entering the index and looking up areas and holes form one locked step, so a change made
    // under the same mutex falls wholly before or after it. The mutex is not recursive: the two
    // Select functions called here must not lock it themselves.
    std::lock_guard<std::mutex> lock(data.mutex);
    data.tileIndex.Insert(ass, record.box);
    std::set<SZKFTGuid> guids;
    SelectBorderGuidsByBorderInfo(border, guids);
    content->SetBorderGuidSet(guids);
    guids.clear();
    SelectHoleByBox(record.box, guids);
    content->SetHoleGuidSet(guids);
    return ass;
}

// The caller must let go of its pointer after this call.
void CZKDBMod3DTileProvider::RemoveAss(CZKDBAss* ass)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    // Out of the index first: the update manager may delete it at once.
    data.tileIndex.Remove(ass);
    UpdateMgrOf(data.proj)->QueueDelete(ass);
}

// Runs on every pass for the children of a tile that stands in, so subtrees without entries are
// skipped instead of walked.
void CZKDBMod3DTileProvider::RemoveDepthAss(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    if (detail::CTileTree::HasEntries(record))
        m_provider->tree.EraseEntriesFrom(tile, record, [this](CZKDBAss* ass) { RemoveAss(ass); });
}

// Flattened tiles do not depend on the project's centre and stay as they are. Otherwise the old
// tiles leave the update manager first, and the rebuild is requested only once the new positions
// are known.
void CZKDBMod3DTileProvider::ChangeProjMapCenterPt()
{
    CZKDBAss* ass = GetAss();
    if (m_provider->flatten3DTiles || !ass)
        return;
    if (UpdateMgrInternal* update = UpdateMgrOf(m_provider->proj))
        update->RemoveProviderAss(ass);
    ReadTileset();
    ass->RequestRebuild();
}

void CZKDBMod3DTileProvider::Change3DTileUrl(const std::wstring& baseUrl)
{
    CZKDBAss* ass = GetAss();
    SZKDB3DTileProviderData& data = *m_provider;
    if (!ass || !data.proj)
        return;
    if (UpdateMgrInternal* update = UpdateMgrOf(data.proj))
        update->RemoveProviderAss(ass);
    // ReadTileset would do this too, but too late: the folder is deleted below, and fetches that
    // may still write into it have to end first.
    RemoveInScene();
    ClearLiveBorders();
    // Only the folder named after this provider is deleted; a provider kept
    // elsewhere moves to that folder, so that nothing of the old copy is read.
    const std::wstring projFolder = data.proj->GetFolderName();
    const std::wstring guid = GetGuid().GetText();
    if (!IsProviderFolder(GetPath(), projFolder, kFolderWord, guid))
        SetPath(ProviderFolder(projFolder, kFolderWord, guid) + L"/");
    if (IZKDBResMgr* res = data.proj->GetResMgr())
        CZKTLFileTool::DeleteDirIfExsit(res->GetRootDir() + ProviderFolder(projFolder, kFolderWord, guid));
    data.baseUrl = baseUrl;
    // Emptied before the read, which would otherwise bring the old copy's areas back to life.
    data.storedBorders.clear();
    ReadTileset();
    ass->RequestRebuild();
    NotifyModChanged();
}

// The tileset is emptied as well, so OnAddInScene has to read it again.
void CZKDBMod3DTileProvider::OnRemoveInScene()
{
    if (CZKDBAss* ass = GetAss())
        if (UpdateMgrInternal* update = UpdateMgrOf(m_provider->proj))
            update->RemoveProviderAss(ass);
    RemoveInScene();
}

void CZKDBMod3DTileProvider::OnAddInScene()
{
    ReadTileset();
}

// Only fills the provider's data; nothing is fetched or shown until the tileset is read.
bool CZKDBMod3DTileProvider::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    SZKDB3DTileProviderData& data = *m_provider;
    data.baseUrl = properties[L"baseUrl"].AsStr();
    data.storedBorders.clear();
    const Json borders = properties[L"borderInfos"];
    for (unsigned long long i = 0; i < borders.GetArySize(); ++i) {
        const Json element = borders[i];
        SZKDBBorderInfoWrapper wrapper;
        wrapper.guid.SetText(element[L"guid"].AsStr());
        // The GUID is the key of the stored areas, so an area without one cannot be kept. Of two
        // valid areas with the same GUID, emplace keeps the first.
        if (wrapper.guid.GetText().empty())
            continue;
        wrapper.flatten = element[L"flatten"].AsBool();
        CZKTLGeoTool::CvtJsonToBorderInfo(element, wrapper.border);
        if (wrapper.IsValid())
            data.storedBorders.emplace(wrapper.guid, wrapper);
    }
    data.flatten3DTiles = properties[L"flatten3DTiles"].AsBool();
    const Json holes = properties[L"holeInfos"];
    for (unsigned long long i = 0; i < holes.GetArySize(); ++i) {
        const Json element = holes[i];
        SZKDB3DTileHoleRecord hole;
        ReadHoleJson(element, hole.guid, hole.info);
        data.holes.Put(hole);
    }
    return true;
}

// Writes the stored geographic areas, not the live local ones, so the saved form does not depend
// on the project's centre. Empty lists are left out altogether.
bool CZKDBMod3DTileProvider::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    const SZKDB3DTileProviderData& data = *m_provider;
    properties[L"baseUrl"] = data.baseUrl;
    if (!data.storedBorders.empty()) {
        Json borders = properties[L"borderInfos"];
        for (const auto& [guid, wrapper] : data.storedBorders) {
            Json element = borders.AryPushBack();
            CZKTLGeoTool::CvtBorderInfoToJson(wrapper.border, element);
            element[L"guid"] = guid.GetText();
            element[L"flatten"] = wrapper.flatten;
        }
    }
    properties[L"flatten3DTiles"] = data.flatten3DTiles;
    if (!data.holes.Empty()) {
        Json holes = properties[L"holeInfos"];
        for (const auto& [guid, hole] : data.holes.Records()) {
            Json element = holes.AryPushBack();
            WriteHoleJson(guid, hole.info, element);
        }
    }
    return true;
}

}  // namespace ZKSmartDB
