#include <algorithm>
#include <limits>

#include "platform/engine/World.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/SceneBounds.h"

namespace Unigine {

namespace {

// Objects of the scene that are hit and drawn: they and their ancestors are enabled.
template <class Visit>
void forEachSceneObject(Visit visit) {
    for (const auto& [id, node] : detail::NodeRegistry::get().nodes()) {
        if (!node->isObject() || !node->isEnabledInScene()) continue;
        visit(*static_cast<Object*>(node));
    }
}

Math::WorldBoundBox objectBox(const Object& object) {
    return detail::transformBox(object.getBoundBox(), object.getWorldTransform());
}

Math::vec3 normalToWorld(const Math::vec3& normal, const Math::dmat4& transform) {
    const Math::mat3 turn = Math::transpose(Math::inverse(Math::rotation(transform)));
    return Math::normalize(turn * normal);
}

// The nearest object that hitsObject(object, local p0, local p1, hit) reports hit.
template <class HitsObject>
Ptr<Object> nearestObjectHit(const Math::dvec3& p0, const Math::dvec3& p1, HitsObject hitsObject,
                             const Ptr<WorldIntersection>& intersection) {
    Ptr<Object> nearest;
    double nearestDistance = std::numeric_limits<double>::max();
    const Ptr<ObjectIntersection> hit = ObjectIntersection::create();
    forEachSceneObject([&](Object& object) {
        double entry = 0.0;
        if (!detail::segmentEntersBox(p0, p1, objectBox(object), entry)) return;
        const Math::dmat4 transform = object.getWorldTransform();
        const Math::dmat4 toLocal = Math::inverse(transform);
        if (!hitsObject(object, Math::vec3(toLocal * p0), Math::vec3(toLocal * p1), hit)) return;
        const Math::dvec3 point = transform * hit->getPoint();
        const double distance = Math::length(point - p0);
        if (distance >= nearestDistance) return;
        nearestDistance = distance;
        nearest = Ptr<Object>::of(&object);
        if (intersection)
            intersection->set(point, normalToWorld(hit->getNormal(), transform), hit->getSurface(),
                              hit->getInstance(), hit->getIndex());
    });
    return nearest;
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
    forEachSceneObject([&](Object& object) {
        double entry = 0.0;
        if (detail::segmentEntersBox(p0, p1, objectBox(object), entry))
            entered.push_back({entry, object.getID(), &object});
    });
    std::sort(entered.begin(), entered.end(), [](const Entered& a, const Entered& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.id < b.id;
    });
    objects.clear();
    for (const Entered& e : entered) objects.push_back(Ptr<Object>::of(e.object));
    return objects.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundBox& box, Vector<Ptr<Node>>& nodes) {
    nodes.clear();
    forEachSceneObject([&](Object& object) {
        if (box.inside(objectBox(object))) nodes.push_back(Ptr<Node>::of(&object));
    });
    return nodes.empty() ? 0 : 1;
}

int World::getIntersection(const Math::WorldBoundFrustum& frustum, Vector<Ptr<Node>>& nodes) {
    nodes.clear();
    forEachSceneObject([&](Object& object) {
        const Math::WorldBoundBox box = objectBox(object);
        if (box.isValid() && frustum.inside(box)) nodes.push_back(Ptr<Node>::of(&object));
    });
    return nodes.empty() ? 0 : 1;
}

}  // namespace Unigine
