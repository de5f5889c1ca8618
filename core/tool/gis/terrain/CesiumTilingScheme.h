#pragma once

#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// The geographic tiling of the terrain: 2 x 1 tiles at level 0 over the whole
// globe, rectangles in radians, rows counted from the south.
class GeographicTilingScheme
{
public:
    GeographicTilingScheme();
    const SZKTLCesiumRect& Rectangle() const { return m_rectangle; }
    SZKTLCesiumRect TileXYToRectangle(const SZKTLCesiumTileKey& key) const;

private:
    SZKTLCesiumRect m_rectangle;
};

// The Web Mercator tiling of the map images: 2 << level tiles per axis over the
// projected square of side 2 pi R, rows counted from the north.
class WebMercatorTilingScheme
{
public:
    WebMercatorTilingScheme();
    // The scheme's rectangle in radians.
    const SZKTLCesiumRect& Rectangle() const { return m_rectangle; }
    // The projected square in metres.
    const SZKTLCesiumRect& NativeRectangle() const { return m_native; }
    SZKTLCesiumRect TileXYToNativeRectangle(const SZKTLCesiumTileKey& key) const;
    SZKTLCesiumRect TileXYToRectangle(const SZKTLCesiumTileKey& key) const;
    // Position in radians; the key's column and row stay inside the level.
    SZKTLCesiumTileKey PositionToTileXY(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& radians,
                                        int level) const;
    SZKTLCesiumRect RectangleToNativeRectangle(const SZKTLCesiumRect& radians) const;

private:
    SZKTLCesiumRect m_native;
    SZKTLCesiumRect m_rectangle;
};

// The overlap of two rectangles in radians, either of which may cross the
// antimeridian; false when they do not overlap. The sides of `result` are set
// in every case.
bool Intersection(const SZKTLCesiumRect& a, const SZKTLCesiumRect& b, SZKTLCesiumRect& result);

}  // namespace ZKSmartTool
