#pragma once

// The WMTS map service of a terrain and map tile provider: the map URL with
// the servers it expands to, the image format, the coordinate system, the
// layer's extent and the tile matrices read from the capabilities document.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB {

// One tile matrix (level). Columns grow with map x from the top-left corner,
// rows grow downwards (decreasing map y).
struct SZKDBTileMatrix
{
    std::wstring identifier;
    std::int32_t tileHeight = 0;
    std::int32_t tileWidth = 0;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition topLeft;
    // Map units per pixel.
    double resolution = 0.0;
    // (MinTileCol, MinTileRow) to (MaxTileCol, MaxTileRow), inclusive.
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox limits;
    bool hasLimits = false;

    bool IsValid() const;
};

struct SZKDBTileMatrixSet
{
    // EPSG codes the record uses for the geographic (equirectangular) and Web Mercator systems.
    static constexpr std::int32_t kGeographicEpsg = 32662;
    static constexpr std::int32_t kWebMercatorEpsg = 900913;

    SZKDBTileMatrixSet() = default;
    SZKDBTileMatrixSet(const SZKDBTileMatrixSet& other);
    SZKDBTileMatrixSet& operator=(const SZKDBTileMatrixSet& other);

    // "png" or "jpg", the extension of the cached tiles.
    std::wstring format;
    std::int32_t epsg = 0;
    bool localProj = false;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox extent;
    std::map<std::uint32_t, SZKDBTileMatrix> levels;
    // As set, with a "domain:" list unexpanded.
    std::wstring url;
    // Shared by the download tasks of all tiles.
    mutable std::atomic<std::uint32_t> nextServer{0};
    std::vector<std::wstring> serverUrls;

    // "prefix domain:{a,b} suffix" stands for "prefix a suffix" and "prefix b suffix".
    void SetServerUrl(std::wstring text);
    // The servers in turn; "" without one. Safe from several threads.
    std::wstring GetNextServerUrl() const;
    // Everything read from the service goes; url and servers stay.
    void Clear();
    // A level, a server, a format and an extent.
    bool IsUsable() const;
    static bool IsWebMercator(std::int32_t code) { return code == kWebMercatorEpsg || code == 3857; }
};

}  // namespace ZKSmartDB
