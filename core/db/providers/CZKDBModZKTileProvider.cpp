#include "core/db/providers/CZKDBModZKTileProvider.h"

#include <mutex>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/providers/ProviderPaths.h"
#include "core/db/providers/detail/TileTree.h"
#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;

struct SZKDBZKTileProviderData
{
    CZKTLCesiumTileset tileset;
    ProjInternal* proj = nullptr;
    detail::CTileTree tree;
    // Held for a whole camera pass and while tiles are placed again.
    std::mutex mutex;
    // The pass being selected, and the placement its tile boxes were made with.
    ZKSmartPyramid::SZKTLCamera camera;
    double viewHeight = 0.0;
    CZKIMTransf placement;
};

CZKDBModZKTileProvider::CZKDBModZKTileProvider(ProjInternal* proj) : m_tiles(std::make_unique<SZKDBZKTileProviderData>())
{
    m_tiles->proj = proj;
}

CZKDBModZKTileProvider::~CZKDBModZKTileProvider()
{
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

bool CZKDBModZKTileProvider::SetTilesetPath(const std::wstring& path)
{
    SetPath(path);
    if (!ReadTileset())
        return false;
    const CZKIMBoundingBox box = m_tiles->tileset.GetRootTile().GetBox();
    if (box.IsEmpty())
        return false;
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), border);
    SetBorderInfo(border);
    return true;
}

bool CZKDBModZKTileProvider::ReadTileset()
{
    RemoveInScene();
    SZKDBZKTileProviderData& data = *m_tiles;
    IZKDBResMgr* res = data.proj ? data.proj->GetResMgr() : nullptr;
    if (!res)
        return false;
    std::wstring text;
    try {
        text = res->QuickDownloadResAry(GetPath()).get();
    } catch (const std::exception&) {
        return false;
    }
    if (!text.empty())
        return false;
    if (!data.tileset.LoadFile(res->GetAbsPath(GetPath()))) {
        data.tileset = CZKTLCesiumTileset();
        return false;
    }
    return true;
}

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
    const CZKIMTransf placement = GetTransf() * data.proj->GetTransf();
    if (placement != data.placement) {
        data.placement = placement;
        data.tree.ResetFrames();
    }
    data.camera = camera;
    data.viewHeight = viewHeight;
    data.tree.NextPass();
    bool ready = true;
    SelectCurTile(data.tileset.GetRootTile(), ready, std::wstring());
}

bool CZKDBModZKTileProvider::IsLoading() const
{
    std::lock_guard<std::mutex> lock(m_tiles->mutex);
    return m_tiles->tree.HasUnfinishedLoads();
}

void CZKDBModZKTileProvider::SelectCurTile(const CZKTLCesiumTile& tile, bool& ready, const std::wstring& baseDir)
{
    SZKDBZKTileProviderData& data = *m_tiles;
    detail::STileRecord& record = data.tree.Resolved(tile, baseDir);
    // A tile without content is walked through, as a 3D Tiles tile is: the
    // import writes such roots, and the model must not vanish at a distance.
    if (record.file.empty()) {
        for (const CZKTLCesiumTile* child : tile.GetSubTileAry())
            SelectCurTile(*child, ready, baseDir);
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
            ready = false;
            return;
        }
        SelectCurTile(*root, ready, ContentDir(file));
        return;
    }
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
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
            update->QueueRebuild(record.ass);
            record.prepare.reset();
        }
        if (!update->IsAssBuilt(record.ass)) {
            update->RemoveAssBorder(record.ass);
            ready = false;
            return;
        }
    }
    if (fine) {
        for (const CZKTLCesiumTile* child : tile.GetSubTileAry())
            RemoveDepthAss(*child);
        return;
    }
    bool childrenReady = true;
    for (const CZKTLCesiumTile* child : tile.GetSubTileAry())
        SelectCurTile(*child, childrenReady, baseDir);
    if (childrenReady && !tile.GetSubTileAry().empty() && record.ass) {
        update->QueueDelete(record.ass);
        record.ass = nullptr;
    }
}

pplx::task<std::wstring> CZKDBModZKTileProvider::PrepareAss(CZKDBAss* /*ass*/)
{
    return pplx::task_from_result(std::wstring());
}

CZKDBAss* CZKDBModZKTileProvider::CreateAssByTile(const CZKTLCesiumTile& tile, detail::STileRecord& record)
{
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

void CZKDBModZKTileProvider::RemoveDepthAss(const CZKTLCesiumTile& tile)
{
    UpdateMgrInternal* update = UpdateMgrOf(m_tiles->proj);
    m_tiles->tree.EraseEntriesFrom(tile, [update](CZKDBAss* ass) { update->QueueDelete(ass); });
}

SZKDBSubTilesetLoad CZKDBModZKTileProvider::CreateTilesetTask(const CZKTLCesiumTile& tile, const std::wstring& file)
{
    SZKDBZKTileProviderData& data = *m_tiles;
    SZKDBSubTilesetLoad load;
    load.tileset = std::make_shared<CZKTLCesiumTileset>();
    IZKDBResMgr* res = data.proj->GetResMgr();
    const std::wstring resPath = setFolder() + L"/" + file;
    const CZKIMTransf ownerTransf = data.tree.Transf(tile);
    auto tileset = load.tileset;
    load.task = res->QuickDownloadResAry(resPath).then(
        [res, resPath, ownerTransf, tileset](const pplx::task<std::wstring>& fetched) {
            try {
                fetched.get();
            } catch (const std::exception&) {
                return false;
            }
            return LoadNestedTileset(*tileset, res->GetAbsPath(resPath), ownerTransf);
        });
    return load;
}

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
    ReadTileset();
}

}  // namespace ZKSmartDB
