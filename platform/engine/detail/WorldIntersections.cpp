#include <algorithm>
#include <limits>

#include "platform/engine/World.h"
#include "platform/engine/detail/WorldIndex.h"

namespace Unigine {

namespace {

using Entry = detail::WorldIndex::Entry;

Math::vec3 normalToWorld(const Math::vec3& normal, const Math::dmat4& transform) {
    const Math::mat3 turn = Math::transpose(Math::inverse(Math::rotation(transform)));
    return Math::normalize(turn * normal);
}

// How far past the nearest hit found so far a box may start and still hold a
// nearer hit: object hits are found in single precision.
double hitSlack(const Math::dvec3& p0, const Math::dvec3& p1) {
    return 1e-4 * (Math::length(p1 - p0) + Math::length(p0) + Math::length(p1)) + 1e-6;
}

// Handles to the objects of the entries that forEachFound(visit) visits, by
// id. Each object is fetched as its entry is met, so that their cache misses
// overlap.
template <class ForEachFound>
void handlesById(ForEachFound forEachFound, Vector<Ptr<Node>>& nodes) {
    thread_local std::vector<std::pair<int, Object*>> found;
    found.clear();
    forEachFound([&](const Entry& entry) {
        __builtin_prefetch(entry.object);
        found.emplace_back(entry.id, entry.object);
    });
    std::sort(found.begin(), found.end());
    nodes.reserve(found.size());
    for (const auto& idAndObject : found) nodes.push_back(Ptr<Node>::of(idAndObject.second));
}

// The nearest object that hitsObject(object, local p0, local p1, hit) reports
// hit; of hits at the same distance the object with the lowest id wins.
template <class HitsObject>
Ptr<Object> nearestObjectHit(const Math::dvec3& p0, const Math::dvec3& p1, HitsObject hitsObject,
                             const Ptr<WorldIntersection>& intersection) {
    const Entry* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::max();
    Math::dvec3 nearestPoint;
    detail::SurfaceHit nearestHit;
    double reach = std::numeric_limits<double>::max();
    const detail::WorldIndex& index = detail::WorldIndex::current();
    index.forEachOnSegment(p0, p1, reach, [&](const Entry& entry, double) {
        const detail::WorldIndex::Placement& placement = index.placementOf(entry);
        detail::SurfaceHit hit;
        const Math::vec3 a(placement.toLocal * p0), b(placement.toLocal * p1);
        if (!hitsObject(*entry.object, a, b, hit)) return;
        const Math::dvec3 point = placement.transform * Math::dvec3(hit.point);
        const double distance = Math::length(point - p0);
        if (nearest && (distance > nearestDistance ||
                        (distance == nearestDistance && entry.id > nearest->id)))
            return;
        nearest = &entry;
        nearestDistance = distance;
        nearestPoint = point;
        nearestHit = hit;
        const double length = Math::length(p1 - p0);
        if (length > 0) reach = (distance + hitSlack(p0, p1)) / length;
    });
    if (!nearest) return {};
    if (intersection) {
        const Math::vec3 normal = normalToWorld(nearestHit.normal, index.placementOf(*nearest).transform);
        intersection->set(nearestPoint, normal, nearestHit.surface, nearestHit.instance, nearestHit.index);
    }
    return Ptr<Object>::of(nearest->object);
}

}  // namespace

Ptr<Object> World::getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                   const Ptr<WorldIntersection>& intersection) {
    const auto hits = [mask](const Object& object, const Math::vec3& a, const Math::vec3& b,
                             detail::SurfaceHit& hit) { return object.intersectionHit(a, b, mask, hit); };
    return nearestObjectHit(p0, p1, hits, intersection);
}

Ptr<Object> World::getCollisionIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                            const Ptr<WorldIntersection>& intersection) {
    const auto hits = [mask](const Object& object, const Math::vec3& a, const Math::vec3& b,
                             detail::SurfaceHit& hit) { return object.collisionHit(a, b, mask, hit); };
    return nearestObjectHit(p0, p1, hits, intersection);
}

// The lists are emptied first: dropping the handles they held may destroy
// objects, which changes the scene the index is built from.
int World::getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, Vector<Ptr<Object>>& objects) {
    objects.clear();
    struct Entered {
        double entry;
        int id;
        const Entry* at;
    };
    std::vector<Entered> entered;
    double reach = std::numeric_limits<double>::max();
    const detail::WorldIndex& index = detail::WorldIndex::current();
    index.forEachOnSegment(p0, p1, reach, [&](const Entry& entry, double fraction) {
        entered.push_back({fraction, entry.id, &entry});
    });
    std::sort(entered.begin(), entered.end(), [](const Entered& a, const Entered& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.id < b.id;
    });
    for (const Entered& e : entered) objects.push_back(Ptr<Object>::of(e.at->object));
    return objects.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundBox& box, Vector<Ptr<Node>>& nodes) {
    nodes.clear();
    const detail::WorldIndex& index = detail::WorldIndex::current();
    handlesById([&](auto visit) { index.forEachInBox(box, visit); }, nodes);
    return nodes.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundFrustum& frustum, Vector<Ptr<Node>>& nodes) {
    nodes.clear();
    const detail::WorldIndex& index = detail::WorldIndex::current();
    handlesById([&](auto visit) { index.forEachInFrustum(frustum, visit); }, nodes);
    return nodes.empty() ? 0 : 1;
}

}  // namespace Unigine
