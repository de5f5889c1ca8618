#pragma once

// One tile of a terrain and map tile provider ("TILEMESH"): its show data is
// the tile's triangles (quantized-mesh terrain, flat terrain, or a box when
// there is no terrain) cut to the provider's area and draped with the WMTS
// imagery that covers it, fetched through the provider's tile cache. The tile
// also carries the holes of the provider that cut through it.
#include <memory>
#include <set>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/db/readers/SZKDBTileMatrixSet.h"
#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartUnigine {
class CZKUNImage;
}

namespace ZKSmartTool {
class IZKTLCesiumTer;
}

namespace ZKSmartDB {

class CZKDBModTileProvider;
struct SZKDBModTileData;

// An imagery file becomes an engine image: a ".jpg" file that holds no JPEG
// goes through the content decoder, everything else to the engine loader.
// Null when it cannot be read.
std::unique_ptr<ZKSmartUnigine::CZKUNImage> LoadTileImage(const std::wstring& absPath);

class CZKDBModTile : public CZKDBMod
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using SZKTLCesiumTileKey = ZKSmartTool::SZKTLCesiumTileKey;
    using TriPtr = std::shared_ptr<ZKSmartZkg::SZKLGZkgGeoTrangle>;

    // The tiles' material lifts finer levels over coarser ones by this much per level below 20.
    static double InflationCoefficient(std::int32_t level);

    CZKDBModTile();
    ~CZKDBModTile() override;

    std::wstring GetType() const override;
    // The texts of a failure are those of the steps; the tile must outlive the task.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // An own image put on the material also gives the material the tile's holes.
    bool OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description) override;

    // The key counts rows from the north; the terrain tile is null for a map-only tile.
    void SetTileKey(const SZKTLCesiumTileKey& key, ZKSmartTool::IZKTLCesiumTer* terrain,
                    CZKDBModTileProvider* provider);
    const SZKTLCesiumTileKey& GetTileKey() const;
    ZKSmartTool::IZKTLCesiumTer* GetTerrainTile() const;
    // The hole set is read and written from several threads.
    void GetHoleGuidSet(std::set<SZKFTGuid>& holes) const;
    void SetHoleGuidSet(const std::set<SZKFTGuid>& holes);
    // The materials that took the tile's image cut its holes.
    void RefreshHole();
    // The last show data went without (some of) its imagery, which failed.
    bool LacksImagery() const;

protected:
    // False when the tile lies outside the provider's area.
    bool InProviderArea(const CZKIMBoundingBox& tileBox) const;
    // False when the tile lies outside the provider's area; otherwise the
    // triangles are clipped to that area where it cuts the tile.
    bool DealTrangleRangle(ZKSmartZkg::SZKLGZkgGeoTrangle& tri, const CZKIMBoundingBox& tileBox) const;
    // Terrain triangles in scene coordinates.
    pplx::task<std::wstring> GetTerrainTrangle(TriPtr tri);
    // The map tile's path in the provider's cache.
    std::wstring GetTileFile(const SZKDBTileMatrixSet& set, const SZKTLCesiumTileKey& key) const;
    // The map tile into the cache unless it is there and fresh.
    pplx::task<std::wstring> DownloadFile(const std::wstring& relPath, const SZKDBTileMatrixSet& set,
                                          const SZKTLCesiumTileKey& key);

private:
    using SetPtr = std::shared_ptr<const SZKDBTileMatrixSet>;
    using InfoPtr = std::shared_ptr<SZKDBShowInfo>;

    pplx::task<std::wstring> MapOnlyStep(const SetPtr& set, const std::wstring& relPath, const InfoPtr& info);
    // The map tile of a geographic layer, fetched beside the terrain.
    struct SImageryFetch
    {
        SetPtr set;
        pplx::task<std::wstring> download;
    };
    SImageryFetch StartImagery();
    // Ends a build that does not use the imagery it started, once that has arrived.
    pplx::task<std::wstring> EndWithoutImagery(const SImageryFetch& imagery, const std::wstring& reason);
    pplx::task<std::wstring> TerrainImageryStep(const TriPtr& tri, const InfoPtr& info, const SImageryFetch& imagery);
    pplx::task<std::wstring> MosaicStep(const SetPtr& set, const TriPtr& tri, const InfoPtr& info);
    void AddShowItem(const InfoPtr& info, const ZKSmartZkg::SZKLGZkgGeoTrangle& tri, const std::wstring& imageName,
                     bool textureOnly, bool transparent) const;
    // The cached map tile as an engine image; a file that does not read is
    // deleted, so that the next build fetches it again.
    std::unique_ptr<ZKSmartUnigine::CZKUNImage> ReadCachedImage(const std::wstring& relPath) const;
    // Records the image under a new GUID name; its name.
    std::wstring AddTileImage(std::unique_ptr<ZKSmartUnigine::CZKUNImage> image, bool& transparent);
    CZKIMBoundingBox TileBox() const;

    std::unique_ptr<SZKDBModTileData> m_tile;
};

}  // namespace ZKSmartDB
