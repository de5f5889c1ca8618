#include "core/tool/gis/CZKTLGdalTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "core/tool/gis/CZKTLLercTool.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

constexpr double kSkirtHeight = -50.0;
constexpr int kElevationImageSize = 65;

struct DatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Receiver of the heightmap strip: grid point (x, y) becomes (x * cell, (size - y - 1) * cell, height).
class CWrapperMesh : public ctb::WrapperMesh
{
public:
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
    const int k = static_cast<int>(std::log2(static_cast<float>(x)));
    const float lower = std::ldexp(1.0f, k);
    const float upper = std::ldexp(1.0f, k + 1);
    return std::fabs(lower - float(x)) < std::fabs(upper - float(x)) ? int(lower) : int(upper);
}

GDALDriver* driverByName(const char* name)
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
    return GetGDALDriverManager()->GetDriverByName(name);
}

DatasetPtr openReadOnly(const std::wstring& path)
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
    const std::string native = detail::toNativePath(path).string();
    return DatasetPtr(GDALDataset::Open(native.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// Resamples a width x height grid to outWidth x outHeight through an in-memory raster.
bool resample(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
              std::vector<float>& out)
{
    GDALDriver* memory = driverByName("MEM");
    if (memory == nullptr)
        return false;
    DatasetPtr raster(memory->Create("", width, height, 1, GDT_Float32, nullptr));
    if (!raster)
        return false;
    GDALRasterBand* band = raster->GetRasterBand(1);
    out.assign(std::size_t(outWidth) * outHeight, 0.0f);
    return band->RasterIO(GF_Write, 0, 0, width, height, const_cast<float*>(grid.data()), width, height, GDT_Float32, 0,
                          0, nullptr) == CE_None &&
           band->RasterIO(GF_Read, 0, 0, width, height, out.data(), outWidth, outHeight, GDT_Float32, 0, 0,
                          nullptr) == CE_None;
}

// Meshes a width x height grid, resampled first unless it is already (2^n + 1) squared.
bool gridToTrangle(const std::vector<float>& grid, int width, int height, double cellSize, SZKLGZkgGeoTrangle& out)
{
    if (width <= 0 || height <= 0)
        return false;
    const int n = nearestPowerOfTwo(width);
    const int m = nearestPowerOfTwo(height);
    const double cell = double(width) / n * cellSize;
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
        std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
        out.push_back(static_cast<float>(value));
    }
}

std::vector<float> firstBandAsFloat(const CZKTLLercTool::SZKTLLercData& data)
{
    const std::size_t count = std::size_t(data.columns) * data.rows;
    std::vector<float> out;
    out.reserve(count);
    const std::uint8_t* bytes = data.data.data();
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
        if (!taken[index] && vertices[index][component] == bound) {
            taken[index] = true;
            edge.push_back(static_cast<std::int32_t>(index));
        }
    }
    return edge;
}

bool toWide(char* text, std::wstring& out)
{
    if (text == nullptr)
        return false;
    out = CZKTLStrTool::CvtUtf8ToWStr(text);
    CPLFree(text);
    return true;
}

}  // namespace

CZKTLGdalTool* CZKTLGdalTool::GetInstance()
{
    static CZKTLGdalTool instance;
    return &instance;
}

bool CZKTLGdalTool::InitGDAL()
{
    if (initialised_)
        return true;
    if (CPLGetConfigOption("GDAL_DATA", nullptr) == nullptr) {
        const std::wstring dataDir = CZKTLFileTool::GetModPath() + L"gdal-data";
        if (CZKTLFileTool::IsDirExist(dataDir))
            CPLSetConfigOption("GDAL_DATA", CZKTLStrTool::CvtWStrToUtf8(dataDir).c_str());
    }
    GDALAllRegister();
    // No library prints: messages go to the GdalMessages of the calling thread, or nowhere.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    initialised_ = true;
    return true;
}

bool CZKTLGdalTool::GetTrangle(const SZKTLCesiumTerBuffer& tile, SZKLGZkgGeoTrangle& out)
{
    out = static_cast<const SZKLGZkgGeoTrangle&>(tile);
    if (out.positions.empty())
        return false;
    DealEdge(tile, tile.westIndices, EdgeKey::Y, true, out);
    DealEdge(tile, tile.southIndices, EdgeKey::X, false, out);
    DealEdge(tile, tile.eastIndices, EdgeKey::Y, false, out);
    DealEdge(tile, tile.northIndices, EdgeKey::X, true, out);
    return true;
}

void CZKTLGdalTool::DealEdge(const SZKTLCesiumTerBuffer& tile, const std::vector<std::int32_t>& edge, EdgeKey key,
                             bool descending, SZKLGZkgGeoTrangle& out)
{
    const bool withUvs = tile.uvs.size() == tile.positions.size();
    // The first vertex listed at a key coordinate wins.
    std::map<double, std::int32_t> byKey;
    for (std::int32_t index : edge) {
        if (index < 0 || std::size_t(index) >= tile.positions.size())
            continue;
        const CZKIMPosition& p = tile.positions[index];
        byKey.emplace(key == EdgeKey::X ? p.GetX() : p.GetY(), index);
    }
    if (byKey.empty())
        return;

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

    for (std::int32_t k = 0; k + 1 < static_cast<std::int32_t>(byKey.size()); ++k) {
        const std::int32_t t = base + 2 * k;
        out.indices.insert(out.indices.end(), {t, t + 1, t + 2, t + 2, t + 1, t + 3});
    }
}

bool CZKTLGdalTool::CvtHeightmapToTrangle(const std::vector<float>& heights, int width, int height, double cellSize,
                                          SZKLGZkgGeoTrangle& out)
{
    const int span = width - 1;
    if (width != height || span < 1 || (span & (span - 1)) != 0 || heights.size() != std::size_t(width) * height)
        return false;

    const std::vector<float> grid = heights;
    ctb::chunk::heightfield field(grid.data(), width);
    field.ComputeLevels(cellSize, false);
    std::vector<ctb::Coordinate3D<double>> vertices;
    std::vector<std::uint32_t> indices;
    CWrapperMesh receiver(vertices, indices, cellSize, width);
    field.BuildMesh(receiver);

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
    if (!CZKTLLercTool::DecodeFileToLercData(data, path) || data.valuesPerPixel != 1)
        return false;
    return gridToTrangle(firstBandAsFloat(data), data.columns, data.rows, cellSize, out);
}

bool CZKTLGdalTool::CvtGeoImageToTrangle(const ZKSmartZkg::SZKLGZkgGeoImage& image, double cellSize,
                                         SZKLGZkgGeoTrangle& out)
{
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
    DatasetPtr dataset = openReadOnly(path);
    if (!dataset || dataset->GetRasterCount() < 3)
        return false;
    constexpr int size = kElevationImageSize;
    std::vector<std::uint8_t> green(size * size);
    std::vector<std::uint8_t> blue(size * size);
    const int width = dataset->GetRasterXSize();
    const int height = dataset->GetRasterYSize();
    if (dataset->GetRasterBand(2)->RasterIO(GF_Read, 0, 0, width, height, green.data(), size, size, GDT_Byte, 0, 0,
                                            nullptr) != CE_None ||
        dataset->GetRasterBand(3)->RasterIO(GF_Read, 0, 0, width, height, blue.data(), size, size, GDT_Byte, 0, 0,
                                            nullptr) != CE_None)
        return false;
    std::vector<float> heights(size * size);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const int g = green[i];
        const int b = blue[i];
        heights[i] = static_cast<float>(g % 2 == 0 ? g * 256 + b - 1000 : g * 256 - b - 745);
    }
    return CvtHeightmapToTrangle(heights, size, size, double(width) / (size - 1) * cellSize, out);
}

bool CZKTLGdalTool::CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(wkt);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromWkt(text.c_str()) != OGRERR_NONE || srs.morphFromESRI() != OGRERR_NONE)
        return false;
    char* result = nullptr;
    if (srs.exportToProj4(&result) != OGRERR_NONE) {
        CPLFree(result);
        return false;
    }
    return toWide(result, proj4);
}

bool CZKTLGdalTool::CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(proj4);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromProj4(text.c_str()) != OGRERR_NONE || srs.morphToESRI() != OGRERR_NONE)
        return false;
    char* result = nullptr;
    if (srs.exportToWkt(&result) != OGRERR_NONE) {
        CPLFree(result);
        return false;
    }
    return toWide(result, wkt);
}

bool CZKTLGdalTool::ImageStitch(const std::vector<std::wstring>& paths, const std::vector<SZKGdalRegionCoord>& regions,
                                const std::wstring& outputPath)
{
    InitGDAL();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* jpeg = GetGDALDriverManager()->GetDriverByName("JPEG");
    if (memory == nullptr || jpeg == nullptr || paths.empty() || paths.size() != regions.size())
        return false;

    // Top and bottom as fractions from the top edge; the caller's regions stay as given.
    std::vector<SZKGdalRegionCoord> fromTop = regions;
    for (SZKGdalRegionCoord& region : fromTop) {
        region.top = 1 - region.top;
        region.bottom = 1 - region.bottom;
    }
    const auto blockWidth = [](const SZKGdalRegionCoord& r, int w) { return int((r.right - r.left) * w); };
    const auto blockHeight = [](const SZKGdalRegionCoord& r, int h) { return int((r.bottom - r.top) * h); };

    DatasetPtr output;
    int bands = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        DatasetPtr source = openReadOnly(paths[i]);
        if (!source)
            return false;
        const int w = source->GetRasterXSize();
        const int h = source->GetRasterYSize();
        const SZKGdalRegionCoord& region = fromTop[i];
        if (!output) {
            bands = source->GetRasterCount();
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
            if (outWidth <= 0 || outHeight <= 0)
                return false;
            output.reset(memory->Create("", outWidth, outHeight, bands, GDT_Byte, nullptr));
            if (!output)
                return false;
        }
        if (source->GetRasterCount() != bands)
            return false;

        const int width = blockWidth(region, w);
        const int height = blockHeight(region, h);
        if (width <= 0 || height <= 0)
            return false;
        int x = 0;
        int y = 0;
        for (const SZKGdalRegionCoord& r : fromTop) {
            if (r.row == region.row && r.column < region.column)
                x += blockWidth(r, w);
            if (r.column == region.column && r.row < region.row)
                y += blockHeight(r, h);
        }
        std::vector<std::uint8_t> block(std::size_t(width) * height * bands);
        if (source->RasterIO(GF_Read, int(w * region.left), int(h * region.top), width, height, block.data(), width,
                             height, GDT_Byte, bands, nullptr, 0, 0, 0, nullptr) != CE_None ||
            output->RasterIO(GF_Write, x, y, width, height, block.data(), width, height, GDT_Byte, bands, nullptr, 0,
                             0, 0, nullptr) != CE_None)
            return false;
    }

    const std::string target = detail::toNativePath(outputPath).string();
    DatasetPtr written(jpeg->CreateCopy(target.c_str(), output.get(), TRUE, nullptr, nullptr, nullptr));
    return written != nullptr;
}

}  // namespace ZKSmartTool
