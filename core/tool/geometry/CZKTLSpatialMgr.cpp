/*
 * Keeps up to four spatial indexes per object GUID, triangles and step lines of its own and the
 * same pair as clusters of placed copies, and answers ray picks against them. Setters build the
 * new indexes first, then take the mutex and swap them into the scene, which owns them; entries
 * hold plain pointers, and a reverse map leads from a hit back to its GUID. Clusters must be set
 * before placements, since placements are written straight into them and not kept for later ones.
 * Searches read vertex ids as placement numbers on clusters and as batch ids elsewhere.
 */
#include "core/tool/geometry/CZKTLSpatialMgr.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "core/tool/util/spatial/SpatialFactory.h"
#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/SpatialScene.h"
#include "core/tool/util/spatial/SpatialTransform.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLRelInclude;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

using Spatial = glm::PrimitiveSpatial<double, 0>;
using Cluster = glm::PrimitiveCluster<double, 0>;
using Matrix = glm::Matrix4<double>;

// Largest extent that the quantized 16-bit members hold precisely enough.
constexpr double kPackedExtent = 327.0;
constexpr double kTrianglePickTolerance = 0.1;

struct BuiltSpatials
{
    std::unique_ptr<Spatial> triangles;
    std::unique_ptr<Spatial> stepLines;
};

Matrix transfToMatrix(const CZKIMTransf& transf)
{
    const CZKIMMatrix4 m = CZKIMMatrix4::Cast(transf);
    Matrix matrix{};
    // The source is read by row and column while the target is a flat array filled column by
    // column, so m[0][3] lands in matrix[12] and m[3][0] in matrix[3].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            matrix[4 * c + r] = m[r][c];
    return matrix;
}

double largestExtent(const glm::Box3<double>& box)
{
    double extent = 0;
    for (int axis = 0; axis < 3; ++axis)
        extent = std::max(extent, box.max[axis] - box.min[axis]);
    return extent;
}

// Ids are stored only when there is exactly one per point; otherwise the primitive has none and
// its hits are reported as geometry without ids.
void fillVertices(glm::FloatPrimitive& primitive, const std::vector<CZKIMPosition>& points,
                  const std::vector<std::int32_t>& ids)
{
    const bool withIds = ids.size() == points.size();
    primitive.ResizeVertices(static_cast<std::uint32_t>(points.size() * 3), withIds);
    float* vertices = primitive.VertexData();
    for (std::size_t v = 0; v < points.size(); ++v) {
        vertices[3 * v] = static_cast<float>(points[v].GetX());
        vertices[3 * v + 1] = static_cast<float>(points[v].GetY());
        vertices[3 * v + 2] = static_cast<float>(points[v].GetZ());
        if (withIds)
            primitive.VertexIdData()[v] = static_cast<unsigned int>(ids[v]);
    }
}

// Triangles whose corners all name a vertex; the spatial index does not check them.
std::vector<std::size_t> validTriangles(const SZKLGZkgGeoTrangle& set)
{
    const auto vertexCount = static_cast<std::int64_t>(set.positions.size());
    std::vector<std::size_t> starts;
    // Stepping by three leaves out an incomplete tail: seven indices give the starts 0 and 3.
    for (std::size_t i = 0; i + 2 < set.indices.size(); i += 3) {
        const bool inside = std::all_of(set.indices.begin() + i, set.indices.begin() + i + 3,
                                        [&](std::int32_t index) { return index >= 0 && index < vertexCount; });
        if (inside)
            starts.push_back(i);
    }
    return starts;
}

// Copies the valid triangles into a float primitive and picks the index type by extent; null when
// nothing is left to index. All vertices are kept, even unused ones, so the source indices can be
// copied unchanged.
std::unique_ptr<Spatial> buildTriangleSpatial(const SZKLGZkgGeoTrangle& set)
{
    const std::vector<std::size_t> triangles = validTriangles(set);
    if (set.positions.empty() || triangles.empty())
        return nullptr;
    auto primitive = std::make_unique<glm::FloatPrimitive>();
    fillVertices(*primitive, set.positions, set.batchIds);
    // Edge flags are per corner and need one per index. Each is read at the same offset as its
    // index, which keeps the two aligned when triangles are skipped.
    const bool withFlags = set.edgeFlags.size() == set.indices.size();
    primitive->ResizeIndices(static_cast<std::uint32_t>(triangles.size() * 3), withFlags);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::size_t from = triangles[t] + corner;
            primitive->IndexData()[3 * t + corner] = static_cast<unsigned int>(set.indices[from]);
            if (withFlags)
                primitive->IndexFlagData()[3 * t + corner] = set.edgeFlags[from];
        }
    }
    primitive->UpdateBox();
    if (largestExtent(primitive->GetBox()) <= kPackedExtent)
        return glm::CreateTriangleSpatial(*primitive);
    auto spatial = std::make_unique<glm::FloatTriangleSpatial>(std::move(primitive));
    spatial->BuildTree();
    return spatial;
}

std::unique_ptr<Spatial> buildStepLineSpatial(const SZKTLStepLine& line)
{
    if (line.points.empty())
        return nullptr;
    auto primitive = std::make_unique<glm::FloatPrimitive>();
    fillVertices(*primitive, line.points, line.batchIds);
    primitive->WeldVertices();
    primitive->UpdateBox();
    if (largestExtent(primitive->GetBox()) <= kPackedExtent)
        return glm::CreateSegmentSpatial(*primitive);
    auto spatial = std::make_unique<glm::FloatSegmentSpatial>(std::move(primitive));
    spatial->BuildTree();
    return spatial;
}

// The part of a set that is indexed: positions, indices, vertex ids and edge flags.
SZKLGZkgGeoTrangle indexedPart(const SZKLGZkgGeoTrangle& set)
{
    // The builder reads no other member, so normals, uvs and material ids are not carried through
    // the merge.
    SZKLGZkgGeoTrangle part;
    part.positions = set.positions;
    part.indices = set.indices;
    part.batchIds = set.batchIds;
    part.edgeFlags = set.edgeFlags;
    return part;
}

// An object gets one triangle index and one line index however many surfaces it has. No shared
// state is touched, which lets callers run this before locking. Without any sets the merge is
// empty and the triangle member is null.
BuiltSpatials buildSpatials(const CZKTLSpatialMgr::SurfaceMap& batches)
{
    std::vector<const SZKLGZkgGeoTrangle*> sets;
    SZKTLStepLine lines;
    for (const auto& entry : batches) {
        for (const auto& flagged : entry.second.trangleMap)
            sets.push_back(&flagged.second);
        lines.Append(entry.second.stepLine);
    }
    // A single set is indexed as it stands; several are merged first.
    if (sets.size() == 1)
        return {buildTriangleSpatial(*sets.front()), buildStepLineSpatial(lines)};
    SZKLGZkgGeoTrangle triangles;
    for (const SZKLGZkgGeoTrangle* set : sets)
        triangles.Append(indexedPart(*set));
    return {buildTriangleSpatial(triangles), buildStepLineSpatial(lines)};
}

Cluster* asCluster(Spatial* spatial)
{
    return spatial != nullptr && spatial->IsCluster() ? dynamic_cast<Cluster*>(spatial) : nullptr;
}

}  // namespace

// Bookkeeping for one object. The slots are non-owning pointers to spatials held by the scene,
// null when that kind of geometry is absent; they are filled through replaceSlot, which keeps the
// owners map in step.
struct SZKTLSpatialEntry
{
    // Placement number to GUID, and back below. Numbers without a GUID are missing here, and two
    // numbers may share a GUID, of which the reverse map knows just the first.
    std::map<std::int32_t, SZKFTGuid> instGuidByIndex;
    std::map<SZKFTGuid, std::int32_t> instIndexByGuid;
    std::int32_t nextInstIndex = 0;
    Spatial* clusterTriangle = nullptr;
    Spatial* clusterStepLine = nullptr;
    Spatial* triangleSpatial = nullptr;
    Spatial* stepLineSpatial = nullptr;

    std::vector<Spatial*> slots() const
    {
        std::vector<Spatial*> set;
        for (Spatial* slot : {triangleSpatial, stepLineSpatial, clusterTriangle, clusterStepLine})
            if (slot != nullptr)
                set.push_back(slot);
        return set;
    }
    std::vector<Cluster*> clusters() const
    {
        std::vector<Cluster*> set;
        for (Spatial* slot : {clusterTriangle, clusterStepLine})
            if (Cluster* cluster = asCluster(slot))
                set.push_back(cluster);
        return set;
    }
    // Forgets numbers and names only; the instances inside the clusters have to be cleared or
    // replaced by the caller as well.
    void clearPlacements()
    {
        nextInstIndex = 0;
        instGuidByIndex.clear();
        instIndexByGuid.clear();
    }
    // Places instance n of every cluster at the include's transform, naming it
    // by the include's guid unless that is "none" or already names one.
    void placeInstance(const std::vector<Cluster*>& set, std::int32_t n, const SZKTLRelInclude& include)
    {
        // emplace keeps an existing key. For includes A, A numbered 0 and 1, both numbers lead to
        // A but A leads to 0, so a later move of A affects placement 0.
        if (include.guid.text != L"none") {
            instIndexByGuid.emplace(include.guid, n);
            instGuidByIndex.emplace(n, include.guid);
        }
        // Triangles and step lines get the same number and matrix, so a hit on either leads to the
        // same GUID.
        const Matrix matrix = transfToMatrix(include.transf);
        for (Cluster* cluster : set)
            cluster->SetInstance(static_cast<std::uint32_t>(n), matrix);
    }
};

// Shared state behind the manager. None of these helpers locks, so callers must already hold the
// mutex; it is not recursive, so a method holding it must not call another one that locks.
class CZKTLSpatialMgrImp
{
public:
    std::unordered_map<SZKFTGuid, SZKTLSpatialEntry> objects;
    // Reverse lookup for ray hits, which report a spatial and not an object; it holds one entry
    // per filled slot.
    std::unordered_map<Spatial*, SZKFTGuid> owners;
    SpatialScene scene;
    std::mutex mutex;

    SZKTLSpatialEntry* find(const SZKFTGuid& guid)
    {
        const auto found = objects.find(guid);
        return found == objects.end() ? nullptr : &found->second;
    }

    // Swaps the geometry behind one slot. The slot is taken by reference so that the entry itself
    // is updated, and a null replacement just empties it.
    void replaceSlot(Spatial*& slot, std::unique_ptr<Spatial> replacement, const SZKFTGuid& guid)
    {
        if (slot != nullptr) {
            // The owner entry must go along with the spatial; a leftover key could match a later
            // spatial at the same address and name the wrong object.
            owners.erase(slot);
            scene.RemoveSpatial(slot);
            slot = nullptr;
        }
        if (replacement) {
            slot = scene.AddSpatial(std::move(replacement));
            owners[slot] = guid;
        }
    }

    const SZKFTGuid* ownerOf(Spatial* spatial) const
    {
        const auto found = owners.find(spatial);
        return found == owners.end() ? nullptr : &found->second;
    }

    // The placement GUID of a cluster hit, or null for a placement without one.
    const SZKFTGuid* placementGuid(const SZKFTGuid& object, std::uint32_t placement) const
    {
        const auto entry = objects.find(object);
        if (entry == objects.end())
            return nullptr;
        const auto found = entry->second.instGuidByIndex.find(static_cast<std::int32_t>(placement));
        return found == entry->second.instGuidByIndex.end() ? nullptr : &found->second;
    }

    // Sorts one segment into one of three lines. Without ids it is plain; on a cluster the id is a
    // placement number and is exchanged for that placement's GUID; otherwise both batch ids are
    // kept.
    void addPickSegment(SZKTLStepLinePickSel& record, const CZKIMPosition& a, const CZKIMPosition& b, bool hasIds,
                        std::uint32_t ida, std::uint32_t idb, bool onCluster) const
    {
        if (!hasIds) {
            record.plainStepLine.points.insert(record.plainStepLine.points.end(), {a, b});
        } else if (onCluster) {
            // Both ends belong to one placement, so ida alone decides. Two points and one GUID are
            // added together, which keeps instGuids at half the number of points; a placement
            // without a GUID adds nothing.
            if (const SZKFTGuid* placement = placementGuid(record.guid, ida)) {
                record.instStepLine.points.insert(record.instStepLine.points.end(), {a, b});
                record.instGuids.push_back(*placement);
            }
        } else {
            record.idStepLine.points.insert(record.idStepLine.points.end(), {a, b});
            record.idStepLine.batchIds.insert(record.idStepLine.batchIds.end(),
                                              {static_cast<std::int32_t>(ida), static_cast<std::int32_t>(idb)});
        }
    }
};

namespace {

CZKIMPosition toPosition(const glm::Vec3<double>& v)
{
    return CZKIMPosition(v.x, v.y, v.z);
}

// The direction must have a non-zero length, as it is scaled to a unit vector: (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8).
SpatialQuery rayQuery(const CZKIMPosition& origin, const CZKIMVector& direction, bool triangles, double tolerance,
                      bool allHits)
{
    const double length =
        std::sqrt(direction.GetX() * direction.GetX() + direction.GetY() * direction.GetY() +
                  direction.GetZ() * direction.GetZ());
    SpatialQuery query;
    query.triangles = triangles;
    query.origin = {origin.GetX(), origin.GetY(), origin.GetZ()};
    query.direction = {direction.GetX() / length, direction.GetY() / length, direction.GetZ() / length};
    query.tolerance = tolerance;
    query.allHits = allHits;
    return query;
}

bool hasSegments(const SZKTLStepLinePickSel& record)
{
    return !record.idStepLine.points.empty() || !record.plainStepLine.points.empty() ||
           !record.instStepLine.points.empty();
}

}  // namespace

CZKTLSpatialMgr::CZKTLSpatialMgr() : imp_(std::make_unique<CZKTLSpatialMgrImp>())
{
}

// Defined here because the header only declares CZKTLSpatialMgrImp, and unique_ptr needs the
// complete type to delete it.
CZKTLSpatialMgr::~CZKTLSpatialMgr() = default;

void CZKTLSpatialMgr::SetTriangleGether(const SZKFTGuid& guid, const SurfaceMap& batches)
{
    // Building needs no shared state, so it runs before the lock and searches can go on against
    // the old geometry meanwhile.
    BuiltSpatials built = buildSpatials(batches);
    std::lock_guard<std::mutex> lock(imp_->mutex);
    // Creates the entry for a new GUID even when the batches are empty; the object is then known
    // but has no geometry.
    SZKTLSpatialEntry& entry = imp_->objects[guid];
    imp_->replaceSlot(entry.triangleSpatial, std::move(built.triangles), guid);
    imp_->replaceSlot(entry.stepLineSpatial, std::move(built.stepLines), guid);
}

// Moves the object's own geometry only, not its cluster. The matrix is set on the current
// spatials, so it has to be given again after SetTriangleGether. A known object without geometry
// still returns true.
bool CZKTLSpatialMgr::SetTriangleGetherMatrix(const SZKFTGuid& guid, const CZKIMTransf& transf)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SZKTLSpatialEntry* entry = imp_->find(guid);
    if (entry == nullptr)
        return false;
    const Matrix matrix = transfToMatrix(transf);
    for (Spatial* slot : {entry->triangleSpatial, entry->stepLineSpatial})
        if (slot != nullptr)
            glm::SetSpatialMatrix(imp_->scene, slot, matrix);
    return true;
}

void CZKTLSpatialMgr::SetClusterTriangleGether(const SZKFTGuid& guid, const SurfaceMap& batches)
{
    BuiltSpatials built = buildSpatials(batches);
    std::unique_ptr<Spatial> triangles = built.triangles ? std::make_unique<Cluster>(std::move(built.triangles)) : nullptr;
    std::unique_ptr<Spatial> lines = built.stepLines ? std::make_unique<Cluster>(std::move(built.stepLines)) : nullptr;
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SZKTLSpatialEntry& entry = imp_->objects[guid];
    imp_->replaceSlot(entry.clusterTriangle, std::move(triangles), guid);
    imp_->replaceSlot(entry.clusterStepLine, std::move(lines), guid);
    // The old numbers referred to instances of the clusters just replaced, so placements have to
    // be given again.
    entry.clearPlacements();
}

void CZKTLSpatialMgr::SetClusterRelIncludeAry(const SZKFTGuid& guid, const std::vector<SZKTLRelInclude>& includes)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SZKTLSpatialEntry* entry = imp_->find(guid);
    if (entry == nullptr)
        return;
    entry->clearPlacements();
    const std::vector<Cluster*> clusters = entry->clusters();
    if (clusters.empty())
        return;
    // Without this a shorter list would leave old instances behind: going from five includes to
    // three would keep numbers 3 and 4.
    for (Cluster* cluster : clusters)
        cluster->ClearInstances();
    for (const SZKTLRelInclude& include : includes)
        entry->placeInstance(clusters, entry->nextInstIndex++, include);
}

void CZKTLSpatialMgr::SetClusterRelInclude(const SZKFTGuid& guid, const SZKTLRelInclude& include)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SZKTLSpatialEntry* entry = imp_->find(guid);
    if (entry == nullptr)
        return;
    const std::vector<Cluster*> clusters = entry->clusters();
    if (clusters.empty())
        return;
    // A known GUID reuses its number, so its matrix is overwritten; a new one takes the next, such
    // as 3 after a list of three. "none" is never stored as a key, so such an include adds a
    // placement each time.
    const auto known = entry->instIndexByGuid.find(include.guid);
    const std::int32_t n = known != entry->instIndexByGuid.end() ? known->second : entry->nextInstIndex++;
    entry->placeInstance(clusters, n, include);
}

void CZKTLSpatialMgr::RemoveByGuid(const SZKFTGuid& guid)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SZKTLSpatialEntry* entry = imp_->find(guid);
    if (entry == nullptr)
        return;
    // Addresses are passed so that replaceSlot can null the slots in the entry, which is erased
    // last because the slots live inside it.
    for (Spatial** slot : {&entry->triangleSpatial, &entry->stepLineSpatial, &entry->clusterTriangle,
                           &entry->clusterStepLine})
        imp_->replaceSlot(*slot, nullptr, guid);
    imp_->objects.erase(guid);
}

void CZKTLSpatialMgr::RemoveAll()
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    imp_->scene.Clear();
    imp_->objects.clear();
    imp_->owners.clear();
}

void CZKTLSpatialMgr::SetSelectable(const SZKFTGuid& guid, bool selectable)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    if (SZKTLSpatialEntry* entry = imp_->find(guid))
        for (Spatial* slot : entry->slots())
            slot->SetSelectable(selectable);
}

bool CZKTLSpatialMgr::IsSelectable(const SZKFTGuid& guid)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    const SZKTLSpatialEntry* entry = imp_->find(guid);
    if (entry == nullptr)
        return false;
    const auto slots = entry->slots();
    // all_of is true for an empty range, so a known object without geometry counts as selectable,
    // while one unselectable slot is enough for false.
    return std::all_of(slots.begin(), slots.end(), [](Spatial* slot) { return slot->IsSelectable(); });
}

void CZKTLSpatialMgr::SetSelectAll(bool selectable)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    // The flag lives on the spatials and not in the entries, so geometry set later is not affected
    // by this call.
    for (Spatial* spatial : imp_->scene.GetObjects())
        spatial->SetSelectable(selectable);
}

bool CZKTLSpatialMgr::SearchTriangleByRay(const CZKIMPosition& origin, const CZKIMVector& direction,
                                          SZKTLTrianglePickSel& out)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);
    SpatialQueryResult result;
    if (!imp_->scene.Query(rayQuery(origin, direction, true, kTrianglePickTolerance, false), result) ||
        result.hits.empty() || result.hits.front().elements.empty())
        return false;
    const SpatialHit& hit = result.hits.front();
    const SZKFTGuid* owner = imp_->ownerOf(hit.owner);
    if (owner == nullptr || hit.primitive == nullptr)
        return false;

    // out is written only from here on, so a failed search leaves it as it was.
    out.guid = *owner;
    out.point = toPosition(result.hitPoint);
    const glm::Primitive<double, 0>& primitive = *hit.primitive;
    const std::uint32_t t = hit.elements.front();
    const std::uint32_t corners[3] = {primitive.GetIndex(3 * t), primitive.GetIndex(3 * t + 1),
                                      primitive.GetIndex(3 * t + 2)};
    // The corners are appended, so indices 0, 1, 2 name them only if out.trangle came in empty.
    for (int i = 0; i < 3; ++i) {
        out.trangle.positions.push_back(toPosition(primitive.GetVertex(corners[i])));
        out.trangle.indices.push_back(i);
    }
    if (!primitive.HasVertexIds())
        return true;
    // On a cluster the vertex ids hold the placement number, the same for each corner, so one
    // lookup is enough and no batch ids are returned.
    if (hit.cluster) {
        if (const SZKFTGuid* placement = imp_->placementGuid(out.guid, primitive.GetVertexId(corners[0])))
            out.instGuid = *placement;
        return true;
    }
    for (std::uint32_t corner : corners)
        out.trangle.batchIds.push_back(static_cast<std::int32_t>(primitive.GetVertexId(corner)));
    return true;
}

// Queries step lines first and triangle edges second. Each hit makes a record of its own, so an
// object with both kinds near the ray gets two.
bool CZKTLSpatialMgr::SearchStepLineByRay(const CZKIMPosition& origin, const CZKIMVector& direction,
                                          std::vector<SZKTLStepLinePickSel>& out, double distance)
{
    std::lock_guard<std::mutex> lock(imp_->mutex);

    SpatialQueryResult lines;
    imp_->scene.Query(rayQuery(origin, direction, false, distance, true), lines);
    for (const SpatialHit& hit : lines.hits) {
        const SZKFTGuid* owner = imp_->ownerOf(hit.owner);
        if (owner == nullptr || hit.primitive == nullptr)
            continue;
        SZKTLStepLinePickSel record;
        record.guid = *owner;
        const glm::Primitive<double, 0>& primitive = *hit.primitive;
        const bool hasIds = primitive.HasVertexIds();
        for (std::uint32_t m : hit.elements) {
            const std::uint32_t i = primitive.GetIndex(2 * m);
            const std::uint32_t j = primitive.GetIndex(2 * m + 1);
            imp_->addPickSegment(record, toPosition(primitive.GetVertex(i)), toPosition(primitive.GetVertex(j)),
                                 hasIds, hasIds ? primitive.GetVertexId(i) : 0, hasIds ? primitive.GetVertexId(j) : 0,
                                 hit.cluster);
        }
        if (hasSegments(record))
            out.push_back(std::move(record));
    }

    // Triangle edges: the query reports per triangle the bits of its flagged edges near the ray.
    SpatialQueryResult edges;
    imp_->scene.Query(rayQuery(origin, direction, true, distance, true), edges);
    for (const SpatialHit& hit : edges.hits) {
        // Bits are matched to elements by position, so a hit without one byte per element cannot
        // be read.
        if (hit.hitFlags.size() != hit.elements.size())
            continue;
        const SZKFTGuid* owner = imp_->ownerOf(hit.owner);
        if (owner == nullptr || hit.primitive == nullptr)
            continue;
        SZKTLStepLinePickSel record;
        record.guid = *owner;
        const glm::Primitive<double, 0>& primitive = *hit.primitive;
        const bool hasIds = primitive.HasVertexIds();
        for (std::size_t k = 0; k < hit.elements.size(); ++k) {
            const std::uint8_t bits = hit.hitFlags[k];
            if (bits == 0)
                continue;
            const std::uint32_t t = hit.elements[k];
            std::uint32_t index[3];
            CZKIMPosition corner[3];
            std::uint32_t id[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                index[c] = primitive.GetIndex(3 * t + c);
                corner[c] = toPosition(primitive.GetVertex(index[c]));
                if (hasIds)
                    id[c] = primitive.GetVertexId(index[c]);
            }
            for (int edge = 0; edge < 3; ++edge) {
                const int next = (edge + 1) % 3;
                // Bit k stands for the edge from corner k to the next, wrapping after 2. With bits
                // 5, edges 0 and 2 are added: corners 0 to 1 and 2 to 0.
                if (bits & (1u << edge))
                    imp_->addPickSegment(record, corner[edge], corner[next], hasIds, id[edge], id[next], hit.cluster);
            }
        }
        if (hasSegments(record))
            out.push_back(std::move(record));
    }
    return !out.empty();
}

}  // namespace ZKSmartTool
