#include "core/tool/gis/terrain/WmtsDemSource.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/tool/gis/CZKTLGdalImage.h"
#include "core/tool/gis/terrain/CesiumTerrainJob.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLRestServ.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/UrlEscape.h"

namespace ZKSmartTool {

namespace {

constexpr unsigned int kRequestTimeoutSeconds = 1800;
constexpr int kNeighbourhood = 9;
constexpr int kCentre = 4;

// Copies band 1 of the image, width x height bytes, into the mosaic (rows of
// `stride` bytes) with its top-left corner at (x, y); an image that cannot be
// read leaves the mosaic as it was.
bool placeImage(const CZKTLGdalImage& image, int width, int height, std::vector<unsigned char>& mosaic, int stride,
                int x, int y)
{
    IZKTLGdalRaster* raster = image.GetRaster();
    if (raster == nullptr || raster->GetBands() < 1)
        return false;
    std::vector<unsigned char> pixels(std::size_t(width) * height);
    if (!raster->Read(SZKTLRasterWindow{0, 0, width, height}, 1, pixels.data(), width, height))
        return false;
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels.begin() + std::ptrdiff_t(row) * width, width,
                    mosaic.begin() + std::ptrdiff_t(y + row) * stride + x);
    return true;
}

// Fills the mosaic of 3 x 3 cells of width x height pixels outside the cells
// that `inside(cellColumn, cellRow)` keeps (a rectangle around the centre
// cell) with the nearest pixel of that rectangle.
template <typename Inside>
void extendInsideCells(std::vector<unsigned char>& mosaic, int width, int height, Inside inside)
{
    int firstColumn = 1, lastColumn = 1, firstRow = 1, lastRow = 1;
    for (int cell = 0; cell < 3; ++cell) {
        if (inside(cell, 1)) {
            firstColumn = std::min(firstColumn, cell);
            lastColumn = std::max(lastColumn, cell);
        }
        if (inside(1, cell)) {
            firstRow = std::min(firstRow, cell);
            lastRow = std::max(lastRow, cell);
        }
    }
    const int stride = 3 * width;
    const int left = firstColumn * width, right = (lastColumn + 1) * width - 1;
    const int top = firstRow * height, bottom = (lastRow + 1) * height - 1;
    for (int y = 0; y < 3 * height; ++y) {
        const int sourceY = std::clamp(y, top, bottom);
        for (int x = 0; x < stride; ++x) {
            const int sourceX = std::clamp(x, left, right);
            if (sourceX != x || sourceY != y)
                mosaic[std::size_t(y) * stride + x] = mosaic[std::size_t(sourceY) * stride + sourceX];
        }
    }
}

// Bilinear value of the mosaic at (x, y), pixel units from its top-left corner.
double sampleAt(const std::vector<unsigned char>& mosaic, int width, int height, double x, double y)
{
    const double column = x - 0.5;
    const double row = y - 0.5;
    const int left = std::clamp(static_cast<int>(std::floor(column)), 0, width - 2);
    const int top = std::clamp(static_cast<int>(std::floor(row)), 0, height - 2);
    const double fx = std::clamp(column - left, 0.0, 1.0);
    const double fy = std::clamp(row - top, 0.0, 1.0);
    const auto at = [&](int c, int r) { return double(mosaic[std::size_t(r) * width + c]); };
    const double upper = at(left, top) * (1 - fx) + at(left + 1, top) * fx;
    const double lower = at(left, top + 1) * (1 - fx) + at(left + 1, top + 1) * fx;
    return upper * (1 - fy) + lower * fy;
}

}  // namespace

WmtsDemSource::WmtsDemSource(const std::wstring& baseUri, const std::wstring& layer)
    : m_client(std::make_unique<CZKTLRestServ>()), m_layer(layer)
{
    m_client->SetBaseUri(baseUri, kRequestTimeoutSeconds);
}

WmtsDemSource::~WmtsDemSource()
{
    for (const std::wstring& file : m_downloaded)
        CZKTLFileTool::DeleteIfExsit(file);
}

std::wstring WmtsDemSource::RequestPath(const std::wstring& layer, int level, std::int64_t column, std::int64_t row)
{
    const std::int64_t matrixRow = (std::int64_t(1) << level) - row - 1;
    return L"/wmts?layer=" + EscapeQueryValue(layer) +
           L"&style&tilematrixset=EPSG:4326&Service=WMTS&Request=GetTile&Version=1.0.0&Format=image/jpeg"
           L"&TileMatrix=EPSG:4326:" +
           std::to_wstring(level) + L"&TileCol=" + std::to_wstring(column) + L"&TileRow=" + std::to_wstring(matrixRow);
}

bool WmtsDemSource::FetchDemImages(const CesiumTerrainJob& job, const ctb::TileCoordinate& tile,
                                   std::vector<std::wstring>& names)
{
    names.clear();
    for (std::int64_t row = std::int64_t(tile.y) - 1; row <= std::int64_t(tile.y) + 1; ++row) {
        for (std::int64_t column = std::int64_t(tile.x) - 1; column <= std::int64_t(tile.x) + 1; ++column) {
            if (!InsideTileMatrix(tile.zoom, column, row)) {
                names.emplace_back();
                continue;
            }
            const std::wstring tilePath = job.TilePath(tile.zoom, column, row);
            CZKTLFileTool::CreateAbsentDir(tilePath);
            std::wstring image = tilePath + L".jpeg";
            if (!CZKTLFileTool::IsFileExist(image)) {
                std::wstring error;
                try {
                    error = m_client->GetRequestFile(RequestPath(m_layer, tile.zoom, column, row), image).get();
                } catch (const std::exception& failure) {
                    // A cancelled or broken exchange counts as a missing image.
                    error = CZKTLStrTool::CvtUtf8ToWStr(failure.what());
                    if (error.empty())
                        error = L"request failed";
                }
                if (error.empty()) {
                    m_downloaded.push_back(image);
                } else {
                    CZKTLFileTool::DeleteIfExsit(image);
                    image.clear();
                }
            }
            names.push_back(image);
        }
    }
    return !names[kCentre].empty();
}

bool WmtsDemSource::InsideTileMatrix(int level, std::int64_t column, std::int64_t row)
{
    return row >= 0 && row < (std::int64_t(1) << level) && column >= 0 && column < (std::int64_t(2) << level);
}

bool WmtsDemSource::BuildDemHeights(const ctb::TileCoordinate& tile, const std::vector<std::wstring>& names,
                                    std::vector<float>& heights)
{
    heights.clear();
    if (names.size() != kNeighbourhood || names[kCentre].empty())
        return false;
    CZKTLGdalImage centre;
    if (!centre.Open(names[kCentre]) || centre.GetChannels() < 1)
        return false;
    const int width = centre.GetWidth();
    const int height = centre.GetHeight();
    const int stride = 3 * width;
    std::vector<unsigned char> mosaic(std::size_t(stride) * 3 * height, 0);
    if (!placeImage(centre, width, height, mosaic, stride, width, height))
        return false;
    for (int i = 0; i < kNeighbourhood; ++i) {
        if (i == kCentre || names[i].empty())
            continue;
        // The row south of the tile goes to the bottom of the mosaic; an image
        // that cannot be read leaves its part at 0.
        CZKTLGdalImage neighbour;
        if (neighbour.Open(names[i]))
            placeImage(neighbour, width, height, mosaic, stride, width * (i % 3), (2 - i / 3) * height);
    }
    // Mosaic cell (c, r) counts columns from the west and rows from the north.
    extendInsideCells(mosaic, width, height, [&](int cellColumn, int cellRow) {
        return InsideTileMatrix(tile.zoom, std::int64_t(tile.x) + cellColumn - 1, std::int64_t(tile.y) + 1 - cellRow);
    });

    // Sample j lies j / 128 of the way across the window from half a tile west
    // (north) of the tile to half a tile east (south), where the mesh places it,
    // so that a neighbour samples the shared edge at the same points.
    constexpr int side = ctb::HeightMesh::kHeightArraySize;
    std::vector<float> samples(std::size_t(side) * side);
    for (int j = 0; j < side; ++j) {
        const double y = height * (0.5 + 2.0 * j / (side - 1));
        for (int i = 0; i < side; ++i) {
            const double x = width * (0.5 + 2.0 * i / (side - 1));
            const double value = sampleAt(mosaic, stride, 3 * height, x, y);
            samples[std::size_t(j) * side + i] = static_cast<float>((value + 1000.0) * 5.0);
        }
    }
    heights = std::move(samples);
    return true;
}

}  // namespace ZKSmartTool
