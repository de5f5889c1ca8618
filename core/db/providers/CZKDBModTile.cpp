// The terrain and map tile: its triangles, the cut to the provider's area,
// the single-tile imagery step, the material and the holes.
#include "core/db/providers/CZKDBModTile.h"

#include <cmath>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/project/CZKDBTool.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/SZKDBModTileData.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// The material of every tile draws with the terrain base material.
constexpr std::int32_t kTerrainMaterialType = 3;

// Wraps a text as a finished task. Along the steps below an empty text means go on, and any other
// text ends the tile with that text as the reason.
pplx::task<std::wstring> Done(const std::wstring& text)
{
    return pplx::task_from_result(text);
}

// Gives a box a fixed height band, so that two boxes treated this way differ only in plan.
CZKDBModTile::CZKIMBoundingBox WithHeights(const CZKDBModTile::CZKIMBoundingBox& box)
{
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    return CZKDBModTile::CZKIMBoundingBox(CZKIMPosition(low.GetX(), low.GetY(), -1000.0),
                                          CZKIMPosition(high.GetX(), high.GetY(), 9000.0));
}

// The area the triangles are cut to: the provider's area in plan, through
// every height of the triangles. Scene heights count from the project's
// centre, so the ground may lie far outside the band the overlap is measured in.
CZKDBModTile::CZKIMBoundingBox PlanCut(const CZKDBModTile::CZKIMBoundingBox& area, const SZKLGZkgGeoTrangle& tri)
{
    CZKDBModTile::CZKIMBoundingBox cut = WithHeights(area);
    // The added points lie on the area's low corner, so they stretch the heights and leave the
    // plan alone: a triangle point at 9500 raises the top from 9000 to 9500.
    for (const CZKIMPosition& position : tri.positions)
        cut.AddPosition(CZKIMPosition(area.LowPt().GetX(), area.LowPt().GetY(), position.GetZ()));
    return cut;
}

}  // namespace

// Grows towards zero with the level: level 0 gives -0.2, level 18 gives -0.02 and level 20 gives
// 0; deeper levels turn positive. The product is formed in float and then widened.
double CZKDBModTile::InflationCoefficient(std::int32_t level)
{
    return double(float(20 - level) * -0.01f);
}

CZKDBModTile::CZKDBModTile() : m_tile(std::make_unique<SZKDBModTileData>()) {}

CZKDBModTile::~CZKDBModTile()
{
    ClearOwn();
}

std::wstring CZKDBModTile::GetType() const
{
    return ModType::kTileMesh;
}

// A null terrain makes this a map-only tile, and a null provider makes GetShowInfo end at once.
// The other area and fetch methods use the provider unchecked.
void CZKDBModTile::SetTileKey(const SZKTLCesiumTileKey& key, ZKSmartTool::IZKTLCesiumTer* terrain,
                              CZKDBModTileProvider* provider)
{
    m_tile->key = key;
    m_tile->terrain = terrain;
    m_tile->provider = provider;
}

const ZKSmartTool::SZKTLCesiumTileKey& CZKDBModTile::GetTileKey() const
{
    return m_tile->key;
}

ZKSmartTool::IZKTLCesiumTer* CZKDBModTile::GetTerrainTile() const
{
    return m_tile->terrain;
}

void CZKDBModTile::GetHoleGuidSet(std::set<SZKFTGuid>& holes) const
{
    std::lock_guard<std::mutex> lock(m_tile->holeMutex);
    holes = m_tile->holes;
}

// Only stores the set. Materials that exist already change when RefreshHole is called; those made
// later receive it in OnMat.
void CZKDBModTile::SetHoleGuidSet(const std::set<SZKFTGuid>& holes)
{
    std::lock_guard<std::mutex> lock(m_tile->holeMutex);
    m_tile->holes = holes;
}

void CZKDBModTile::RefreshHole()
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (!scene)
        return;
    // Held over the whole loop, so the hole set and the own-material set both stay as they are
    // while the materials are updated.
    std::lock_guard<std::mutex> lock(m_tile->holeMutex);
    for (const SZKFTGuid& material : GetOwnMatGuidSet())
        scene->SetMaterialHoles(material, m_tile->holes);
}

bool CZKDBModTile::OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description)
{
    // The lock also keeps RefreshHole off the own-material set while the base adds to it.
    std::lock_guard<std::mutex> lock(m_tile->holeMutex);
    const bool shared = CZKDBMod::OnMat(material, description);
    // Holes are set only on a material for which the base returned false, and an empty set needs
    // no call.
    if (shared || m_tile->holes.empty())
        return shared;
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (scene) {
        SZKFTGuid guid;
        // The material's name is the text of its GUID, which is how the scene finds it here and in
        // RefreshHole.
        guid.SetText(material.GetName());
        scene->SetMaterialHoles(guid, m_tile->holes);
    }
    return shared;
}

// Stays a default box when the tile has no border info.
CZKDBModTile::CZKIMBoundingBox CZKDBModTile::TileBox() const
{
    CZKIMBoundingBox box;
    ZKSmartPyramid::SZKTLBorderInfo border;
    if (GetBorderInfo(border))
        border.GetBox(box);
    return box;
}

bool CZKDBModTile::InProviderArea(const CZKIMBoundingBox& tileBox) const
{
    const CZKIMBoundingBox a = WithHeights(tileBox);
    const CZKIMBoundingBox b = WithHeights(m_tile->provider->GetAllBox());
    const CZKIMPosition aLow = a.LowPt(), aHigh = a.HighPt(), bLow = b.LowPt(), bHigh = b.HighPt();
    // Touching boxes are not apart.
    return !(aLow.GetX() > bHigh.GetX() || aLow.GetY() > bHigh.GetY() || bLow.GetX() > aHigh.GetX() ||
             bLow.GetY() > aHigh.GetY());
}

// Returns false only for a tile apart from the provider's area, which callers report as out of
// range. True does not mean that the triangles were cut.
bool CZKDBModTile::DealTrangleRangle(SZKLGZkgGeoTrangle& tri, const CZKIMBoundingBox& tileBox) const
{
    if (!InProviderArea(tileBox))
        return false;
    const CZKIMBoundingBox a = WithHeights(tileBox);
    const CZKIMBoundingBox b = WithHeights(m_tile->provider->GetAllBox());
    // Cuts when the ratio of tile to area exceeds 0.001 or the reverse ratio is within 0.001 of 1.
    // With 0.0005 one way and 0.5 the other, the triangles stay whole and the tile is still kept.
    if (CZKDBTool::GetBoxOverlapRatio(a, b) > 0.001 || std::fabs(CZKDBTool::GetBoxOverlapRatio(b, a) - 1.0) < 0.001)
        CZKTLGeoTool::ClipGeoTrangle(tri, PlanCut(m_tile->provider->GetAllBox(), tri));
    return true;
}

// True after a GetShowInfo run that showed the terrain without its picture, unless the download
// ended with kNoLevelText. Each run resets it first.
bool CZKDBModTile::LacksImagery() const
{
    return m_tile->lacksImagery;
}

// Without a terrain the map picture alone makes the tile; otherwise terrain and imagery are
// fetched side by side and joined once the terrain is read. The continuations use this object, so
// the tile must outlive the returned task.
pplx::task<std::wstring> CZKDBModTile::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    m_tile->lacksImagery = false;
    CZKDBModTileProvider* provider = m_tile->provider;
    if (!provider)
        return Done(L"no provider");
    if (!m_tile->terrain) {
        const SetPtr set = provider->GetMapTileMatrixSet();
        if (!set)
            return Done(L"error map url");
        const std::wstring relPath = GetTileFile(*set, m_tile->key);
        return DownloadFile(relPath, *set, m_tile->key).then([this, set, relPath, info](const std::wstring& text) {
            return text.empty() ? MapOnlyStep(set, relPath, info) : Done(text);
        });
    }
    auto tri = std::make_shared<SZKLGZkgGeoTrangle>();
    // Both fetches are started before either is waited for; the imagery step then picks up the
    // running download instead of starting after the terrain.
    const pplx::task<std::wstring> terrain = GetTerrainTrangle(tri);
    const SImageryFetch imagery = StartImagery();
    return terrain.then([this, tri, info, imagery](const std::wstring& text) {
        return text.empty() ? TerrainImageryStep(tri, info, imagery) : EndWithoutImagery(imagery, text);
    });
}

// Ends the tile with the given reason, but only after a download already under way has finished,
// so the returned task does not complete while that is still running.
pplx::task<std::wstring> CZKDBModTile::EndWithoutImagery(const SImageryFetch& imagery, const std::wstring& reason)
{
    // No set means that nothing was started. The download is then an empty task, and continuing
    // from it would throw.
    if (!imagery.set)
        return Done(reason);
    const std::wstring relPath = GetTileFile(*imagery.set, m_tile->key);
    return imagery.download.then([this, relPath, reason](const std::wstring& text) {
        // Read once all the same: a broken download is not kept.
        if (text.empty())
            ReadCachedImage(relPath);
        return reason;
    });
}

// Starts early only for a geographic set, whose picture has the same tile key as the terrain. Web
// Mercator imagery is left to MosaicStep.
CZKDBModTile::SImageryFetch CZKDBModTile::StartImagery()
{
    SImageryFetch imagery;
    const SetPtr set = m_tile->provider->GetMapTileMatrixSet();
    // Not for a tile outside the area: it is given up once its terrain is read.
    if (!set || set->epsg != SZKDBTileMatrixSet::kGeographicEpsg || !InProviderArea(TileBox()))
        return imagery;
    imagery.set = set;
    imagery.download = DownloadFile(GetTileFile(*set, m_tile->key), *set, m_tile->key);
    return imagery;
}

// Fills tri with scene positions, either from a generated flat tile or from the cached terrain
// file. Both ways require a map tile set, even though the triangles do not use it.
pplx::task<std::wstring> CZKDBModTile::GetTerrainTrangle(TriPtr tri)
{
    CZKDBModTileProvider* provider = m_tile->provider;
    ZKSmartTool::IZKTLCesiumTer* terrain = m_tile->terrain;
    const auto toScene = [provider](SZKLGZkgGeoTrangle& triangles) {
        const ZKSmartTool::IZKTLCesiumEllipsoid* ellipsoid = ZKSmartTool::GetCesiumEllipsoid();
        // Terrain positions come in radians; they are turned into degrees first, as the provider
        // converts from those to the scene.
        for (CZKIMPosition& position : triangles.positions)
            position = provider->CvtTerPt(ellipsoid->RadianToDegree(position));
    };
    if (provider->IsFlatTerrain()) {
        if (!provider->GetMapTileMatrixSet())
            return Done(L"no map");
        if (!terrain->CreateFlatTer())
            return Done(L"load flat terrain error");
        *tri = static_cast<const SZKLGZkgGeoTrangle&>(terrain->GetTerBuffer());
        // Only the copy in tri is converted. The terrain keeps its own positions, so a later run
        // does not convert them twice.
        toScene(*tri);
        return Done(L"");
    }
    const std::wstring file = terrain->GetTileFile();
    const std::wstring relPath = GetPath() + L"/ter/" + file;
    return provider->FetchCacheFile(relPath, provider->GetTerUrl() + L"/" + file, CZKDBModTileProvider::kTileMaxAge)
        .then([provider, terrain, relPath, tri, toScene](const std::wstring& text) {
            if (!text.empty())
                return text;
            if (!provider->GetMapTileMatrixSet())
                return std::wstring(L"no map");
            // An unreadable file is deleted by the terrain tile, so that the next attempt fetches it again.
            if (!terrain->LoadTerFile(provider->GetAbsPath(relPath)))
                return std::wstring(L"load ter file error");
            if (!ZKSmartTool::CZKTLGdalTool::GetTrangle(terrain->GetTerBuffer(), *tri))
                return std::wstring(L"get trangle error");
            toScene(*tri);
            return std::wstring();
        });
}

pplx::task<std::wstring> CZKDBModTile::TerrainImageryStep(const TriPtr& tri, const InfoPtr& info,
                                                          const SImageryFetch& imagery)
{
    // The range test comes first, so a tile outside the area ends before any further imagery is
    // requested.
    if (!DealTrangleRangle(*tri, TileBox()))
        return EndWithoutImagery(imagery, L"out of range");
    // Read again: the services may have been read anew since the terrain step.
    const SetPtr set = m_tile->provider->GetMapTileMatrixSet();
    if (!set)
        return EndWithoutImagery(imagery, L"no map");
    if (SZKDBTileMatrixSet::IsWebMercator(set->epsg))
        return MosaicStep(set, tri, info);
    if (set->epsg != SZKDBTileMatrixSet::kGeographicEpsg)
        return EndWithoutImagery(imagery, L"no support espg");
    const std::wstring relPath = GetTileFile(*set, m_tile->key);
    // The early download counts only if it was made for this very set object; after the services
    // were read anew the picture is fetched again from the new set.
    const pplx::task<std::wstring> download =
        imagery.set == set ? imagery.download : DownloadFile(relPath, *set, m_tile->key);
    return download.then([this, relPath, tri, info](const std::wstring& text) {
        // Without its imagery the tile is shown untextured.
        std::wstring name;
        bool transparent = false;
        // The cached file is read only after a download without error text. A failed download and
        // an unreadable picture both leave the name empty, and the tile is shown all the same.
        if (auto image = text.empty() ? ReadCachedImage(relPath) : nullptr)
            name = AddTileImage(std::move(image), transparent);
        else if (text != kNoLevelText)
            m_tile->lacksImagery = true;
        AddShowItem(info, *tri, name, true, transparent);
        return std::wstring();
    });
}

// Here the picture is required: without it the tile ends with an error, whereas a terrain tile is
// still shown untextured. The triangles are made from the tile's box, as there is no terrain to
// read.
pplx::task<std::wstring> CZKDBModTile::MapOnlyStep(const SetPtr& /*set*/, const std::wstring& relPath,
                                                   const InfoPtr& info)
{
    if (m_tile->provider->GetAbsPath(relPath).empty())
        return Done(L"no image file");
    auto image = ReadCachedImage(relPath);
    if (!image)
        return Done(L"load image error");
    bool transparent = false;
    const std::wstring name = AddTileImage(std::move(image), transparent);
    const CZKIMBoundingBox box = TileBox();
    SZKLGZkgGeoTrangle tri;
    CZKDBTool::CreateTerTrangle(box, tri);
    if (!DealTrangleRangle(tri, box))
        return Done(L"out of range");
    AddShowItem(info, tri, name, false, false);
    return Done(L"");
}

std::wstring CZKDBModTile::AddTileImage(std::unique_ptr<ZKSmartUnigine::CZKUNImage> image, bool& transparent)
{
    const std::wstring name = CZKTLStrTool::GetNewWGuid();
    // Asked before the move on the next step, after which the image pointer is empty.
    transparent = image->IsHaveAlph();
    AddOwnImage(name, std::move(image));
    return name;
}

// The material description is filled in first, since the item for the triangles is looked up by it
// or added. An empty image name gives an untextured tile.
void CZKDBModTile::AddShowItem(const InfoPtr& info, const SZKLGZkgGeoTrangle& tri, const std::wstring& imageName,
                               bool textureOnly, bool transparent) const
{
    ZKSmartPyramid::SZKTLSurfaceIndex item;
    ZKSmartPyramid::SZKTLMat& mat = item.mat;
    mat.type = kTerrainMaterialType;
    mat.name = imageName;
    mat.geometryInflation = true;
    mat.geometryInflationCoefficient = InflationCoefficient(m_tile->key.level);
    mat.pretrans = true;
    mat.onlyTextureColor = textureOnly;
    mat.flatNormal = true;
    mat.comTransparent = transparent;
    info->FindOrAddItem(item).AddGeoTrangle(tri);
}

}  // namespace ZKSmartDB
