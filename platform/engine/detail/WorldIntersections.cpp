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

template <class Found>
void sortById(std::vector<Object*>& found, Vector<Ptr<Found>>& out) {
    std::sort(found.begin(), found.end(), [](const Object* a, const Object* b) { return a->getID() < b->getID(); });
    out.clear();
    for (Object* object : found) out.push_back(Ptr<Found>::of(object));
}

// The nearest object that hitsObject(object, local p0, local p1, hit) reports
// hit; of hits at the same distance the object with the lowest id wins.
template <class HitsObject>
Ptr<Object> nearestObjectHit(const Math::dvec3& p0, const Math::dvec3& p1, HitsObject hitsObject,
                             const Ptr<WorldIntersection>& intersection) {
    const Entry* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::max();
    Math::dvec3 nearestPoint;
    const Ptr<ObjectIntersection> hit = ObjectIntersection::create(), nearestHit = ObjectIntersection::create();
    const double length = Math::length(p1 - p0), slack = hitSlack(p0, p1);
    double reach = std::numeric_limits<double>::max();
    detail::WorldIndex::current().forEachOnSegment(p0, p1, reach, [&](const Entry& entry, double) {
        const Math::dmat4 toLocal = Math::inverse(entry.transform);
        if (!hitsObject(*entry.object, Math::vec3(toLocal * p0), Math::vec3(toLocal * p1), hit)) return;
        const Math::dvec3 point = entry.transform * hit->getPoint();
        const double distance = Math::length(point - p0);
        if (nearest && (distance > nearestDistance ||
                        (distance == nearestDistance && entry.object->getID() > nearest->object->getID())))
            return;
        nearest = &entry;
        nearestDistance = distance;
        nearestPoint = point;
        nearestHit->set(hit->getPoint(), hit->getNormal(), hit->getSurface(), hit->getInstance(), hit->getIndex());
        if (length > 0) reach = (distance + slack) / length;
    });
    if (!nearest) return {};
    if (intersection)
        intersection->set(nearestPoint, normalToWorld(nearestHit->getNormal(), nearest->transform),
                          nearestHit->getSurface(), nearestHit->getInstance(), nearestHit->getIndex());
    return Ptr<Object>::of(nearest->object);
}

}  // namespace

Ptr<Object> World::getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                   const Ptr<WorldIntersection>& intersection) {
    const auto hits = [mask](const Object& object, const Math::vec3& a, const Math::vec3& b,
                             const Ptr<ObjectIntersection>& hit) { return object.getIntersection(a, b, mask, hit); };
    return nearestObjectHit(p0, p1, hits, intersection);
}

Ptr<Object> World::getCollisionIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                            const Ptr<WorldIntersection>& intersection) {
    const auto hits = [mask](const Object& object, const Math::vec3& a, const Math::vec3& b,
                             const Ptr<ObjectIntersection>& hit) {
        return object.getCollisionIntersection(a, b, mask, hit);
    };
    return nearestObjectHit(p0, p1, hits, intersection);
}

int World::getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, Vector<Ptr<Object>>& objects) {
    struct Entered {
        double entry;
        int id;
        Object* object;
    };
    std::vector<Entered> entered;
    double reach = std::numeric_limits<double>::max();
    detail::WorldIndex::current().forEachOnSegment(p0, p1, reach, [&](const Entry& entry, double fraction) {
        entered.push_back({fraction, entry.object->getID(), entry.object});
    });
    std::sort(entered.begin(), entered.end(), [](const Entered& a, const Entered& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.id < b.id;
    });
    objects.clear();
    for (const Entered& e : entered) objects.push_back(Ptr<Object>::of(e.object));
    return objects.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundBox& box, Vector<Ptr<Node>>& nodes) {
    std::vector<Object*> found;
    detail::WorldIndex::current().forEachInBox(box, [&](const Entry& entry) { found.push_back(entry.object); });
    sortById(found, nodes);
    return nodes.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundFrustum& frustum, Vector<Ptr<Node>>& nodes) {
    std::vector<Object*> found;
    detail::WorldIndex::current().forEachInFrustum(frustum, [&](const Entry& entry) { found.push_back(entry.object); });
    sortById(found, nodes);
    return nodes.empty() ? 0 : 1;
}

}  // namespace Unigine
