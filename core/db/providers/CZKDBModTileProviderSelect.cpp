// The tile selection of each camera update: the quadtree walked from its
// roots, tiles in view refined above 700 pixels, parents replaced by their children
// only once all of them are built, and deeper tiles removed under a built
// coarser one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBModTile.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"
#include "core/db/providers/detail/ViewVolume.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

constexpr double kPi = 3.141592653589793;
// Map-only tiles reach from this depth up to the map plane.
constexpr double kMapTileDepth = -3000.0;
// A deeper tile goes when at least this share of it lies under a built coarser one.
constexpr double kCoveredShare = 0.5;
// Passes between the builds of one tile that stands for all without imagery.
constexpr std::uint64_t kImageryProbePasses = 32;

// Cuts towards zero (2.9 gives 2, -0.7 gives 0) and clamps first, because casting a double outside
// the integer's range is undefined. The negated comparisons also catch NaN, which ends up as the
// lowest value.
std::int32_t TruncToInt(double value)
{
    if (!(value > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// The share of a's plan that b covers: tiles are a quadtree of the map, and
// the boxes of flat tiles have no height.
double CoveredShare(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& a,
                    const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& b)
{
    const CZKIMPosition aLow = a.LowPt(), aHigh = a.HighPt(), bLow = b.LowPt(), bHigh = b.HighPt();
    const double area = (aHigh.GetX() - aLow.GetX()) * (aHigh.GetY() - aLow.GetY());
    // A box without plan area, or with NaN in it, counts as not covered and avoids the division.
    if (!(area > 0.0))
        return 0.0;
    const double x = std::min(aHigh.GetX(), bHigh.GetX()) - std::max(aLow.GetX(), bLow.GetX());
    const double y = std::min(aHigh.GetY(), bHigh.GetY()) - std::max(aLow.GetY(), bLow.GetY());
    // Both overlaps must be positive, as two negative ones would multiply to a positive share. A
    // 100 by 100 tile overlapped on 60 by 100 gives 0.6.
    return x > 0.0 && y > 0.0 ? x * y / area : 0.0;
}

// The product of 32-bit integers as the tile arithmetic takes it, wrapping.
std::int32_t Product(std::int32_t a, std::int32_t b)
{
    // Multiplied as unsigned because signed overflow is undefined: 65536 times 65536 wraps to 0.
    return std::int32_t(std::uint32_t(a) * std::uint32_t(b));
}

// Orders one pair of tile boundaries: a pair that met on one boundary gets
// the tile holding the low corner.
void OrderRange(std::int32_t& first, std::int32_t& last, double lowCorner)
{
    // Makes a half-open range of at least one tile. The corners arrive with 0.5 added for
    // rounding, which is taken off again here. A box from 2.6 to 2.9 arrives as 3.1 and 3.4, both
    // cut to 3; the low corner then gives 2, so the range is 2 up to 3. From 2.2 to 2.4 both are
    // 2, the low corner gives 2 again, and the end moves to 3.
    if (first > last) {
        std::swap(first, last);
    } else if (first == last) {
        first = TruncToInt(lowCorner - 0.5);
        if (first == last)
            ++last;
    }
}

}  // namespace

void CZKDBModTileProvider::OnCamera(const ZKSmartPyramid::SZKTLCamera& camera,
                                    const ZKSmartTool::SZKTLFrustum& frustum, double viewWidth, double viewHeight)
{
    SZKDBTileProviderData& data = *m_provider;
    if (!data.proj || !UpdateMgrOf(data.proj))
        return;
    // Kept for the whole pass: the walk and GetProjBoxByTileKey dereference it without a test, so
    // a pass without a set must end here.
    data.passSet = GetMapTileMatrixSet();
    if (!data.passSet)
        return;
    DropRemovedReplaced();
    // Has to advance before the walk, which stamps the tiles it meets with this number;
    // DropUnvisitedBuilds compares against it, and the retry waits are counted in it.
    ++data.pass;
    data.frustum = frustum;
    // Tiles are selected in the project's frame, which the engine places by the project transform.
    ZKSmartPyramid::SZKTLCamera local = camera;
    local.position = camera.position * data.proj->GetTransf().inverse();
    if (data.terMgr) {
        for (Ter* root : data.terMgr->GetRootTerAry()) {
            bool ready = true;
            OnDealTile(local, viewWidth, viewHeight, root->GetFlipKey(), root, ready);
        }
    } else {
        std::vector<Key> keys;
        GetLvlTileKeyAryByProjBox(*data.passSet, data.passSet->extent, 0, keys);
        for (const Key& key : keys) {
            bool ready = true;
            OnDealTile(local, viewWidth, viewHeight, key, nullptr, ready);
        }
    }
    DropUnvisitedBuilds();
}

// A build that has finished still counts as loading until a pass collects it, since the task is
// reset only then.
bool CZKDBModTileProvider::IsLoading() const
{
    const SZKDBTileProviderData& data = *m_provider;
    return std::any_of(data.tiles.begin(), data.tiles.end(),
                       [](const auto& tile) { return tile.second.task != nullptr; });
}

void CZKDBModTileProvider::DropUnvisitedBuilds()
{
    SZKDBTileProviderData& data = *m_provider;
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    std::lock_guard<std::mutex> lock(data.mutex);
    for (auto it = data.tiles.begin(); it != data.tiles.end();) {
        SZKDBTileEntry& entry = it->second;
        // Only finished builds that this pass did not reach are dropped. A running one has to end
        // first, and a tile without a task stays until RemoveDepthAss finds it under a coarser
        // one.
        if (entry.visitedAt == data.pass || !entry.task || !entry.task->is_done()) {
            ++it;
            continue;
        }
        // The task is done, so the wait does not block. An entry with a task also has its
        // assembly, because OnDealTile gives up an assembly only when no task is set.
        update->FinishBuild(entry.ass, waitFor(*entry.task));
        data.tileIndex.Remove(entry.ass);
        update->QueueDelete(entry.ass);
        data.terTiles.erase(it->first);
        it = data.tiles.erase(it);
    }
}

void CZKDBModTileProvider::DropRemovedReplaced()
{
    SZKDBTileProviderData& data = *m_provider;
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    std::lock_guard<std::mutex> lock(data.mutex);
    for (auto it = data.replaced.begin(); it != data.replaced.end();) {
        // Removal from the scene is queued, so the assembly counts as built until it has really
        // left. OnDealHole reads the same entries to keep the walls with it meanwhile.
        if (update->IsAssBuilt(it->second)) {
            ++it;
            continue;
        }
        update->QueueDelete(it->second);
        it = data.replaced.erase(it);
    }
}

// Returns false and leaves the task as it was when the build cannot begin. A begun build has to be
// closed with FinishBuild once its task is done; a null task means that none is open.
bool CZKDBModTileProvider::StartTileBuild(CZKDBAss* ass, std::shared_ptr<pplx::task<std::wstring>>& task)
{
    UpdateMgrInternal* update = UpdateMgrOf(m_provider->proj);
    if (!update || !update->BeginBuild(ass, false))
        return false;
    task = std::make_shared<pplx::task<std::wstring>>(ass->PrepareShowInfo());
    return true;
}

void CZKDBModTileProvider::TendTileBuild(SZKDBTileEntry& entry)
{
    SZKDBTileProviderData& data = *m_provider;
    if (!entry.task) {
        // Some other tile got its imagery after this one failed, so waiting any longer is
        // pointless.
        const bool imageryBack = entry.awaitsImagery && data.imageryBackAt > entry.failedAt;
        const bool probe = entry.awaitsImagery && data.pass >= data.imageryProbeDue;
        if (!entry.retry.HasFailed() || (entry.retry.Waits(data.pass) && !imageryBack && !probe))
            return;
        // Moving the due pass on at once lets a single tile through: a probe in pass 100 makes the
        // next one due in pass 132.
        if (probe && !imageryBack)
            data.imageryProbeDue = data.pass + kImageryProbePasses;
        StartTileBuild(entry.ass, entry.task);
        return;
    }
    if (!entry.task->is_done())
        return;
    const std::wstring text = waitFor(*entry.task);
    UpdateMgrOf(data.proj)->FinishBuild(entry.ass, text);
    entry.task.reset();
    // A tile without its imagery is shown meanwhile, and built again later;
    // one that gets it back tells the others that the service gives it again.
    const bool lacksImagery = static_cast<CZKDBModTile*>(entry.ass->GetMod())->LacksImagery();
    if (text.empty() && !lacksImagery) {
        if (entry.awaitsImagery)
            data.imageryBackAt = data.pass;
        entry.retry.Succeeded();
        entry.awaitsImagery = false;
        return;
    }
    entry.retry.Failed(data.pass);
    // Empty text here means that the build worked but lacked imagery. A build that failed outright
    // is not woken by returning imagery or by probes and waits out its back-off.
    entry.awaitsImagery = text.empty();
    entry.failedAt = data.pass;
}

// Walks one tile and, through recursion, those below it. The flag is only ever cleared, so
// siblings can share one: a single tile that is not built holds back the replacement of their
// parent.
void CZKDBModTileProvider::OnDealTile(const ZKSmartPyramid::SZKTLCamera& camera, double viewWidth, double viewHeight,
                                      const Key& key, Ter* ter, bool& ready)
{
    SZKDBTileProviderData& data = *m_provider;
    // Terrain levels 0 and 1 are walked through, never shown.
    if (ter && ter->GetTileKey().level < 2) {
        for (Ter* child : ter->GetSubTerAry(true))
            OnDealTile(camera, viewWidth, viewHeight, child->GetFlipKey(), child, ready);
        return;
    }
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    auto found = data.tiles.find(key);
    if (found == data.tiles.end()) {
        SZKDBTileEntry created;
        GetProjBoxByTileKey(ter, key, created.projBox);
        created.terBox = ter ? created.projBox : GetTerBoxByProjBox(created.projBox);
        {
            // One lock covers collecting the tile's holes and entering it in the index. A hole
            // added at the same time is either found by the tile or finds the tile.
            std::lock_guard<std::mutex> lock(data.mutex);
            created.ass = CreateAssByTileKey(created.terBox, key, ter);
            data.tileIndex.Insert(created.ass, created.terBox);
            found = data.tiles.emplace(key, created).first;
            if (ter)
                data.terTiles[key] = ter;
        }
        StartTileBuild(found->second.ass, found->second.task);
    }
    SZKDBTileEntry& entry = found->second;
    entry.visitedAt = data.pass;
    if (entry.ass)
        TendTileBuild(entry);

    // A tile out of view is not refined: it stands in for the tiles below it.
    const bool inView = detail::BoxInView(data.frustum, entry.terBox, data.proj->GetTransf());
    if (!inView || GetGeoPixSize(camera, viewWidth, viewHeight, entry.terBox) <= kRefinePixels) {
        // The assembly was given up when the children replaced it; the view has moved away again,
        // so the tile is built anew from its kept boxes.
        if (!entry.ass) {
            {
                std::lock_guard<std::mutex> lock(data.mutex);
                entry.ass = CreateAssByTileKey(entry.terBox, key, ter);
                data.tileIndex.Insert(entry.ass, entry.terBox);
            }
            // Earlier failures belong to the assembly that is gone and must not delay the new one.
            entry.retry = detail::CRetryBackoff();
            StartTileBuild(entry.ass, entry.task);
        }
        // Deeper tiles go only when this one can be drawn in their place; until then they stay and
        // the parent is told to wait.
        if (update->IsAssBuilt(entry.ass))
            RemoveDepthAss(entry, key, ter);
        else
            ready = false;
        return;
    }

    // Too coarse (or no number): refined only once its own assembly is built.
    if (entry.ass && !update->IsAssBuilt(entry.ass)) {
        ready = false;
        return;
    }
    OnDealHole(key, entry.ass);
    // Children report to a flag of their own: a built tile covers for its unfinished children, so
    // they do not hold back its parent.
    bool childReady = true;
    bool hasChildren = false;
    if (ter) {
        const std::vector<Ter*>& children = ter->GetSubTerAry(true);
        hasChildren = !children.empty();
        for (Ter* child : children)
            OnDealTile(camera, viewWidth, viewHeight, child->GetFlipKey(), child, childReady);
    } else {
        std::vector<Key> keys;
        GetLvlTileKeyAryByProjBox(*data.passSet, entry.projBox, std::uint32_t(key.level) + 1, keys);
        hasChildren = !keys.empty();
        for (const Key& child : keys)
            OnDealTile(camera, viewWidth, viewHeight, child, nullptr, childReady);
    }
    // A tile built again for its imagery is replaced once that build has ended.
    if (!childReady || !hasChildren || !entry.ass || entry.task)
        return;
    std::lock_guard<std::mutex> lock(data.mutex);
    // Left in the scene until the children are drawn in its place; deleted once it has left.
    CZKDBAss*& replaced = data.replaced[key];
    // An assembly replaced earlier under this key may still be waiting to leave; it is queued
    // before its pointer is overwritten.
    if (replaced)
        update->QueueDelete(replaced);
    replaced = entry.ass;
    data.tileIndex.Remove(entry.ass);
    update->QueueRemove(entry.ass);
    // The entry stays with its boxes; the null assembly marks the tile as standing refined.
    entry.ass = nullptr;
}

double CZKDBModTileProvider::GetGeoPixSize(const ZKSmartPyramid::SZKTLCamera& camera, double viewWidth,
                                           double viewHeight, const CZKIMBoundingBox& box)
{
    const CZKIMPosition centre = box.MiddlePt();
    const double radius = centre.DistToPt(box.HighPt());
    CZKIMVector direction = centre - camera.position;
    // With the camera at the centre there is no direction; infinity exceeds the threshold, so a
    // tile in view is refined.
    if (!direction.Normalise())
        return std::numeric_limits<double>::infinity();
    // The view is aimed at the tile; any up across the direction gives the same size.
    const CZKIMVector level(direction.GetX(), direction.GetY(), 0.0);
    CZKIMVector axis = level * direction;
    CZKIMVector up(0.0, 1.0, 0.0);
    // Looking straight down or up leaves no axis, and the preset up vector is already at right
    // angles to the direction.
    if (axis.Normalise())
        up = direction * ZKIM::GeometryPrimitiveResource::rotate_transf(-kPi / 2, axis);
    const CZKIMMatrix4 view = CZKIMMatrix4::LookAtMatrix(camera.position, direction, up);
    const CZKIMMatrix4 projection =
        CZKIMMatrix4::PerspectiveMatrix(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    const auto pixel = CZKTLGeoTool::ComputePixelSizeVector(viewWidth, viewHeight, projection, view);
    // Half the box's diagonal divided by the scale at its centre. A tile behind the projection can
    // give a negative scale, hence the absolute value.
    return std::fabs(radius /
                     (centre.GetX() * pixel[0] + centre.GetY() * pixel[1] + centre.GetZ() * pixel[2] + pixel[3]));
}

void CZKDBModTileProvider::GetLvlTileKeyAryByProjBox(const SZKDBTileMatrixSet& set, const CZKIMBoundingBox& box,
                                                     std::uint32_t level, std::vector<Key>& keys)
{
    const auto found = set.levels.find(level);
    if (found == set.levels.end() || box.IsEmpty())
        return;
    const SZKDBTileMatrix& tm = found->second;
    // Adding 0.5 rounds a corner to the nearest tile boundary, so noise on a shared edge adds no
    // neighbour. With 256 pixel tiles, resolution 2 and origin 0, x from 1024 to 1536 gives 2.5
    // and 3.5, so column 2 alone. Rows count downwards while y grows upwards, so the low corner
    // has the higher row and OrderRange swaps them.
    const auto tileOf = [&tm](const CZKIMPosition& corner, double& u, double& v) {
        u = (corner.GetX() - tm.topLeft.GetX()) / tm.resolution / tm.tileWidth + 0.5;
        v = (corner.GetY() - tm.topLeft.GetY()) / tm.resolution / -tm.tileHeight + 0.5;
    };
    double lowU = 0, lowV = 0, highU = 0, highV = 0;
    tileOf(box.LowPt(), lowU, lowV);
    tileOf(box.HighPt(), highU, highV);
    std::int32_t col0 = TruncToInt(lowU), col1 = TruncToInt(highU);
    std::int32_t row0 = TruncToInt(lowV), row1 = TruncToInt(highV);
    OrderRange(col0, col1, lowU);
    OrderRange(row0, row1, lowV);
    // The limits hold tile numbers, not coordinates, and their high corner is inclusive: a highest
    // column of 7 lets the half-open range end at 8.
    if (tm.hasLimits) {
        const CZKIMPosition low = tm.limits.LowPt();
        const CZKIMPosition high = tm.limits.HighPt();
        if (low.GetX() > col0)
            col0 = TruncToInt(low.GetX());
        if (low.GetY() > row0)
            row0 = TruncToInt(low.GetY());
        if (col1 > high.GetX() + 1)
            col1 = TruncToInt(high.GetX() + 1);
        if (row1 > high.GetY() + 1)
            row1 = TruncToInt(high.GetY() + 1);
    }
    // Unsigned on purpose: a range starting before the matrix origin yields nothing.
    for (std::uint32_t col = std::uint32_t(col0); col < std::uint32_t(col1); ++col)
        for (std::uint32_t row = std::uint32_t(row0); row < std::uint32_t(row1); ++row)
            keys.push_back(Key{std::int32_t(level), std::int32_t(col), std::int32_t(row)});
}

// Extends the box it is given, which therefore has to start empty. For a level the set does not
// have, it stays empty, and an empty box yields no child keys.
void CZKDBModTileProvider::GetProjBoxByTileKey(Ter* ter, const Key& key, CZKIMBoundingBox& box) const
{
    if (ter) {
        const CZKIMBoundingBox degrees = ter->GetDegreeBox();
        box.AddPosition(CvtTerPt(degrees.LowPt()));
        box.AddPosition(CvtTerPt(degrees.HighPt()));
        return;
    }
    const SZKDBTileMatrixSet& set = *m_provider->passSet;
    const auto found = set.levels.find(std::uint32_t(key.level));
    if (found == set.levels.end())
        return;
    const SZKDBTileMatrix& tm = found->second;
    const double x0 = tm.topLeft.GetX();
    const double y0 = tm.topLeft.GetY();
    box.AddPosition(CZKIMPosition(x0 + Product(tm.tileWidth, key.x) * tm.resolution,
                                  y0 - Product(tm.tileHeight, key.y) * tm.resolution, kMapTileDepth));
    // The far edge uses the same expression as the near edge of the next tile, so neighbours meet
    // exactly.
    box.AddPosition(CZKIMPosition(x0 + Product(tm.tileWidth, key.x + 1) * tm.resolution,
                                  y0 - Product(tm.tileHeight, key.y + 1) * tm.resolution, 0.0));
}

// Called once the shown tile is built. It looks through the index, which holds assemblies, so
// entries already replaced by their children keep their boxes and can be built again later.
void CZKDBModTileProvider::RemoveDepthAss(SZKDBTileEntry& shown, const Key& key, Ter* ter)
{
    SZKDBTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    // Nothing was left under it, and no tile has come or gone since.
    if (shown.settledAt == data.tileIndex.Version())
        return;
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    const CZKIMBoundingBox& box = shown.terBox;
    std::vector<CZKDBAss*> candidates;
    data.tileIndex.Query(box, candidates);
    bool loading = false;
    for (CZKDBAss* candidate : candidates) {
        // A copy, because it is still needed after the entry has been erased and the assembly
        // queued for deletion.
        const Key deeper = static_cast<CZKDBModTile*>(candidate->GetMod())->GetTileKey();
        if (std::uint32_t(deeper.level) <= std::uint32_t(key.level))
            continue;
        if (ter && !data.terTiles.count(deeper))
            continue;
        const auto entry = data.tiles.find(deeper);
        // The share is that of the deeper tile, not of the shown one: with 40 percent of it under
        // this box it stays, with 50 percent it goes.
        if (entry == data.tiles.end() || CoveredShare(entry->second.terBox, box) < kCoveredShare)
            continue;
        if (entry->second.task) {
            // Still loading: a later pass removes it.
            if (!entry->second.task->is_done()) {
                loading = true;
                continue;
            }
            update->FinishBuild(candidate, waitFor(*entry->second.task));
        }
        data.tiles.erase(entry);
        data.tileIndex.Remove(candidate);
        update->QueueDelete(candidate);
        data.terTiles.erase(deeper);
    }
    // Read after the removals above, so that they do not count as a later change. With a build
    // still running nothing is recorded, and the next pass looks again.
    if (!loading)
        shown.settledAt = data.tileIndex.Version();
}

// Both callers hold the data mutex, which guards the hole index read here. The assembly owns the
// tile; the caller receives the assembly as a bare pointer and gets rid of it through the update
// manager's queue.
CZKDBAss* CZKDBModTileProvider::CreateAssByTileKey(const CZKIMBoundingBox& box, const Key& key, Ter* ter)
{
    auto tile = std::make_unique<CZKDBModTile>();
    tile->EnableTileMod(true);
    tile->SetPath(GetPath());
    tile->SetTileKey(key, ter, this);
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), border);
    tile->SetBorderInfo(border);
    std::set<SZKFTGuid> holes;
    SelectHoleByBox(box, holes);
    tile->SetHoleGuidSet(holes);
    auto* ass = new CZKDBAss(m_provider->proj);
    ass->SetMod(std::move(tile));
    return ass;
}

// Takes no lock, so the caller must hold the data mutex. The cast relies on the index holding only
// assemblies from CreateAssByTileKey, which gives each a CZKDBModTile.
void CZKDBModTileProvider::SelectModTileByBox(const CZKIMBoundingBox& box, std::set<CZKDBModTile*>& tiles)
{
    std::vector<CZKDBAss*> found;
    m_provider->tileIndex.Query(box, found);
    for (CZKDBAss* ass : found)
        tiles.insert(static_cast<CZKDBModTile*>(ass->GetMod()));
}

}  // namespace ZKSmartDB
