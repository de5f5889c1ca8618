/*
 * Streams a tiled model into the scene by level of detail. ReadTileset loads the tileset, and
 * OnCamera then walks it from the root on each pass. SelectCurTile creates a mesh object per tile,
 * swaps coarse tiles for finer ones and back, and opens nested tilesets when it reaches them. What
 * a pass knows of a tile is kept in its record in the tile tree, so loads that take several passes
 * are picked up where they stood. Object changes during a pass go through the project's update
 * manager as queued work.
 */
#include "core/db/providers/CZKDBModZKTileProvider.h"

#include <mutex>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/db/providers/detail/TileTree.h"
#include "core/db/providers/detail/TilesetOpening.h"
#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;

// State kept from one camera pass to the next. The tree's records are looked up by tiles of this
// tileset and of nested ones, so both are replaced together.
struct SZKDBZKTileProviderData
{
    CZKTLCesiumTileset tileset;
    // May be null: reading then fails and camera passes do nothing.
    ProjInternal* proj = nullptr;
    detail::CTileTree tree;
    // Held for a whole camera pass and while tiles are placed again.
    std::mutex mutex;
    // The pass being selected, and the placement its tile boxes were made with.
    ZKSmartPyramid::SZKTLCamera camera;
    double viewHeight = 0.0;
    CZKIMTransf placement;
    SZKDBReadReport readReport;
};

CZKDBModZKTileProvider::CZKDBModZKTileProvider(ProjInternal* proj) : m_tiles(std::make_unique<SZKDBZKTileProviderData>())
{
    m_tiles->proj = proj;
}

CZKDBModZKTileProvider::~CZKDBModZKTileProvider()
{
    // Tile objects come from a plain new in CreateAssByTile, so they are removed while m_tiles
    // still lists them.
    RemoveInScene();
}

std::wstring CZKDBModZKTileProvider::GetType() const
{
    return ModType::kZKTileProvider;
}

pplx::task<std::wstring> CZKDBModZKTileProvider::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

bool CZKDBModZKTileProvider::LoadForwardInfo(const Json& /*root*/, const Json& /*properties*/)
{
    return true;
}

bool CZKDBModZKTileProvider::SaveForwardInfo(Json& /*root*/, Json& /*properties*/) const
{
    return true;
}

std::wstring CZKDBModZKTileProvider::setFolder() const
{
    return ContentDir(GetPath());
}

// The path is set first because ReadTileset reads from GetPath. On failure the new path stays set
// and the border is left as it was.
bool CZKDBModZKTileProvider::SetTilesetPath(const std::wstring& path)
{
    SetPath(path);
    if (!ReadTileset())
        return false;
    const CZKIMBoundingBox box = m_tiles->tileset.GetRootTile().GetBox();
    if (box.IsEmpty())
        return false;
    ZKSmartPyramid::SZKTLBorderInfo border;
    // The border is taken with an identity transform, so it stays in the model's own coordinates
    // and need not change when the object moves.
    CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), border);
    SetBorderInfo(border);
    return true;
}

SZKDBReadReport CZKDBModZKTileProvider::GetReadReport() const
{
    return m_tiles->readReport;
}

bool CZKDBModZKTileProvider::ReadTileset()
{
    // The old tiles go first, since the tree's records belong to the tileset about to be replaced.
    RemoveInScene();
    SZKDBZKTileProviderData& data = *m_tiles;
    IZKDBResMgr* res = data.proj ? data.proj->GetResMgr() : nullptr;
    if (!res)
        return false;
    SZKDBReadResult<CZKTLCesiumTileset> read =
        detail::OpenTileset(res->QuickDownloadResAry(GetPath()), *res, GetPath(), detail::EUnreadableCopy::keep);
    data.tileset = std::move(read.model);
    data.readReport = read;
    return read.Ok();
}

// The order matters: the objects are taken from the tree before it is cleared, and the tree is
// cleared before the tiles it refers to are replaced.
void CZKDBModZKTileProvider::RemoveInScene()
{
    SZKDBZKTileProviderData& data = *m_tiles;
    detail::DeleteAssemblies(data.proj, data.tree.SettledAssemblies());
    data.tree.Clear();
    data.tileset = CZKTLCesiumTileset();
}

void CZKDBModZKTileProvider::OnCamera(const ZKSmartPyramid::SZKTLCamera& camera,
                                      const ZKSmartTool::SZKTLFrustum& /*frustum*/, double /*viewWidth*/,
                                      double viewHeight)
{
    SZKDBZKTileProviderData& data = *m_tiles;
    std::lock_guard<std::mutex> lock(data.mutex);
    if (!data.proj || !UpdateMgrOf(data.proj))
        return;
    // The own transform comes first, then the project's. This product serves the tile boxes, which
    // are compared with the camera; the mesh objects get only the own transform.
    const CZKIMTransf placement = GetTransf() * data.proj->GetTransf();
    // Tile boxes are cached with the placement they were made with, so a move of the object or the
    // project has to reset them before the selection.
    if (placement != data.placement) {
        data.placement = placement;
        data.tree.ResetFrames();
    }
    data.camera = camera;
    data.viewHeight = viewHeight;
    data.tree.NextPass();
    bool ready = true;
    const CZKTLCesiumTile& root = data.tileset.GetRootTile();
    SelectCurTile(root, data.tree.Record(root), ready, std::wstring());
}

bool CZKDBModZKTileProvider::IsLoading() const
{
    std::lock_guard<std::mutex> lock(m_tiles->mutex);
    return m_tiles->tree.HasUnfinishedLoads();
}

// One step of the walk. With a tile P and children A and B: P is created and shown first; if it is
// too coarse, A and B are created while P stays; once both are shown, P is deleted. ready is set
// to false when the tile cannot yet cover its area, which makes the caller keep its coarser
// object. The caller must hold the mutex.
void CZKDBModZKTileProvider::SelectCurTile(const CZKTLCesiumTile& tile, detail::STileRecord& record, bool& ready,
                                           const std::wstring& baseDir)
{
    SZKDBZKTileProviderData& data = *m_tiles;
    data.tree.Resolve(tile, record, baseDir);
    const std::vector<CZKTLCesiumTile*>& subTiles = tile.GetSubTileAry();
    const std::vector<detail::STileRecord*>& children = data.tree.Children(tile, record);
    // A tile without content is walked through, as a 3D Tiles tile is: the
    // import writes such roots, and the model must not vanish at a distance.
    if (record.file.empty()) {
        // The children report straight into the caller's flag, so the nearest coarser tile with
        // content waits for them.
        for (std::size_t i = 0; i < subTiles.size(); ++i)
            SelectCurTile(*subTiles[i], *children[i], ready, baseDir);
        return;
    }
    if (!record.boxed) {
        record.box = tile.GetBox() * (data.tree.Transf(tile) * data.placement);
        record.boxed = true;
    }
    const bool fine = CheckGeoError(data.camera, data.viewHeight, record.box, tile);
    if (record.nested) {
        const std::wstring file = record.file;
        const CZKTLCesiumTile* root = data.tree.NestedRoot(
            tile, [this, &tile, &file] { return CreateTilesetTask(tile, file); },
            detail::NestedFailureReport(data.proj));
        if (!root) {
            // Until the nested root is there, the caller's tile has to stay.
            ready = false;
            return;
        }
        // Files inside the nested set are relative to its own folder, so the base folder changes
        // here.
        SelectCurTile(*root, data.tree.Record(*root), ready, ContentDir(file));
        return;
    }
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    // A tile met for the first time gets an object even when it is too coarse, to stand in while
    // its children load. One whose object was dropped for its children gets a new one only when it
    // is fine enough again.
    if (!record.hasEntry || (fine && !record.ass)) {
        CZKDBAss* ass = CreateAssByTile(tile, record);
        data.tree.SetEntry(tile, record, ass);
        record.prepare = PrepareAss(ass);
    }
    if (record.ass) {
        if (record.prepare) {
            if (!record.prepare->is_done()) {
                ready = false;
                return;
            }
            // Resetting the task afterwards makes the rebuild be queued once and not on every
            // pass.
            update->QueueRebuild(record.ass);
            record.prepare.reset();
        }
        // Returning here leaves the children untouched. When the view moves away, the finer tiles
        // therefore stay until this one is shown, and no gap appears between them.
        if (!detail::CTileTree::IsShown(*update, record)) {
            update->RemoveAssBorder(record.ass);
            ready = false;
            return;
        }
    }
    if (fine) {
        for (std::size_t i = 0; i < subTiles.size(); ++i)
            RemoveDepthAss(*subTiles[i], *children[i]);
        return;
    }
    // The children get a flag of their own: while they load, this tile's object still covers the
    // area, so the caller need not wait.
    bool childrenReady = true;
    for (std::size_t i = 0; i < subTiles.size(); ++i)
        SelectCurTile(*subTiles[i], *children[i], childrenReady, baseDir);
    // A leaf keeps its object even when it is too coarse, as nothing finer could replace it.
    if (childrenReady && !subTiles.empty() && record.ass) {
        update->QueueDelete(record.ass);
        detail::CTileTree::DropAss(record);
    }
}

pplx::task<std::wstring> CZKDBModZKTileProvider::PrepareAss(CZKDBAss* /*ass*/)
{
    return pplx::task_from_result(std::wstring());
}

CZKDBAss* CZKDBModZKTileProvider::CreateAssByTile(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    // Kept without the provider's own transform, so that RefreshTileTransf can place the object
    // again from it.
    record.contentTransf = GetContentTransf(tile, record.transf);
    auto mesh = std::make_unique<CZKDBModMesh>();
    mesh->EnableTileMod(true);
    mesh->SetPath(setFolder() + L"/" + record.file);
    mesh->SetTransf(record.contentTransf * GetTransf());
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(tile.GetBox(), CZKIMTransf(), border);
    mesh->SetBorderInfo(border);
    auto* ass = new CZKDBAss(m_tiles->proj);
    ass->SetMod(std::move(mesh));
    return ass;
}

// Removes the objects of this tile and those below it. They are queued for deletion, and a branch
// without entries is left at once.
void CZKDBModZKTileProvider::RemoveDepthAss(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
    if (!detail::CTileTree::HasEntries(record))
        return;
    UpdateMgrInternal* update = UpdateMgrOf(m_tiles->proj);
    m_tiles->tree.EraseEntriesFrom(tile, record, [update](CZKDBAss* ass) { update->QueueDelete(ass); });
}

SZKDBSubTilesetLoad CZKDBModZKTileProvider::CreateTilesetTask(const CZKTLCesiumTile& tile, const std::wstring& file)
{
    SZKDBZKTileProviderData& data = *m_tiles;
    SZKDBSubTilesetLoad load;
    load.tileset = std::make_shared<CZKTLCesiumTileset>();
    IZKDBResMgr* res = data.proj->GetResMgr();
    const std::wstring resPath = setFolder() + L"/" + file;
    // The tile's accumulated transform is handed over as the owner's, which puts the nested root
    // in the place of this tile.
    load.task = detail::OpenNestedTileset(res->QuickDownloadResAry(resPath), *res, resPath, data.tree.Transf(tile),
                                          load.tileset, detail::EUnreadableCopy::keep);
    return load;
}

// Takes the same non-recursive mutex as OnCamera, so it must not be called from within a pass.
// Tiles without an object are skipped and get the new transform when created; the boxes follow at
// the next pass, which sees the changed placement.
void CZKDBModZKTileProvider::RefreshTileTransf()
{
    SZKDBZKTileProviderData& data = *m_tiles;
    std::lock_guard<std::mutex> lock(data.mutex);
    const CZKIMTransf own = GetTransf();
    data.tree.ForEachEntry([&own](const CZKTLCesiumTile&, detail::STileRecord& record) {
        if (!record.ass || !record.ass->GetMod())
            return;
        record.ass->GetMod()->SetTransf(record.contentTransf * own);
        record.ass->RefreshTransf();
    });
}

void CZKDBModZKTileProvider::OnRemoveInScene()
{
    if (CZKDBAss* ass = GetAss())
        if (UpdateMgrInternal* update = UpdateMgrOf(m_tiles->proj))
            update->RemoveProviderAss(ass);
    RemoveInScene();
}

void CZKDBModZKTileProvider::OnAddInScene()
{
    // Removal from the scene cleared the tileset, so it is read again; the tiles follow with the
    // next camera passes.
    ReadTileset();
}

}  // namespace ZKSmartDB
