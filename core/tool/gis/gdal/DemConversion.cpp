#include "core/tool/gis/gdal/DemConversion.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include <gdal_priv.h>

#include "core/tool/gis/gdal/terrain/GdalCacheLimit.h"
#include "core/tool/gis/gdal/terrain/GdalDatasetPtr.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"
#include "core/tool/gis/gdal/terrain/NoDataFill.h"
#include "core/tool/gis/terrain/CesiumTerrainJob.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

namespace {

// GDAL's block cache while a DEM is converted.
constexpr GIntBig kDemBlockCacheBytes = 128LL << 20;

bool contains(const ctb::Bounds<double>& outer, const ctb::Bounds<double>& inner)
{
    return outer.GetMinX() <= inner.GetMinX() && inner.GetMaxX() <= outer.GetMaxX() &&
           outer.GetMinY() <= inner.GetMinY() && inner.GetMaxY() <= outer.GetMaxY();
}

// A part of a build's area inside the geodetic grid, and what turns its grid
// longitudes into the raster's.
struct GridPart
{
    ctb::Bounds<double> area;
    double longitudeShift = 0.0;
};

// The area wrapped into the grid: the part east of 180 degrees goes to the
// tiles from -180, the part west of -180 to the tiles up to 180; latitudes
// are clamped to the poles.
std::vector<GridPart> gridParts(const ctb::Bounds<double>& area)
{
    const double south = std::clamp(area.GetMinY(), -90.0, 90.0);
    const double north = std::clamp(area.GetMaxY(), -90.0, 90.0);
    std::vector<GridPart> parts;
    const auto add = [&](double west, double east, double shift) {
        west = std::max(west, -180.0);
        east = std::min(east, 180.0);
        if (west < east || (west == east && parts.empty()))
            parts.push_back({ctb::Bounds<double>(west, south, east, north), shift});
    };
    add(area.GetMinX(), area.GetMaxX(), 0.0);
    if (area.GetMaxX() > 180.0)
        add(area.GetMinX() - 360.0, area.GetMaxX() - 360.0, 360.0);
    if (area.GetMinX() < -180.0)
        add(area.GetMinX() + 360.0, area.GetMaxX() + 360.0, -360.0);
    return parts;
}

bool fail(std::string& failure, std::string reason)
{
    failure = std::move(reason);
    return false;
}

// Throws the texts of the tiler and the job.
bool convert(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call, std::string& failure)
{
    // The raster is read once, tile row by tile row.
    const GdalCacheLimit cache(kDemBlockCacheBytes);
    GdalDatasetPtr dem(GDALDataset::Open(
        detail::toNativePath(demPath).string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR));
    if (!dem)
        return fail(failure, "Could not open the DEM " + detail::toNativePath(demPath).string());
    // No-data holes are filled from their rims before anything is tiled; the
    // filled copy, which reads through to the file, then stands for it (as
    // does the file without a no-data value that no pixel holds).
    GdalDatasetPtr filled(ctb::FilledNoDataCopy(dem.get()));
    auto tiler = std::make_unique<ctb::MeshTiler>(filled ? filled.get() : dem.get(), ctb::TileGrid::GlobalGeodetic(),
                                                  ctb::TilerOptions(), 1.0);
    ctb::Bounds<double> area = tiler->GetBounds();
    ctb::Bounds<double> requested;
    if (CesiumTerrainJob::CallerArea(call, requested)) {
        if (!contains(area, requested))
            return fail(failure, "The requested area is not inside the DEM");
        area = requested;
    }
    const std::uint16_t maxLevel = tiler->MaxLevel();
    CesiumTerrainJob job(folder, call, maxLevel + 1);
    std::string reason;
    if (!job.ClearOldTiles(reason))
        return fail(failure, reason);
    const std::vector<GridPart> parts = gridParts(area);
    std::vector<ctb::Bounds<double>> areas;
    for (const GridPart& part : parts)
        areas.push_back(part.area);
    job.SetTotal(areas, maxLevel);
    for (std::size_t part = 0; part < parts.size(); ++part)
        for (ctb::GridIterator it(job.Grid(), parts[part].area, maxLevel, 0); !it.Exhausted(); ++it)
            job.WriteTile(*tiler->CreateMeshTile(*it, parts[part].longitudeShift), part);
    // The tiler lets go of the dataset before it is closed.
    tiler.reset();
    filled.reset();
    dem.reset();

    // Root tiles outside the DEM come from the program's default terrain, before
    // "layer.json" advertises the roots that exist.
    const std::wstring defaults = CZKTLFileTool::GetModPath() + L"data/editor/cesiumter";
    for (int x = 0; x <= 1; ++x) {
        const std::wstring root = job.TilePath(0, x, 0);
        if (CZKTLFileTool::IsFileExist(root))
            continue;
        CZKTLFileTool::CreateAbsentDir(root);
        CZKTLFileTool::Copy(defaults + L"/0/" + std::to_wstring(x) + L"/0.terrain", root);
    }
    if (!job.WriteLayerJson(CZKTLFileTool::GetPureName(demPath)))
        return fail(failure, "Could not write layer.json");
    return true;
}

}  // namespace

bool ConvertDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call,
                    std::string& failure)
{
    try {
        return convert(demPath, folder, call, failure);
    } catch (const std::exception& thrown) {
        return fail(failure, thrown.what());
    } catch (...) {
        return fail(failure, "unknown failure");
    }
}

}  // namespace ZKSmartTool
