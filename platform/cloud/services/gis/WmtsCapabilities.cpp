/*
 * Computes which tiles a layer covers and writes the capabilities XML from the same numbers.
 * MatrixLimits gives the full grid of a level, and LayerLimits cuts it down to the layer's box,
 * after projecting to metres for tile sets other than EPSG:4326. WmtsCapabilities writes each
 * layer with its limits, noting the deepest level per tile set, and then describes each set used
 * once. GetTile checks its requests with LayerLimits too, so the advertised and accepted ranges
 * agree.
 */
#include <cmath>
#include <locale>
#include <algorithm>
#include <map>
#include <sstream>

#include "platform/cloud/services/gis/WmtsService.h"

namespace LocalCloud {

namespace {

constexpr double mercatorHalf = 20037508.3427892;
// At this latitude mercatorY reaches mercatorHalf, which makes the projected world a square as
// wide as it is high.
constexpr double maxMercatorLatitude = 85.0511287798066;
constexpr double pi = 3.14159265358979323846;

// Works one character at a time, so the "&" of an entity just written is not escaped again.
// Apostrophes stay as they are, which is enough for the element text it is used in.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

double mercatorX(double lon)
{
    return lon * mercatorHalf / 180.0;
}

double mercatorY(double lat)
{
    // The projection runs to infinity at the poles, so a layer reaching to latitude 90 is cut at
    // the edge of the square instead.
    lat = std::fmax(-maxMercatorLatitude, std::fmin(maxMercatorLatitude, lat));
    return std::log(std::tan(pi / 4 + lat * pi / 360.0)) * mercatorHalf / pi;
}

long long clampTo(double value, long long last)
{
    const auto index = static_cast<long long>(std::floor(value));
    // Pulls an index outside the matrix to its nearest border: with last 7, -3 becomes 0 and 9
    // becomes 7.
    return index < 0 ? 0 : (index > last ? last : index);
}

// A C-locale stream for numbers.
std::ostringstream xmlStream()
{
    std::ostringstream out;
    // A global locale with digit grouping could otherwise write 1024 as "1,024", which is not a
    // valid number in the document.
    out.imbue(std::locale::classic());
    // The default of six digits would shorten coordinates and scales; 16 keeps 279541132.0143589
    // whole.
    out.precision(16);
    return out;
}

} // namespace

bool IsWmtsTileSet(const std::string& identifier)
{
    return identifier == "EPSG:4326" || identifier == "EPSG:3857";
}

TileLimits MatrixLimits(const std::string& tileSet, int level)
{
    // Rows double with each level, and EPSG:4326 has twice as many columns: level 3 gives rows 0
    // to 7 and columns 0 to 15. The level must not be negative and must be small enough for the
    // shift and the doubling.
    const long long rows = 1LL << level;
    const long long cols = tileSet == "EPSG:4326" ? rows * 2 : rows;
    return {0, rows - 1, 0, cols - 1};
}

TileLimits LayerLimits(const WmtsLayer& layer, int level)
{
    const TileLimits matrix = MatrixLimits(layer.tileSet, level);
    const double tiles = static_cast<double>(1LL << level);
    // Edges are measured from the top left corner of the matrix, columns eastwards and rows
    // downwards, in the same unit as span, the side of one tile. Dividing an edge by span
    // therefore gives a tile index.
    double left, right, top, bottom, span;
    if (layer.tileSet == "EPSG:4326") {
        span = 180.0 / tiles;
        left = layer.west + 180;
        right = layer.east + 180;
        top = 90 - layer.north;
        bottom = 90 - layer.south;
    } else {
        span = 2 * mercatorHalf / tiles;
        left = mercatorX(layer.west) + mercatorHalf;
        right = mercatorX(layer.east) + mercatorHalf;
        top = mercatorHalf - mercatorY(layer.north);
        bottom = mercatorHalf - mercatorY(layer.south);
    }
    // An edge on a tile border belongs to the tile inside the box.
    const double inside = 1e-9;
    // For EPSG:4326 at level 1, a box from 0 to 90 in both directions has span 90, left 180, right
    // 270, top 0 and bottom 90. This gives row 0 and column 2 alone; without the small shift, the
    // far edges would add row 1 and column 3.
    return {clampTo(top / span + inside, matrix.maxRow), clampTo(bottom / span - inside, matrix.maxRow),
            clampTo(left / span + inside, matrix.maxCol), clampTo(right / span - inside, matrix.maxCol)};
}

std::string WmtsCapabilities(const std::vector<WmtsLayer>& layers)
{
    auto out = xmlStream();
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" xmlns:ows=\"http://www.opengis.net/ows/1.1\" "
           "version=\"1.0.0\">\n"
        << "<ows:ServiceIdentification><ows:Title>LocalCloud WMTS</ows:Title>"
           "<ows:ServiceType>OGC WMTS</ows:ServiceType><ows:ServiceTypeVersion>1.0.0</ows:ServiceTypeVersion>"
           "</ows:ServiceIdentification>\n<Contents>\n";
    std::map<std::string, int> setLevels;
    for (const auto& layer : layers) {
        // A set seen for the first time starts at 0, so its level 0 is described even if no layer
        // goes deeper.
        auto& deepest = setLevels[layer.tileSet];
        deepest = std::max(deepest, layer.maxLevel);
        out << "<Layer>\n<ows:Title>" << escaped(layer.identifier) << "</ows:Title>\n"
            << "<ows:WGS84BoundingBox><ows:LowerCorner>" << layer.west << " " << layer.south
            << "</ows:LowerCorner><ows:UpperCorner>" << layer.east << " " << layer.north
            << "</ows:UpperCorner></ows:WGS84BoundingBox>\n";
        if (layer.tileSet == "EPSG:3857")
            out << "<ows:BoundingBox crs=\"urn:ogc:def:crs:EPSG::3857\"><ows:LowerCorner>" << mercatorX(layer.west)
                << " " << mercatorY(layer.south) << "</ows:LowerCorner><ows:UpperCorner>" << mercatorX(layer.east)
                << " " << mercatorY(layer.north) << "</ows:UpperCorner></ows:BoundingBox>\n";
        out << "<ows:Identifier>" << escaped(layer.identifier) << "</ows:Identifier>\n"
            << "<Style isDefault=\"true\"><ows:Identifier>default</ows:Identifier></Style>\n"
            << "<Format>" << escaped(layer.format) << "</Format>\n"
            << "<TileMatrixSetLink><TileMatrixSet>" << layer.tileSet << "</TileMatrixSet><TileMatrixSetLimits>\n";
        for (int level = layer.minLevel; level <= layer.maxLevel; ++level) {
            const auto limits = LayerLimits(layer, level);
            out << "<TileMatrixLimits><TileMatrix>" << layer.tileSet << ":" << level << "</TileMatrix><MinTileRow>"
                << limits.minRow << "</MinTileRow><MaxTileRow>" << limits.maxRow << "</MaxTileRow><MinTileCol>"
                << limits.minCol << "</MinTileCol><MaxTileCol>" << limits.maxCol << "</MaxTileCol></TileMatrixLimits>\n";
        }
        out << "</TileMatrixSetLimits></TileMatrixSetLink>\n</Layer>\n";
    }
    // Matrices are listed from level 0 even when the layers start deeper; the limits written above
    // tell which levels a layer really has.
    for (const auto& [set, deepest] : setLevels) {
        const bool geographic = set == "EPSG:4326";
        out << "<TileMatrixSet>\n<ows:Identifier>" << set << "</ows:Identifier>\n<ows:SupportedCRS>"
            << (geographic ? "urn:ogc:def:crs:EPSG::4326" : "urn:ogc:def:crs:EPSG::3857") << "</ows:SupportedCRS>\n";
        for (int level = 0; level <= deepest; ++level) {
            const auto matrix = MatrixLimits(set, level);
            // The scale halves with each level. EPSG:4326 starts at half the other value because
            // its level 0 already spans the world with two tiles, not one.
            const double scale = (geographic ? 279541132.0143589 : 559082264.0287178) / static_cast<double>(1LL << level);
            out << "<TileMatrix><ows:Identifier>" << set << ":" << level << "</ows:Identifier><ScaleDenominator>"
                << scale << "</ScaleDenominator><TopLeftCorner>"
                << (geographic ? "90 -180" : "-20037508.3427892 20037508.3427892")
                << "</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>"
                << matrix.maxCol + 1 << "</MatrixWidth><MatrixHeight>" << matrix.maxRow + 1
                << "</MatrixHeight></TileMatrix>\n";
        }
        out << "</TileMatrixSet>\n";
    }
    out << "</Contents>\n</Capabilities>\n";
    return out.str();
}

} // namespace LocalCloud
