/*
 * Holds the state of one tile pyramid and runs the builds that write new ones. LoadLayer and
 * InitBox each collect tile ranges per level and hand them to ResetRanges, which replaces roots,
 * centre, box and extent, so a refusal before that call leaves the earlier terrain in place. The
 * flat and WMTS builds instead drive a local CesiumTerrainJob: announce the total, walk the grid,
 * write tiles, then write the layer description. Initialisations and builds run through Guarded or
 * GuardedWithGdal, which turn exceptions into false and fill the error texts.
 */
#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/terrain/CZKTLCesiumTer.h"
#include "core/tool/gis/terrain/CesiumTerrainJob.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/WmtsDemSource.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// Both root nodes get this height span whatever terrain is set up, since neither initialisation
// reads heights.
constexpr float kRootMinHeight = -329.0f;
constexpr float kRootMaxHeight = 6970.0f;
// These are counts, not deepest levels: the loops pass the count minus one, so 16 gives levels 0
// to 15 and 12 gives levels 0 to 11.
constexpr std::uint16_t kBoxLevels = 16;
constexpr std::uint16_t kWmtsLevels = 12;
// Deeper levels would overflow the 32-bit tile indices.
constexpr unsigned long long kMaxLayerLevels = 31;

const std::vector<float>& flatHeights()
{
    // Built on first use and shared by the tiles of flat builds, so the zeros are not allocated
    // again per tile.
    static const std::vector<float> heights(
        std::size_t(ctb::HeightMesh::kHeightArraySize) * ctb::HeightMesh::kHeightArraySize, 0.0f);
    return heights;
}

// A layer whose rows count from the north ("xyz") would put every tile in the
// wrong place; "scheme" is the key of the layer format, "schema" an older spelling.
bool rowsFromSouth(const CZKTLJson& layer)
{
    // The first key present decides alone: scheme "xyz" refuses the layer even if schema says
    // "tms". With neither key, rows are taken to count from the south.
    for (const wchar_t* key : {L"scheme", L"schema"}) {
        if (layer.HasObjKey(key))
            return layer[key].AsStr() == L"tms";
    }
    return true;
}

}  // namespace

IZKTLCesiumTerMgr* CreateCesiumTerMgr()
{
    // Ownership passes to the caller, who has to delete the manager.
    return new CZKTLCesiumTerMgr();
}

CZKTLCesiumTerMgr::CZKTLCesiumTerMgr() = default;

CZKTLCesiumTerMgr::~CZKTLCesiumTerMgr()
{
    ReleaseRoots();
}

// Empties the list as well as deleting the nodes, so a repeated call does nothing. Pointers copied
// out of GetRootTerAry dangle afterwards.
void CZKTLCesiumTerMgr::ReleaseRoots()
{
    for (IZKTLCesiumTer* root : m_roots)
        delete root;
    m_roots.clear();
}

// Needs at least one level, because it reads m_ranges[0] and back(); LoadLayer refuses an empty
// list and InitBox passes 16 levels. A root is made only for a level 0 column that some range
// covers, so there can be none, one or two.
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
    // Level n has 2^n rows and twice as many columns, so w and h are the same angle in radians.
    // Ends are inclusive, hence the extra tile in east and north. At level 1 with columns 2 to 3
    // and row 1, w is pi/2, which gives west 0, east pi, south 0 and north pi/2.
    const double rows = std::ldexp(1.0, level);
    const double w = 2 * kPi / (2 * rows);
    const double h = kPi / rows;
    const double west = last.startX * w - kPi;
    // The conversion to double comes before the addition, since endX + 1 in 32 bits would overflow
    // for the last column of level 30.
    const double east = (double(last.endX) + 1) * w - kPi;
    const double south = kHalfPi - (rows - last.startY) * h;
    const double north = kHalfPi - (rows - last.endY - 1) * h;

    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    // Centre and box are stored in degrees, while the extent width and height below stay in
    // radians.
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
    // Cleared before the work runs, so the texts describe this call alone. Work that returns false
    // without setting a reason leaves the error empty.
    m_lastError.clear();
    m_lastGdalFailure.clear();
    try {
        return work();
    } catch (const std::exception& failure) {
        m_lastError = failure.what();
    } catch (...) {
        m_lastError = "unknown failure";
    }
    return false;
}

template <typename Work>
bool CZKTLCesiumTerMgr::GuardedWithGdal(Work&& work)
{
    std::string unloaded;
    IZKTLGdal* gdal = GdalLibrary(unloaded);
    if (gdal == nullptr) {
        // Guarded is not reached on this path, so the GDAL text of an earlier call has to be
        // cleared here.
        m_lastGdalFailure.clear();
        return Fail("Could not load the GDAL library: " + unloaded);
    }
    // GDAL's and PROJ's messages of this call: the last failure completes a reason.
    const std::unique_ptr<IZKTLGdalMessages> messages = gdal->TakeMessages();
    const bool done = Guarded([&] { return work(*gdal); });
    // Must follow Guarded, which clears this field on entry.
    m_lastGdalFailure = messages->LastFailure();
    // The separator appears only after an existing reason; work that merely returned false gets
    // GDAL's message alone.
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
    // At most levels 0 to 30 are read. Level 30 has 2^31 columns, so its last index is 2^31 - 1,
    // the largest value a 32-bit signed index holds.
    for (unsigned long long i = 0; i < available.GetArySize() && i < kMaxLayerLevels; ++i) {
        // Every range of the level counts; a level without one has an empty range.
        const CZKTLJson entries = available[i];
        SZKTLCesiumTerRanges level;
        // Runs at least once, so no level is stored as an empty vector.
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
    // Supplies only the grid here: without folder, callback or levels, it writes and reports
    // nothing.
    const CesiumTerrainJob job(L"", nullptr, 0);
    const ctb::Bounds<double> area = CesiumTerrainJob::AreaOf(minimum, maximum);
    std::vector<SZKTLCesiumTerRanges> ranges(kBoxLevels, SZKTLCesiumTerRanges(1));
    // The single range of each level grows to the rectangle around the visited tiles. The casts
    // lose nothing, as level 15 has 65536 columns.
    for (ctb::GridIterator it(job.Grid(), area, kBoxLevels - 1, 0); !it.Exhausted(); ++it)
        ranges[(*it).zoom][0].Widen(static_cast<std::int32_t>((*it).x), static_cast<std::int32_t>((*it).y));
    ResetRanges(std::move(ranges));
    return true;
}

std::vector<IZKTLCesiumTer*>& CZKTLCesiumTerMgr::GetRootTerAry()
{
    // Hands out the member itself, not a copy: the manager keeps ownership of the nodes, and a
    // later initialisation changes the list under the caller.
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
    // The library writes its reason straight into m_lastError, which Guarded has emptied just
    // before.
    return GuardedWithGdal([&](IZKTLGdal& gdal) { return gdal.CvtDemFile(demPath, folder, call, m_lastError); });
}

bool CZKTLCesiumTerMgr::CreateFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    return Guarded([&] { return BuildFlatTerrain(folder, call); });
}

bool CZKTLCesiumTerMgr::BuildFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    CesiumTerrainJob job(folder, call, kBoxLevels);
    ctb::Bounds<double> area;
    if (!CesiumTerrainJob::CallerArea(call, area))
        return false;
    // Announced before the first tile, because WriteTile reports progress against this number.
    job.SetTotal(area, kBoxLevels - 1);
    for (ctb::GridIterator it(job.Grid(), area, kBoxLevels - 1, 0); !it.Exhausted(); ++it)
        job.WriteTile(*ctb::HeightMesh::CreateMeshFromHeights(job.Grid(), *it, flatHeights()));
    return job.WriteLayerJson(L"flatterrain");
}

bool CZKTLCesiumTerMgr::CvtWmtsDem(const CZKIMPosition& minimum, const CZKIMPosition& maximum,
                                   const std::wstring& baseUri, const std::wstring& folder, IZKTLCesiumTerCall* call)
{
    // The elevation images are read with GDAL.
    return GuardedWithGdal([&](IZKTLGdal&) { return ConvertWmtsDem(minimum, maximum, baseUri, folder, call); });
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
    // Declared outside the loop so that their storage is reused from tile to tile.
    std::vector<std::wstring> images;
    std::vector<float> heights;
    for (ctb::GridIterator it(job.Grid(), area, kWmtsLevels - 1, 0); !it.Exhausted(); ++it) {
        // A tile without images or heights is passed over, so fewer tiles may be written than
        // SetTotal announced.
        if (!source->FetchDemImages(job, *it, images) || !WmtsDemSource::BuildDemHeights(*it, images, heights))
            continue;
        job.WriteTile(*ctb::HeightMesh::CreateMeshWithMargin(job.Grid(), *it, heights));
    }
    // No reason is set here; GetLastError then holds GDAL's message, if there was one.
    if (job.WrittenCount() == 0)
        return false;
    return job.WriteLayerJson(L"wmsdeal");
}

}  // namespace ZKSmartTool
