#pragma once

// One terrain and imagery layer streamed around the camera ("TILE_PROVIDER"):
// quantized-mesh terrain of a terrain service, or flat terrain, or the map's
// own tiles alone, draped with the tiles of a WMTS map service. The provider
// draws nothing itself: every shown tile is a CZKDBModTile in an assembly of
// its own, made, refined and deleted by the selection on each camera update.
// Holes with walls cut through the tiles are kept here and saved with it.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/db/readers/IZKDBAssetAccessor.h"
#include "core/db/readers/ReadResult.h"
#include "core/db/readers/SZKDBTileMatrixSet.h"
#include "core/db/providers/TileKeys.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {
class IZKTLCesiumTer;
class IZKTLCesiumTerMgr;
}  // namespace ZKSmartTool

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace ZKSmartDB {

class CZKDBModTile;
struct SZKDBTileEntry;
struct SZKDBTileProviderData;

class CZKDBModTileProvider : public CZKDBMod
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using SZKTLCesiumTileKey = ZKSmartTool::SZKTLCesiumTileKey;
    using SetPtr = std::shared_ptr<const SZKDBTileMatrixSet>;

    // A tile is refined once its box would cover more pixels than this.
    static constexpr double kRefinePixels = 700.0;
    // Cached service files older than these are fetched again (the old copy
    // stays when that fails): tiles, and the capabilities and layer.json.
    static constexpr std::chrono::hours kTileMaxAge{24 * 7};
    static constexpr std::chrono::hours kServiceMaxAge{24};

    explicit CZKDBModTileProvider(ProjInternal* proj);
    ~CZKDBModTileProvider() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // "mapServerUrl", "terServerUrl" and "holeInfos" of the second object.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum,
                  double viewWidth, double viewHeight) override;
    // While a tile's show data is being made; asked on the camera thread after its pass.
    bool IsLoading() const override;
    void OnRemoveInScene() override;
    void OnAddInScene() override;

    // The cache folder (relative to the resource root) and the services, then
    // the services read; false when the map service cannot be used.
    bool SetTileUrl(const std::wstring& path, const std::wstring& terUrl, const std::wstring& mapUrl);
    // Other services: the provider's own cache folder is emptied and the holes go.
    void ChangeTileUrl(const std::wstring& mapUrl, const std::wstring& terUrl);
    // After the project's centre moved: the services are read again.
    void ChangeProjMapCenterPt();
    // Degrees; false without a terrain manager.
    bool GetCenterMapPt(CZKIMPosition& centre) const;
    void SetVisible(bool visible);

    // What the tiles read; safe from their task threads.
    ZKSmartTool::IZKTLCesiumTerMgr* GetTerMgr() const;
    std::wstring GetTerUrl() const;
    // Geographic degrees and height to scene coordinates.
    CZKIMPosition CvtTerPt(const CZKIMPosition& geographic) const;
    // The map service while it is usable, else null; the record stays valid
    // for whoever holds it while the services are read again.
    SetPtr GetMapTileMatrixSet() const;
    CZKIMBoundingBox GetAllBox() const;
    bool IsFlatTerrain() const;
    // How long one fetch of a service file may take before it counts as failed.
    void SetRequestTimeout(std::chrono::milliseconds limit);
    // What the service files and tiles are fetched through; the project
    // manager's cloud access unless one is given.
    void SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor);
    // Why the last reading of the map service failed, and its warnings.
    SZKDBReadReport GetReadReport() const;
    // Fetches the URL into the cache file unless it is there and younger than
    // maxAge; requests for one file at a time share one fetch.
    pplx::task<std::wstring> FetchCacheFile(const std::wstring& relPath, const std::wstring& url,
                                            std::chrono::seconds maxAge);
    // Empty when the cache file is missing.
    std::wstring GetAbsPath(const std::wstring& relPath) const;
    // Deletes a cached file that did not read, so that it is fetched again.
    void DropCacheFile(const std::wstring& relPath) const;

    // Holes: a footprint of at least three points and a height not below 0,
    // made closed and counter-clockwise. A GUID given again replaces its hole.
    bool AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall);
    void RemoveHole(const SZKFTGuid& guid);
    // Appends the GUIDs in order.
    void GetAllHole(std::vector<SZKFTGuid>& guids) const;
    bool GetHoleInfo(const SZKFTGuid& guid, ZKSmartPyramid::SZKTLHoleInfo& info, bool& haveWall) const;
    // Copies the image into the project's "holeimage" folder, named by its MD5.
    void SetHoleWallImage(const SZKFTGuid& guid, const std::wstring& imagePath);
    bool GetHoleWallImage(const SZKFTGuid& guid, std::wstring& path) const;
    // Every tile under a hole applies its holes again.
    void RefreshHole();

private:
    using Key = SZKTLCesiumTileKey;
    using Ter = ZKSmartTool::IZKTLCesiumTer;

    bool ReadUrl();
    void ReadTer();
    void ReadTileMatrixSet(SZKDBTileMatrixSet& set);
    void RemoveInScene();
    CZKIMBoundingBox GetTerBoxByMapBox(const CZKIMBoundingBox& box) const;
    CZKIMBoundingBox GetTerBoxByProjBox(const CZKIMBoundingBox& box) const;
    // Withdraws the provider from the camera updates; false without an assembly.
    bool Withdraw();
    ZKSmartUnigine::IZKUNSceneManager* sceneManager() const;
    // Waits for a task of the provider's thread; a cancelled one reads as a failure.
    static std::wstring waitFor(pplx::task<std::wstring> task);

    // Selection.
    void OnDealTile(const ZKSmartPyramid::SZKTLCamera& camera, double viewWidth, double viewHeight, const Key& key,
                    Ter* ter, bool& ready);
    static double GetGeoPixSize(const ZKSmartPyramid::SZKTLCamera& camera, double viewWidth, double viewHeight,
                                const CZKIMBoundingBox& box);
    static void GetLvlTileKeyAryByProjBox(const SZKDBTileMatrixSet& set, const CZKIMBoundingBox& box,
                                          std::uint32_t level, std::vector<Key>& keys);
    void GetProjBoxByTileKey(Ter* ter, const Key& key, CZKIMBoundingBox& box) const;
    // Removes the deeper tiles mostly under the built tile of the entry.
    void RemoveDepthAss(SZKDBTileEntry& entry, const Key& key, Ter* ter);
    CZKDBAss* CreateAssByTileKey(const CZKIMBoundingBox& box, const Key& key, Ter* ter);
    void SelectModTileByBox(const CZKIMBoundingBox& box, std::set<CZKDBModTile*>& tiles);
    // Starts the tile's show data; false when the update manager refuses.
    bool StartTileBuild(CZKDBAss* ass, std::shared_ptr<pplx::task<std::wstring>>& task);
    // Hands a finished build to the update manager, and starts the build
    // again once one that failed (or went without its imagery) has waited
    // its turn.
    void TendTileBuild(SZKDBTileEntry& entry);
    // Deletes the replaced assemblies that have left the scene.
    void DropRemovedReplaced();
    // Ends the finished builds of the tiles the pass no longer walked, which
    // no shown tile swept away, and deletes those tiles.
    void DropUnvisitedBuilds();

    // Holes.
    void ApplyStoredHoles();
    void OnDealHole(const Key& key, CZKDBAss* ass);
    void UpdateHoleWall(const SZKFTGuid& guid, const Key& wallKey);
    void AddHoleSpatial(const SZKFTGuid& guid);
    void RemoveHoleSpatial(const SZKFTGuid& guid);
    void SelectHoleByBox(const CZKIMBoundingBox& box, std::set<SZKFTGuid>& guids);

    std::unique_ptr<SZKDBTileProviderData> m_provider;
};

}  // namespace ZKSmartDB
