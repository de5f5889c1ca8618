/*
 * Turns elevation data into triangle meshes with skirts, and wraps GDAL for reference text and
 * image stitching. The elevation sources all end in CvtHeightmapToTrangle, which needs a square
 * grid of 2^k + 1 samples per side; Lerc files and RGBA records get there through gridToTrangle,
 * image files by a resampling read. The simplified mesh then becomes a tile with four edge lists,
 * and GetTrangle adds the skirts. Operations that use GDAL fetch the library themselves and fail
 * without it.
 */
#include "core/tool/gis/CZKTLGdalTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "core/tool/gis/CZKTLLercTool.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// An absolute z, not a depth below the edge.
constexpr double kSkirtHeight = -50.0;
// Must stay a power of two plus one (64 + 1), or CvtHeightmapToTrangle refuses the grid.
constexpr int kElevationImageSize = 65;

// Receiver of the heightmap strip: grid point (x, y) becomes (x * cell, (size - y - 1) * cell, height).
class CWrapperMesh : public ctb::WrapperMesh
{
public:
    // The bounds span size - 1 cells, because n samples have n - 1 gaps: 65 samples at cell 2
    // cover 128 units.
    CWrapperMesh(std::vector<ctb::Coordinate3D<double>>& vertices, std::vector<std::uint32_t>& indices, double cell,
                 int size)
        : ctb::WrapperMesh(ctb::Bounds<double>(0, 0, cell * (size - 1), cell * (size - 1)), vertices, indices, cell,
                           cell)
    {
    }
};

// 2^k nearest to x, ties going up; compared in single precision.
int nearestPowerOfTwo(int x)
{
    // Needs x >= 1, which gridToTrangle checks first. For 100, k is 6, the distances are 36 to 64
    // and 28 to 128, and the result is 128; for 48 both distances are 16 and the tie gives 64.
    const int k = static_cast<int>(std::log2(static_cast<float>(x)));
    const float lower = std::ldexp(1.0f, k);
    const float upper = std::ldexp(1.0f, k + 1);
    return std::fabs(lower - float(x)) < std::fabs(upper - float(x)) ? int(lower) : int(upper);
}

bool resample(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
              std::vector<float>& out)
{
    IZKTLGdal* gdal = GdalLibrary();
    return gdal != nullptr && gdal->ResampleGrid(grid, width, height, outWidth, outHeight, out);
}

// Meshes a width x height grid, resampled first unless it is already (2^n + 1) squared.
bool gridToTrangle(const std::vector<float>& grid, int width, int height, double cellSize, SZKLGZkgGeoTrangle& out)
{
    if (width <= 0 || height <= 0)
        return false;
    const int n = nearestPowerOfTwo(width);
    const int m = nearestPowerOfTwo(height);
    // Spreads the source width over n cells, so the mesh stays width * cellSize wide. 100 columns
    // at cellSize 2 give n = 128 and a cell of 1.5625, and 128 * 1.5625 = 200.
    const double cell = double(width) / n * cellSize;
    // Both sides must round to the same power of two, since CvtHeightmapToTrangle accepts square
    // grids alone: 100 x 120 becomes 129 x 129, while 100 x 40 would be 129 x 33 and is refused.
    if (width == n + 1 && height == m + 1)
        return CZKTLGdalTool::CvtHeightmapToTrangle(grid, width, height, cell, out);
    std::vector<float> heights;
    return resample(grid, width, height, n + 1, m + 1, heights) &&
           CZKTLGdalTool::CvtHeightmapToTrangle(heights, n + 1, m + 1, cell, out);
}

template <typename T>
void appendAsFloat(const std::uint8_t* bytes, std::size_t count, std::vector<float>& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        T value;
        // The values sit in a plain byte buffer, so they are copied out instead of being read
        // through a cast pointer, which would break the aliasing rules.
        std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
        out.push_back(static_cast<float>(value));
    }
}

std::vector<float> firstBandAsFloat(const CZKTLLercTool::SZKTLLercData& data)
{
    // Counts one value per pixel, so the caller must have checked that `valuesPerPixel` is 1.
    const std::size_t count = std::size_t(data.columns) * data.rows;
    std::vector<float> out;
    out.reserve(count);
    const std::uint8_t* bytes = data.data.data();
    // The codes must match the sizes in CZKTLLercTool::ElementSize, or the copy would step wrongly
    // through the bytes. 32-bit integers and doubles can lose precision as floats.
    switch (data.dataType) {
    case 0: appendAsFloat<std::int8_t>(bytes, count, out); break;
    case 1: appendAsFloat<std::uint8_t>(bytes, count, out); break;
    case 2: appendAsFloat<std::int16_t>(bytes, count, out); break;
    case 3: appendAsFloat<std::uint16_t>(bytes, count, out); break;
    case 4: appendAsFloat<std::int32_t>(bytes, count, out); break;
    case 5: appendAsFloat<std::uint32_t>(bytes, count, out); break;
    case 6: appendAsFloat<float>(bytes, count, out); break;
    case 7: appendAsFloat<double>(bytes, count, out); break;
    default: break;
    }
    return out;
}

// Vertices on a bound, each once, in order of first use in the index list.
std::vector<std::int32_t> edgeOf(const std::vector<ctb::Coordinate3D<double>>& vertices,
                                 const std::vector<std::uint32_t>& indices, int component, double bound)
{
    std::vector<std::int32_t> edge;
    std::vector<bool> taken(vertices.size(), false);
    for (std::uint32_t index : indices) {
        // Exact comparison works because the bound was itself taken from one of these vertices,
        // without further arithmetic. Component 0 is x and 1 is y.
        if (!taken[index] && vertices[index][component] == bound) {
            taken[index] = true;
            edge.push_back(static_cast<std::int32_t>(index));
        }
    }
    return edge;
}

}  // namespace

CZKTLGdalTool* CZKTLGdalTool::GetInstance()
{
    // Created on first use, and the language makes that initialisation thread-safe.
    static CZKTLGdalTool instance;
    return &instance;
}

bool CZKTLGdalTool::InitGDAL()
{
    return GdalLibrary() != nullptr;
}

bool CZKTLGdalTool::GetTrangle(const SZKTLCesiumTerBuffer& tile, SZKLGZkgGeoTrangle& out)
{
    // The surface is copied first, so its vertex numbers and indices stay valid and the skirts are
    // appended behind it.
    out = static_cast<const SZKLGZkgGeoTrangle&>(tile);
    if (out.positions.empty())
        return false;
    // The four directions walk the outline counterclockwise seen from above: down the west side,
    // east along the south, up the east side and back west along the north. DealEdge uses one
    // winding for all skirts, so changing a direction would turn that wall's triangles round.
    DealEdge(tile, tile.westIndices, EdgeKey::Y, true, out);
    DealEdge(tile, tile.southIndices, EdgeKey::X, false, out);
    DealEdge(tile, tile.eastIndices, EdgeKey::Y, false, out);
    DealEdge(tile, tile.northIndices, EdgeKey::X, true, out);
    return true;
}

void CZKTLGdalTool::DealEdge(const SZKTLCesiumTerBuffer& tile, const std::vector<std::int32_t>& edge, EdgeKey key,
                             bool descending, SZKLGZkgGeoTrangle& out)
{
    // UVs are extended in step with the positions, or not at all when the tile has no matching
    // set.
    const bool withUvs = tile.uvs.size() == tile.positions.size();
    // The first vertex listed at a key coordinate wins.
    std::map<double, std::int32_t> byKey;
    for (std::int32_t index : edge) {
        // Indices outside the tile are skipped rather than failing the mesh.
        if (index < 0 || std::size_t(index) >= tile.positions.size())
            continue;
        const CZKIMPosition& p = tile.positions[index];
        byKey.emplace(key == EdgeKey::X ? p.GetX() : p.GetY(), index);
    }
    if (byKey.empty())
        return;

    // Skirt vertices are new copies, numbered from here in pairs: the edge point at an even
    // offset, its lowered twin right after it.
    const std::int32_t base = static_cast<std::int32_t>(out.positions.size());
    const auto append = [&](std::int32_t index) {
        CZKIMPosition p = tile.positions[index];
        out.positions.push_back(p);
        p.SetZ(kSkirtHeight);
        out.positions.push_back(p);
        if (withUvs) {
            out.uvs.push_back(tile.uvs[index]);
            out.uvs.push_back(tile.uvs[index]);
        }
    };
    if (descending)
        for (auto entry = byKey.rbegin(); entry != byKey.rend(); ++entry)
            append(entry->second);
    else
        for (const auto& entry : byKey)
            append(entry.second);

    // Each neighbouring pair of edge points gives a wall of two triangles. With base 100 and three
    // points, vertices 100 to 105 form walls at t = 100 and t = 102, 12 indices in all; a single
    // point gives no wall.
    for (std::int32_t k = 0; k + 1 < static_cast<std::int32_t>(byKey.size()); ++k) {
        const std::int32_t t = base + 2 * k;
        out.indices.insert(out.indices.end(), {t, t + 1, t + 2, t + 2, t + 1, t + 3});
    }
}

bool CZKTLGdalTool::CvtHeightmapToTrangle(const std::vector<float>& heights, int width, int height, double cellSize,
                                          SZKLGZkgGeoTrangle& out)
{
    // A power of two has a single bit set, so `span & (span - 1)` is 0 for it: 65 samples give 64
    // & 63 = 0 and pass, 66 give 65 & 64 = 64 and are refused.
    const int span = width - 1;
    if (width != height || span < 1 || (span & (span - 1)) != 0 || heights.size() != std::size_t(width) * height)
        return false;

    // The field gets a bare pointer into this copy, so the copy must stay alive until BuildMesh is
    // done.
    const std::vector<float> grid = heights;
    ctb::chunk::heightfield field(grid.data(), width);
    field.ComputeLevels(cellSize, false);
    std::vector<ctb::Coordinate3D<double>> vertices;
    std::vector<std::uint32_t> indices;
    CWrapperMesh receiver(vertices, indices, cellSize, width);
    field.BuildMesh(receiver);

    // The extent is taken from the mesh vertices themselves, because edgeOf looks for coordinates
    // exactly equal to it. The z parts are not used.
    ctb::Coordinate3D<double> low = vertices.front();
    ctb::Coordinate3D<double> high = vertices.front();
    for (const auto& v : vertices) {
        low = ctb::Coordinate3D<double>(std::min(low.x, v.x), std::min(low.y, v.y), 0);
        high = ctb::Coordinate3D<double>(std::max(high.x, v.x), std::max(high.y, v.y), 0);
    }

    SZKTLCesiumTerBuffer tile;
    tile.positions.reserve(vertices.size());
    tile.uvs.reserve(vertices.size());
    for (const auto& v : vertices) {
        tile.positions.emplace_back(v.x, v.y, v.z);
        // Texture coordinates run from 0 to 1 across the mesh, with v = 0 at the south because y
        // grows northwards.
        tile.uvs.push_back(SZKIMTexCoord{(v.x - low.x) / (high.x - low.x), (v.y - low.y) / (high.y - low.y)});
    }
    tile.indices.assign(indices.begin(), indices.end());
    tile.westIndices = edgeOf(vertices, indices, 0, low.x);
    tile.southIndices = edgeOf(vertices, indices, 1, low.y);
    tile.eastIndices = edgeOf(vertices, indices, 0, high.x);
    tile.northIndices = edgeOf(vertices, indices, 1, high.y);
    return GetTrangle(tile, out);
}

bool CZKTLGdalTool::CvtLercFileToTrangle(const std::wstring& path, double cellSize, SZKLGZkgGeoTrangle& out)
{
    CZKTLLercTool::SZKTLLercData data;
    // One value per pixel is required because firstBandAsFloat takes consecutive elements as
    // neighbouring pixels.
    if (!CZKTLLercTool::DecodeFileToLercData(data, path) || data.valuesPerPixel != 1)
        return false;
    return gridToTrangle(firstBandAsFloat(data), data.columns, data.rows, cellSize, out);
}

bool CZKTLGdalTool::CvtGeoImageToTrangle(const ZKSmartZkg::SZKLGZkgGeoImage& image, double cellSize,
                                         SZKLGZkgGeoTrangle& out)
{
    // Checked before the loop, which takes every fourth byte, the red one, as a height from 0 to
    // 255.
    if (image.pixels.size() != image.PixelByteCount())
        return false;
    std::vector<float> red;
    red.reserve(std::size_t(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        red.push_back(image.pixels[i]);
    return gridToTrangle(red, static_cast<int>(image.width), static_cast<int>(image.height), cellSize, out);
}

bool CZKTLGdalTool::CvtImageFileToTrangle(const std::wstring& path, double cellSize, SZKLGZkgGeoTrangle& out)
{
    IZKTLGdal* gdal = GdalLibrary();
    const std::unique_ptr<IZKTLGdalRaster> raster = gdal != nullptr ? gdal->OpenRaster(path) : nullptr;
    // The height needs the second and third bands, and the read below asks for the first three.
    if (!raster || raster->GetBands() < 3)
        return false;
    constexpr int size = kElevationImageSize;
    constexpr std::size_t bandBytes = std::size_t(size) * size;
    // Red, green and blue resampled to the elevation grid, band after band.
    std::vector<std::uint8_t> bands(3 * bandBytes);
    const int width = raster->GetWidth();
    const int height = raster->GetHeight();
    if (!raster->Read(SZKTLRasterWindow{0, 0, width, height}, 3, bands.data(), size, size))
        return false;
    std::vector<float> heights(bandBytes);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const int g = bands[bandBytes + i];
        const int b = bands[2 * bandBytes + i];
        // Blue counts up for even greens and down for odd ones, so heights run on without a jump:
        // green 4, blue 255 gives 1024 + 255 - 1000 = 279, and green 5, blue 255 gives 1280 - 255
        // - 745 = 280.
        heights[i] = static_cast<float>(g % 2 == 0 ? g * 256 + b - 1000 : g * 256 - b - 745);
    }
    // 65 samples span 64 cells, so a 256-pixel-wide image at cellSize 1 gets cells of 4 and a mesh
    // 256 wide.
    return CvtHeightmapToTrangle(heights, size, size, double(width) / (size - 1) * cellSize, out);
}

bool CZKTLGdalTool::CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4)
{
    IZKTLGdal* gdal = GdalLibrary();
    return gdal != nullptr && gdal->CvtWktToProj4(wkt, proj4);
}

bool CZKTLGdalTool::CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt)
{
    IZKTLGdal* gdal = GdalLibrary();
    return gdal != nullptr && gdal->CvtProj4ToWkt(proj4, wkt);
}

bool CZKTLGdalTool::ImageStitch(const std::vector<std::wstring>& paths, const std::vector<SZKGdalRegionCoord>& regions,
                                const std::wstring& outputPath)
{
    IZKTLGdal* gdal = GdalLibrary();
    if (gdal == nullptr || paths.empty() || paths.size() != regions.size())
        return false;

    // Top and bottom as fractions from the top edge; the caller's regions stay as given.
    std::vector<SZKGdalRegionCoord> fromTop = regions;
    for (SZKGdalRegionCoord& region : fromTop) {
        // A region with top 0.75 and bottom 0.25 becomes 0.25 to 0.75, so bottom minus top is
        // positive and rows count downwards as in the raster.
        region.top = 1 - region.top;
        region.bottom = 1 - region.bottom;
    }
    const auto blockWidth = [](const SZKGdalRegionCoord& r, int w) { return int((r.right - r.left) * w); };
    const auto blockHeight = [](const SZKGdalRegionCoord& r, int h) { return int((r.bottom - r.top) * h); };

    std::unique_ptr<IZKTLGdalRaster> output;
    int bands = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::unique_ptr<IZKTLGdalRaster> source = gdal->OpenRaster(paths[i]);
        if (!source)
            return false;
        const int w = source->GetWidth();
        const int h = source->GetHeight();
        const SZKGdalRegionCoord& region = fromTop[i];
        // The first image fixes the band count and the canvas: its pixel size, applied to the
        // regions of row 0, gives the width, and to those of column 0 the height. Later images
        // must have the same number of bands.
        if (!output) {
            bands = source->GetBands();
            if (bands < 1 || bands > 3)
                return false;
            int outWidth = 0;
            int outHeight = 0;
            for (const SZKGdalRegionCoord& r : fromTop) {
                if (r.row == 0)
                    outWidth += blockWidth(r, w);
                if (r.column == 0)
                    outHeight += blockHeight(r, h);
            }
            output = gdal->CreateRaster(outWidth, outHeight, bands);
            if (!output)
                return false;
        }
        if (source->GetBands() != bands)
            return false;

        const int width = blockWidth(region, w);
        const int height = blockHeight(region, h);
        if (width <= 0 || height <= 0)
            return false;
        int x = 0;
        int y = 0;
        // The block starts after the blocks to its left in the same row and above it in the same
        // column, measured with the current image's size. Two half-width regions of 1000-pixel
        // images in one row land at x = 0 and x = 500.
        for (const SZKGdalRegionCoord& r : fromTop) {
            if (r.row == region.row && r.column < region.column)
                x += blockWidth(r, w);
            if (r.column == region.column && r.row < region.row)
                y += blockHeight(r, h);
        }
        std::vector<std::uint8_t> block(std::size_t(width) * height * bands);
        // Window and buffer have the same size on both sides, so pixels are copied without
        // resampling.
        if (!source->Read(SZKTLRasterWindow{int(w * region.left), int(h * region.top), width, height}, bands,
                          block.data(), width, height) ||
            !output->Write(SZKTLRasterWindow{x, y, width, height}, bands, block.data(), width, height))
            return false;
    }
    // Reached after every block is placed; an earlier failure returns without writing a file.
    return output->SaveAsJpeg(outputPath);
}

}  // namespace ZKSmartTool
