#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gdal_priv.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/GdalMessages.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/terrain/CZKTLCesiumTer.h"
#include "core/tool/gis/terrain/CesiumTerrainJob.h"
#include "core/tool/gis/terrain/GdalCacheLimit.h"
#include "core/tool/gis/terrain/GdalDatasetPtr.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/terrain/MeshTiler.h"
#include "core/tool/gis/terrain/NoDataFill.h"
#include "core/tool/gis/terrain/WmtsDemSource.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

constexpr float kRootMinHeight = -329.0f;
constexpr float kRootMaxHeight = 6970.0f;
constexpr std::uint16_t kBoxLevels = 16;
constexpr std::uint16_t kWmtsLevels = 12;
// Deeper levels would overflow the 32-bit tile indices.
constexpr unsigned long long kMaxLayerLevels = 31;
// GDAL's block cache while a DEM is converted.
constexpr GIntBig kDemBlockCacheBytes = 128LL << 20;

const std::vector<float>& flatHeights()
{
    static const std::vector<float> heights(
        std::size_t(ctb::MeshTiler::kHeightArraySize) * ctb::MeshTiler::kHeightArraySize, 0.0f);
    return heights;
}

bool contains(const ctb::Bounds<double>& outer, const ctb::Bounds<double>& inner)
{
    return outer.GetMinX() <= inner.GetMinX() && inner.GetMaxX() <= outer.GetMaxX() &&
           outer.GetMinY() <= inner.GetMinY() && inner.GetMaxY() <= outer.GetMaxY();
}

// The area the caller's callback names, checked like any other area.
bool callbackArea(IZKTLCesiumTerCall* call, ctb::Bounds<double>& area)
{
    CZKIMPosition minimum;
    CZKIMPosition maximum;
    if (call == nullptr || !call->GetBox(minimum, maximum))
        return false;
    area = CesiumTerrainJob::AreaOf(minimum, maximum);
    return true;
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

// A layer whose rows count from the north ("xyz") would put every tile in the
// wrong place; "scheme" is the key of the layer format, "schema" an older spelling.
bool rowsFromSouth(const CZKTLJson& layer)
{
    for (const wchar_t* key : {L"scheme", L"schema"}) {
        if (layer.HasObjKey(key))
            return layer[key].AsStr() == L"tms";
    }
    return true;
}

}  // namespace

IZKTLCesiumTerMgr* CreateCesiumTerMgr()
{
    return new CZKTLCesiumTerMgr();
}

CZKTLCesiumTerMgr::CZKTLCesiumTerMgr() = default;

CZKTLCesiumTerMgr::~CZKTLCesiumTerMgr()
{
    ReleaseRoots();
}

void CZKTLCesiumTerMgr::ReleaseRoots()
{
    for (IZKTLCesiumTer* root : m_roots)
        delete root;
    m_roots.clear();
}

void CZKTLCesiumTerMgr::ResetRanges(std::vector<SZKTLCesiumTerRanges> ranges)
{
    ReleaseRoots();
    m_ranges = std::move(ranges);
    for (std::int32_t x = 0; x <= 1; ++x) {
        if (!RangesContain(m_ranges[0], x, 0))
            continue;
        SZKTLCesiumTileKey key;
        key.x = x;
        m_roots.push_back(new CZKTLCesiumTer(this, key, kRootMinHeight, kRootMaxHeight));
    }

    // The extent is that of the deepest level's first range.
    const SZKTLCesiumTerRange last = m_ranges.back().empty() ? SZKTLCesiumTerRange() : m_ranges.back().front();
    const int level = static_cast<int>(m_ranges.size()) - 1;
    const double rows = std::ldexp(1.0, level);
    const double w = 2 * kPi / (2 * rows);
    const double h = kPi / rows;
    const double west = last.startX * w - kPi;
    const double east = (double(last.endX) + 1) * w - kPi;
    const double south = kHalfPi - (rows - last.startY) * h;
    const double north = kHalfPi - (rows - last.endY - 1) * h;

    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    m_center = ellipsoid->RadianToDegree(CZKIMPosition((west + east) / 2, (south + north) / 2, 0));
    m_box = CZKIMBoundingBox();
    m_box.AddPosition(ellipsoid->RadianToDegree(CZKIMPosition(west, south, 0)));
    m_box.AddPosition(ellipsoid->RadianToDegree(CZKIMPosition(east, north, 0)));
    m_extentWidth = east - west;
    m_extentHeight = north - south;
}

template <typename Work>
bool CZKTLCesiumTerMgr::Guarded(Work&& work)
{
    m_lastError.clear();
    // GDAL's and PROJ's messages of this call: the last failure completes a reason.
    const GdalMessages messages;
    bool done = false;
    try {
        done = work();
    } catch (const std::exception& failure) {
        m_lastError = failure.what();
    } catch (...) {
        m_lastError = "unknown failure";
    }
    m_lastGdalFailure = messages.LastFailure();
    if (!done && !m_lastGdalFailure.empty())
        m_lastError += (m_lastError.empty() ? "" : ": ") + m_lastGdalFailure;
    return done;
}

bool CZKTLCesiumTerMgr::Fail(std::string reason)
{
    m_lastError = std::move(reason);
    return false;
}

bool CZKTLCesiumTerMgr::LoadLayerJson(const std::wstring& path)
{
    return Guarded([&] { return LoadLayer(path); });
}

bool CZKTLCesiumTerMgr::LoadLayer(const std::wstring& path)
{
    CZKTLJson parsed;
    CZKTLJson::FileParse(path, parsed);
    const CZKTLJson& layer = parsed;
    if (layer.IsEmpty() || !rowsFromSouth(layer))
        return false;
    const CZKTLJson available = layer[L"available"];
    std::vector<SZKTLCesiumTerRanges> ranges;
    for (unsigned long long i = 0; i < available.GetArySize() && i < kMaxLayerLevels; ++i) {
        // Every range of the level counts; a level without one has an empty range.
        const CZKTLJson entries = available[i];
        SZKTLCesiumTerRanges level;
        for (unsigned long long k = 0; k < std::max(entries.GetArySize(), 1ULL); ++k) {
            const CZKTLJson entry = entries[k];
            SZKTLCesiumTerRange range;
            range.startX = entry[L"startX"].AsInt();
            range.startY = entry[L"startY"].AsInt();
            range.endX = entry[L"endX"].AsInt();
            range.endY = entry[L"endY"].AsInt();
            level.push_back(range);
        }
        ranges.push_back(std::move(level));
    }
    if (ranges.empty())
        return false;
    ResetRanges(std::move(ranges));
    return true;
}

bool CZKTLCesiumTerMgr::InitByBox(const CZKIMPosition& minimum, const CZKIMPosition& maximum)
{
    return Guarded([&] { return InitBox(minimum, maximum); });
}

bool CZKTLCesiumTerMgr::InitBox(const CZKIMPosition& minimum, const CZKIMPosition& maximum)
{
    const CesiumTerrainJob job(L"", nullptr, 0);
    const ctb::Bounds<double> area = CesiumTerrainJob::AreaOf(minimum, maximum);
    std::vector<SZKTLCesiumTerRanges> ranges(kBoxLevels, SZKTLCesiumTerRanges(1));
    for (ctb::GridIterator it(job.Grid(), area, kBoxLevels - 1, 0); !it.Exhausted(); ++it)
        ranges[(*it).zoom][0].Widen(static_cast<std::int32_t>((*it).x), static_cast<std::int32_t>((*it).y));
    ResetRanges(std::move(ranges));
    return true;
}

std::vector<IZKTLCesiumTer*>& CZKTLCesiumTerMgr::GetRootTerAry()
{
    return m_roots;
}

CZKIMPosition CZKTLCesiumTerMgr::GetCenterPt()
{
    return m_center;
}

CZKIMBoundingBox CZKTLCesiumTerMgr::GetBox()
{
    return m_box;
}

double CZKTLCesiumTerMgr::GetExtentWidth()
{
    return m_extentWidth;
}

double CZKTLCesiumTerMgr::GetExtentHeight()
{
    return m_extentHeight;
}

bool CZKTLCesiumTerMgr::CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    return Guarded([&] { return ConvertDem(demPath, folder, call); });
}

bool CZKTLCesiumTerMgr::ConvertDem(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
    // The raster is read once, tile row by tile row.
    const GdalCacheLimit cache(kDemBlockCacheBytes);
    GdalDatasetPtr dem(GDALDataset::Open(
        detail::toNativePath(demPath).string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR));
    if (!dem)
        return Fail("Could not open the DEM " + detail::toNativePath(demPath).string());
    // No-data holes are filled from their rims before anything is tiled; the
    // filled copy, which reads through to the file, then stands for it (as
    // does the file without a no-data value that no pixel holds).
    GdalDatasetPtr filled(ctb::FilledNoDataCopy(dem.get()));
    auto tiler = std::make_unique<ctb::MeshTiler>(filled ? filled.get() : dem.get(), ctb::TileGrid::GlobalGeodetic(),
                                                  ctb::TilerOptions(), 1.0);
    ctb::Bounds<double> area = tiler->GetBounds();
    ctb::Bounds<double> requested;
    if (callbackArea(call, requested)) {
        if (!contains(area, requested))
            return Fail("The requested area is not inside the DEM");
        area = requested;
    }
    const std::uint16_t maxLevel = tiler->MaxLevel();
    CesiumTerrainJob job(folder, call, maxLevel + 1);
    std::string reason;
    if (!job.ClearOldTiles(reason))
        return Fail(reason);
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
        return Fail("Could not write layer.json");
    return true;
}

bool CZKTLCesiumTerMgr::CreateFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    return Guarded([&] { return BuildFlatTerrain(folder, call); });
}

bool CZKTLCesiumTerMgr::BuildFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    CesiumTerrainJob job(folder, call, kBoxLevels);
    ctb::Bounds<double> area;
    if (!callbackArea(call, area))
        return false;
    job.SetTotal(area, kBoxLevels - 1);
    for (ctb::GridIterator it(job.Grid(), area, kBoxLevels - 1, 0); !it.Exhausted(); ++it)
        job.WriteTile(*ctb::MeshTiler::CreateMeshFromHeights(job.Grid(), *it, flatHeights()));
    return job.WriteLayerJson(L"flatterrain");
}

bool CZKTLCesiumTerMgr::CvtWmtsDem(const CZKIMPosition& minimum, const CZKIMPosition& maximum,
                                   const std::wstring& baseUri, const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    return Guarded([&] { return ConvertWmtsDem(minimum, maximum, baseUri, folder, call); });
}

bool CZKTLCesiumTerMgr::ConvertWmtsDem(const CZKIMPosition& minimum, const CZKIMPosition& maximum,
                                       const std::wstring& baseUri, const std::wstring& folder,
                                       IZKTLCesiumTerCall* call)
{
    CesiumTerrainJob job(folder, call, kWmtsLevels);
    const ctb::Bounds<double> area = CesiumTerrainJob::AreaOf(minimum, maximum);
    // Downloaded images are deleted however the build ends.
    const auto source = std::make_unique<WmtsDemSource>(baseUri, m_wmtsDemLayer);
    job.SetTotal(area, kWmtsLevels - 1);
    std::vector<std::wstring> images;
    std::vector<float> heights;
    for (ctb::GridIterator it(job.Grid(), area, kWmtsLevels - 1, 0); !it.Exhausted(); ++it) {
        if (!source->FetchDemImages(job, *it, images) || !WmtsDemSource::BuildDemHeights(*it, images, heights))
            continue;
        job.WriteTile(*ctb::MeshTiler::CreateMeshWithMargin(job.Grid(), *it, heights));
    }
    if (job.WrittenCount() == 0)
        return false;
    return job.WriteLayerJson(L"wmsdeal");
}

}  // namespace ZKSmartTool
