// The imagery of a terrain and map tile: where map tiles lie in the cache,
// the GetTile request, the engine image of a cached file, and the Web
// Mercator tiles cut and spliced into one texture of a geographic tile.
#include <utility>
#include <vector>

#include "core/db/providers/CZKDBModTile.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/SZKDBModTileData.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/gis/CZKTLGdalImage.h"
#include "core/tool/gis/CZKTLGdalImageCut.h"
#include "core/tool/gis/CZKTLGdalImageSplice.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"
#include "core/tool/util/UrlEscape.h"

namespace ZKSmartDB {

namespace {

// The texture of a Web Mercator tile is always this square, in three channels.
constexpr int kMosaicSize = 256;

}  // namespace

std::unique_ptr<ZKSmartUnigine::CZKUNImage> LoadTileImage(const std::wstring& absPath)
{
    auto image = std::make_unique<ZKSmartUnigine::CZKUNImage>(L"");
    // Services that send PNG under ".jpg": decoded by content.
    if (CZKTLFileTool::GetExtName(absPath) == L".jpg" && !ZKSmartTool::CZKTLComImage::IsJpgFile(absPath)) {
        ZKSmartTool::CZKTLComImage decoded;
        ZKSmartZkg::SZKLGZkgGeoImage raw;
        if (!decoded.LoadFile(absPath) || !decoded.GetZkgGeoImage(raw) || !image->LoadGeoImage(&raw, false))
            return nullptr;
        return image;
    }
    if (!image->LoadFile(absPath, false))
        return nullptr;
    return image;
}

std::unique_ptr<ZKSmartUnigine::CZKUNImage> CZKDBModTile::ReadCachedImage(const std::wstring& relPath) const
{
    const std::wstring absPath = m_tile->provider->GetAbsPath(relPath);
    if (absPath.empty())
        return nullptr;
    auto image = LoadTileImage(absPath);
    if (!image)
        m_tile->provider->DropCacheFile(relPath);
    return image;
}

std::wstring CZKDBModTile::GetTileFile(const SZKDBTileMatrixSet& set, const SZKTLCesiumTileKey& key) const
{
    std::wstring file;
    CZKTLStrTool::FormatStr(file, L"/map/%d/%d/%d.%s", key.level, key.y, key.x, set.format.c_str());
    return GetPath() + file;
}

pplx::task<std::wstring> CZKDBModTile::DownloadFile(const std::wstring& relPath, const SZKDBTileMatrixSet& set,
                                                    const SZKTLCesiumTileKey& key)
{
    if (relPath.empty())
        return pplx::task_from_result(std::wstring(L"in path empty"));
    CZKDBModTileProvider* provider = m_tile->provider;
    const auto level = set.levels.find(std::uint32_t(key.level));
    if (level == set.levels.end()) {
        // A cached tile stays in use, whatever its age.
        const bool cached = !provider->GetAbsPath(relPath).empty();
        return pplx::task_from_result(std::wstring(cached ? L"" : kNoLevelText));
    }
    std::wstring url;
    CZKTLStrTool::FormatStr(url, L"%s&Request=GetTile&TileMatrix=%s&TileRow=%d&TileCol=%d",
                            set.GetNextServerUrl().c_str(), ZKSmartTool::EscapeQueryValue(level->second.identifier).c_str(),
                            key.y, key.x);
    return provider->FetchCacheFile(relPath, url, CZKDBModTileProvider::kTileMaxAge);
}

pplx::task<std::wstring> CZKDBModTile::MosaicStep(const SetPtr& set, const TriPtr& tri, const InfoPtr& info)
{
    using Pieces = std::vector<ZKSmartTool::SZKTLCesiumLodInfo>;
    const auto pieces = std::make_shared<Pieces>(m_tile->terrain->GetLodInfo());
    const auto paths = std::make_shared<std::vector<std::wstring>>();
    std::vector<pplx::task<std::wstring>> downloads;
    for (const ZKSmartTool::SZKTLCesiumLodInfo& piece : *pieces) {
        paths->push_back(GetTileFile(*set, piece.imageKey));
        downloads.push_back(DownloadFile(paths->back(), *set, piece.imageKey));
    }
    pplx::task<std::vector<std::wstring>> joined = ZKSmartTool::JoinTasks(std::move(downloads));
    // A piece whose download failed is missing from the cache and left out,
    // and the tile is built again later.
    return joined.then([this, pieces, paths, tri, info](const std::vector<std::wstring>& texts) {
        // Without GDAL no image opens: the cached ones stay for a later build.
        std::string unloaded;
        if (!ZKSmartTool::GdalLibrary(unloaded))
            return CZKTLStrTool::CvtUtf8ToWStr("the GDAL library cannot be loaded: " + unloaded);
        ZKSmartTool::CZKTLGdalImageSplice canvas(kMosaicSize, kMosaicSize, 3);
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            const std::wstring absPath = m_tile->provider->GetAbsPath((*paths)[i]);
            if (absPath.empty()) {
                if (i < texts.size() && texts[i] != kNoLevelText)
                    m_tile->lacksImagery = true;
                continue;
            }
            const ZKSmartTool::SZKTLCesiumLodInfo& piece = (*pieces)[i];
            ZKSmartTool::CZKTLGdalImageCut cut;
            ZKSmartTool::CZKTLGdalImage image;
            if (!image.Open(absPath)) {
                // Not an image: fetched again by the next build.
                m_tile->provider->DropCacheFile((*paths)[i]);
                m_tile->lacksImagery = true;
                continue;
            }
            if (!cut.CutImage(image, piece.imageUv.west, piece.imageUv.east, piece.imageUv.south,
                              piece.imageUv.north) ||
                cut.GetChannels() == 1)
                continue;
            canvas.SpliceImage(cut, piece.terUv.west, piece.terUv.south, piece.terUv.east - piece.terUv.west,
                               piece.terUv.north - piece.terUv.south);
        }
        ZKSmartZkg::SZKLGZkgGeoImage raw;
        if (!canvas.SaveToZkgGeoImg(raw))
            return std::wstring(L"cImageSplice error");
        auto image = std::make_unique<ZKSmartUnigine::CZKUNImage>(L"");
        if (!image->LoadGeoImage(&raw, false))
            return std::wstring(L"error load image file");
        bool transparent = false;
        const std::wstring name = AddTileImage(std::move(image), transparent);
        AddShowItem(info, *tri, name, true, transparent);
        return std::wstring();
    });
}

}  // namespace ZKSmartDB
