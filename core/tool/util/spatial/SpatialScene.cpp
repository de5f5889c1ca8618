/*
 * Keeps the scene's objects and their tree entries in step and answers box and ray queries from
 * them. A query first asks one tree for entries whose boxes qualify, then lets each selectable
 * object search its own elements. The entry of a plain object is the object itself, that of a
 * transformed one is its wrapper, and a cluster is present only through its placements. Adding,
 * removing and clearing must therefore treat these three cases apart.
 */
#include "core/tool/util/spatial/SpatialScene.h"

#include "core/tool/util/spatial/PrimitiveCluster.h"

namespace {

// A box query needs a box with some extent.
constexpr double kMinBoxDiagonal = 1e-6;

using Cluster = glm::PrimitiveCluster<double, 0>;

// Leaves the elements and flags empty for the object's own search to fill.
SpatialHit hitOf(SpatialScene::Spatial& object) {
    SpatialHit hit;
    hit.owner = object.GetOwner();
    hit.cluster = object.IsCluster();
    hit.primitive = object.GetPrimitive();
    return hit;
}

}  // namespace

SpatialScene::~SpatialScene() {
    Clear();
}

// Null gives null and changes nothing.
SpatialScene::Spatial* SpatialScene::AddSpatial(std::unique_ptr<Spatial> object) {
    Spatial* raw = object.get();
    if (!raw) return nullptr;
    // Reserves an empty slot first, so a duplicate shows up before any ownership moves.
    auto [slot, inserted] = objects_.try_emplace(raw);
    if (!inserted) {
        // Already ours: the caller's pointer is the one the scene holds.
        object.release();
        return raw->GetOwner();
    }
    slot->second = std::move(object);

    Tree& tree = treeFor(*raw);
    if (auto* cluster = dynamic_cast<Cluster*>(raw)) {
        // The cluster is given the tree because it takes its placements out itself when destroyed.
        // Three placements make three entries, with none for the cluster.
        cluster->SetTree(&tree);
        for (const auto& [number, placement] : cluster->GetInstances())
            tree.Insert(placement->GetPrimitive()->GetBox(), placement.get());
    } else {
        tree.Insert(raw->GetPrimitive()->GetBox(), raw);
    }
    return raw->GetOwner();
}

// The lookup compares pointers only, so an unknown pointer is never dereferenced. A wrapper is not
// a key and counts as unknown.
void SpatialScene::RemoveSpatial(Spatial* object) {
    const auto found = objects_.find(object);
    if (found == objects_.end()) return;
    Tree& tree = treeFor(*object);
    // SetSpatialMatrix has replaced the object's entry by the wrapper's, under the transformed
    // box.
    if (Spatial* wrapper = object->GetWrapper()) {
        tree.Remove(wrapper->GetPrimitive()->GetBox(), wrapper);
    } else if (!dynamic_cast<Cluster*>(object)) {
        tree.Remove(object->GetPrimitive()->GetBox(), object);
    }
    // Destroys the wrapper with the object, or the cluster, which takes its placements out.
    objects_.erase(found);
}

void SpatialScene::Clear() {
    // The objects go first, while the trees are still filled, because clusters reach into their
    // tree on destruction. RemoveAll then drops the entries left behind.
    objects_.clear();
    triangleTree_.RemoveAll();
    segmentTree_.RemoveAll();
}

bool SpatialScene::Contains(const Spatial* object) const {
    return objects_.find(object) != objects_.end();
}

std::vector<SpatialScene::Spatial*> SpatialScene::GetObjects() const {
    std::vector<Spatial*> objects;
    objects.reserve(objects_.size());
    // The key is the object as it was added, even when the slot holds its wrapper.
    for (const auto& entry : objects_) objects.push_back(entry.first);
    return objects;
}

bool SpatialScene::Query(const SpatialQuery& query, SpatialQueryResult& result) const {
    return query.boxMode ? queryBox(query, result) : queryRay(query, result);
}

bool SpatialScene::queryBox(const SpatialQuery& query, SpatialQueryResult& result) const {
    // A flat box passes: (0, 0, 0) to (1, 1, 0) has a diagonal of about 1.41.
    if (!query.box.IsComplete() || (query.box.Max() - query.box.Min()).Length() < kMinBoxDiagonal)
        return false;
    bool added = false;
    treeFor(query.triangles).BoxSearch(query.box, [&](Spatial* const& object) {
        if (!object->IsSelectable()) return true;
        SpatialHit hit = hitOf(*object);
        if (object->SearchByBox(query.box, hit.elements)) {
            result.hits.push_back(std::move(hit));
            added = true;
        }
        return true;
    });
    return added;
}

bool SpatialScene::queryRay(const SpatialQuery& query, SpatialQueryResult& result) const {
    std::vector<Spatial*> met;
    treeFor(query.triangles)
        .RaySearch(query.origin, query.direction, query.tolerance, [&](Spatial* const& object) {
            met.push_back(object);
            return true;
        });
    bool added = false;
    double bestDistance = -1;
    for (Spatial* object : met) {
        if (!object->IsSelectable()) continue;
        SpatialHit hit = hitOf(*object);
        if (query.allHits) {
            if (!object->SearchByRay(query.origin, query.direction, hit.elements, &hit.hitFlags,
                                     result.hitPoint, query.tolerance))
                continue;
            result.hits.push_back(std::move(hit));
            added = true;
            continue;
        }
        glm::Vec3<double> point;
        // Searches into a local point, so that a farther hit cannot overwrite the best one in the
        // result.
        if (!object->SearchByRay(query.origin, query.direction, hit.elements, nullptr, point,
                                 query.tolerance))
            continue;
        const double distance = (point - query.origin).Length();
        // -1 means no hit yet. With distances 5, 3 and 3 the second hit replaces the first, and
        // the third is skipped because a tie keeps the earlier one.
        if (bestDistance >= 0 && !(distance < bestDistance)) continue;
        bestDistance = distance;
        result.hitPoint = point;
        result.hits.clear();
        result.hits.push_back(std::move(hit));
        added = true;
    }
    return added;
}
