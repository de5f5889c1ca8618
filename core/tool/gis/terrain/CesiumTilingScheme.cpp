/*
 * Converts between tile keys and rectangles for two tiling schemes, and intersects rectangles
 * across the antimeridian. The geographic scheme counts rows from the south and has twice as many
 * columns as rows; the Mercator scheme counts rows from the north on a square grid, so their keys
 * are not interchangeable. Mercator tiles are cut in projected units inside m_native and then
 * unprojected, while positions are projected first and then divided into tiles.
 */
#include "core/tool/gis/terrain/CesiumTilingScheme.h"

#include <algorithm>
#include <cmath>

#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

constexpr double kTwoPi = 2.0 * kPi;

SZKTLCesiumRect makeRect(double west, double south, double east, double north)
{
    SZKTLCesiumRect rect;
    rect.west = west;
    rect.south = south;
    rect.east = east;
    rect.north = north;
    rect.width = east - west;
    rect.height = north - south;
    // Set for projected rectangles too, although a period of 2 pi only makes sense for radians;
    // Intersection therefore needs rectangles in radians.
    rect.period = kTwoPi;
    return rect;
}

// Into [-pi, pi], keeping pi itself instead of turning it into -pi.
double wrapLongitude(double x, double period)
{
    // For 3pi/2 the remainder is pi/2, giving -pi/2. For pi the remainder is 0 although the sum is
    // not, so it becomes a full period and the result stays pi; -pi gives a sum of 0 and stays
    // -pi.
    double r = std::fmod(x + kPi, period);
    if (std::fabs(r) < 1e-14 && std::fabs(x + kPi) > 1e-14)
        r = period;
    return r - kPi;
}

double tilesPerAxis(int level)
{
    // Level 0 already has two tiles along each axis, four in all; level 3 has 16 along each.
    return std::ldexp(2.0, level);
}

}  // namespace

GeographicTilingScheme::GeographicTilingScheme() : m_rectangle(makeRect(-kPi, -kHalfPi, kPi, kHalfPi)) {}

SZKTLCesiumRect GeographicTilingScheme::TileXYToRectangle(const SZKTLCesiumTileKey& key) const
{
    const double rows = std::ldexp(1.0, key.level);
    const double w = m_rectangle.width / std::ldexp(2.0, key.level);
    const double h = m_rectangle.height / rows;
    // Row 0 touches the south pole: at level 1, with two rows of height pi/2, it runs from -pi/2
    // to 0. Column 3 of that level runs from pi/2 to pi.
    SZKTLCesiumRect rect = makeRect(key.x * w + m_rectangle.west, m_rectangle.north - (rows - key.y) * h,
                                    (key.x + 1) * w + m_rectangle.west, m_rectangle.north - (rows - key.y - 1) * h);
    // Replaces the differences makeRect took, so tiles of one level have identical sizes without
    // rounding from the edges.
    rect.width = w;
    rect.height = h;
    return rect;
}

WebMercatorTilingScheme::WebMercatorTilingScheme()
{
    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    // Half the equator's length, so the projected world is a square centred on zero.
    const double halfSide = kPi * ellipsoid->GetMaxRadius();
    m_native = makeRect(-halfSide, -halfSide, halfSide, halfSide);
    const CZKIMPosition southWest = ellipsoid->WebMercatorUnproject(CZKIMPosition(-halfSide, -halfSide, 0));
    const CZKIMPosition northEast = ellipsoid->WebMercatorUnproject(CZKIMPosition(halfSide, halfSide, 0));
    m_rectangle = makeRect(southWest.GetX(), southWest.GetY(), northEast.GetX(), northEast.GetY());
}

SZKTLCesiumRect WebMercatorTilingScheme::TileXYToNativeRectangle(const SZKTLCesiumTileKey& key) const
{
    const double n = tilesPerAxis(key.level);
    const double w = (m_native.east - m_native.west) / n;
    const double h = (m_native.north - m_native.south) / n;
    // Row 0 lies at the top. At level 0, tile 0/0 covers the north-west quarter, from -halfSide to
    // 0 across and from 0 to halfSide upwards.
    return makeRect(key.x * w + m_native.west, m_native.north - (key.y + 1) * h, (key.x + 1) * w + m_native.west,
                    m_native.north - key.y * h);
}

SZKTLCesiumRect WebMercatorTilingScheme::TileXYToRectangle(const SZKTLCesiumTileKey& key) const
{
    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    const SZKTLCesiumRect native = TileXYToNativeRectangle(key);
    const CZKIMPosition southWest = ellipsoid->WebMercatorUnproject(CZKIMPosition(native.west, native.south, 0));
    const CZKIMPosition northEast = ellipsoid->WebMercatorUnproject(CZKIMPosition(native.east, native.north, 0));
    return makeRect(southWest.GetX(), southWest.GetY(), northEast.GetX(), northEast.GetY());
}

SZKTLCesiumTileKey WebMercatorTilingScheme::PositionToTileXY(const CZKIMPosition& radians, int level) const
{
    const double n = tilesPerAxis(level);
    const double w = (m_native.east - m_native.west) / n;
    const double h = (m_native.north - m_native.south) / n;
    const CZKIMPosition projected = GetCesiumEllipsoid()->WebMercatorProject(radians);
    const auto index = [n](double value) {
        // A position on the east or south edge divides to exactly n and is pulled back to the last
        // tile, at level 0 from 2 to 1. Positions outside the square get the nearest border tile.
        return static_cast<std::int32_t>(std::clamp(std::trunc(value), 0.0, n - 1));
    };
    SZKTLCesiumTileKey key;
    key.level = level;
    key.x = index((projected.GetX() - m_native.west) / w);
    key.y = index((m_native.north - projected.GetY()) / h);
    return key;
}

SZKTLCesiumRect WebMercatorTilingScheme::RectangleToNativeRectangle(const SZKTLCesiumRect& radians) const
{
    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    // Two corners suffice, because in this projection x depends only on longitude and y only on
    // latitude.
    const CZKIMPosition southWest = ellipsoid->WebMercatorProject(CZKIMPosition(radians.west, radians.south, 0));
    const CZKIMPosition northEast = ellipsoid->WebMercatorProject(CZKIMPosition(radians.east, radians.north, 0));
    return makeRect(southWest.GetX(), southWest.GetY(), northEast.GetX(), northEast.GetY());
}

bool Intersection(const SZKTLCesiumRect& a, const SZKTLCesiumRect& b, SZKTLCesiumRect& result)
{
    const double period = a.period;
    double ae = a.east;
    double aw = a.west;
    double be = b.east;
    double bw = b.west;
    // A rectangle with west above east crosses the antimeridian and is unrolled by one period. In
    // degrees, 170 to -170 against 160 to 175 turns -170 into 190, and the result is 170 to 175.
    if (aw > ae && be > 0)
        ae += period;
    else if (bw > be && ae > 0)
        be += period;
    // Handles the part beyond the antimeridian: for 170 to -170 against -175 to -160, the west
    // edge -175 becomes 185, wins the maximum and wraps back, giving -175 to -170.
    if (aw > ae && bw < 0)
        bw += period;
    else if (bw > be && aw < 0)
        aw += period;

    // The four edges are written even when the function returns false, and width, height and
    // period of the result are not updated.
    result.west = wrapLongitude(std::max(aw, bw), period);
    result.east = wrapLongitude(std::min(ae, be), period);
    result.south = std::max(a.south, b.south);
    result.north = std::min(a.north, b.north);
    if ((a.east > a.west || be > bw) && result.east <= result.west)
        return false;
    // Strict comparison, so rectangles that only share a parallel do not intersect.
    return result.north > result.south;
}

}  // namespace ZKSmartTool
