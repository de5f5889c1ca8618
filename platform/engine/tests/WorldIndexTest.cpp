/*
 * Checks the world's segment, box and frustum queries against plain scans over the registered
 * nodes. The scan functions compute the expected answer from each object's transformed box and its
 * own intersection test, and the world functions bring the engine's answer into the same form. A
 * random scene is then changed step by step, with all queries compared after each change, so an
 * index that misses a move, a disable or a destruction shows up as a difference. Further tests
 * cover the rounding of doubles to float bounds and objects far from the origin, where that
 * rounding matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <tuple>

#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/SceneBounds.h"
#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;
using Math::dvec3;

namespace {

// The world queries answered by looking at every live object, as a reference.
template <class Visit>
void forEachSceneObject(Visit visit) {
    // The box and frustum scans keep this iteration order and their results are compared unsorted,
    // so the queries must return objects in the same order, not just the same set.
    for (const auto& [id, node] : detail::NodeRegistry::get().nodes())
        if (node->isObject() && node->isEnabledInScene()) visit(static_cast<Object*>(node));
}

Math::WorldBoundBox boxOf(const Object* object) {
    return detail::transformBox(object->getBoundBox(), object->getWorldTransform());
}

using HitRecord = std::tuple<int, double, double, double, float, float, float, int, int, int>;

// Brute-force nearest hit: the segment is tested against the object's world box, then taken into
// local space for the exact test, and the hit point is brought back to world space to compare
// distances. The tuple holds id, point, normal, surface, instance and index, and the tests compare
// it exactly, so both sides must do the same arithmetic.
HitRecord scanNearest(const dvec3& p0, const dvec3& p1, int mask) {
    // The same values as worldNearest gives for a miss, so that two misses compare equal.
    HitRecord nearest{-1, 0, 0, 0, 0, 0, 0, -1, -1, -1};
    double nearestDistance = std::numeric_limits<double>::max();
    const auto hit = ObjectIntersection::create();
    forEachSceneObject([&](Object* object) {
        double entry = 0;
        if (!detail::segmentEntersBox(p0, p1, boxOf(object), entry)) return;
        const Math::dmat4 transform = object->getWorldTransform(), toLocal = Math::inverse(transform);
        if (!object->getIntersection(Math::vec3(toLocal * p0), Math::vec3(toLocal * p1), mask, hit)) return;
        const dvec3 point = transform * hit->getPoint();
        // Distances are measured in world space because local ones are distorted by each object's
        // scale. On a tie the object visited first stays.
        if (Math::length(point - p0) >= nearestDistance) return;
        nearestDistance = Math::length(point - p0);
        // Normals need the inverse transpose, since the random placements scale each axis
        // differently and the plain rotation part would tilt them off the surface.
        const Math::vec3 normal =
            Math::normalize(Math::transpose(Math::inverse(Math::rotation(transform))) * hit->getNormal());
        nearest = {object->getID(), point.x,  point.y,          point.z,          normal.x,
                   normal.y,        normal.z, hit->getSurface(), hit->getInstance(), hit->getIndex()};
    });
    return nearest;
}

HitRecord worldNearest(const dvec3& p0, const dvec3& p1, int mask) {
    const auto hit = WorldIntersection::create();
    const Ptr<Object> found = World::get()->getIntersection(p0, p1, mask, hit);
    if (!found) return {-1, 0, 0, 0, 0, 0, 0, -1, -1, -1};
    const dvec3 point = hit->getPoint();
    const Math::vec3 normal = hit->getNormal();
    return {found->getID(), point.x,  point.y,          point.z,          normal.x,
            normal.y,       normal.z, hit->getSurface(), hit->getInstance(), hit->getIndex()};
}

// Expected ids for the query that lists the objects whose boxes a segment enters. Just the boxes
// count here, not the triangles or the mask.
std::vector<int> scanEntered(const dvec3& p0, const dvec3& p1) {
    std::vector<std::pair<double, int>> entered;
    forEachSceneObject([&](Object* object) {
        double entry = 0;
        if (detail::segmentEntersBox(p0, p1, boxOf(object), entry)) entered.emplace_back(entry, object->getID());
    });
    // Sorts by entry value, then by id, which fixes the order of objects entered at the same
    // point.
    std::sort(entered.begin(), entered.end());
    std::vector<int> ids;
    for (const auto& e : entered) ids.push_back(e.second);
    return ids;
}

std::vector<int> scanInBox(const Math::WorldBoundBox& box) {
    std::vector<int> ids;
    forEachSceneObject([&](Object* object) {
        if (box.inside(boxOf(object))) ids.push_back(object->getID());
    });
    return ids;
}

std::vector<int> scanInFrustum(const Math::WorldBoundFrustum& frustum) {
    std::vector<int> ids;
    forEachSceneObject([&](Object* object) {
        const Math::WorldBoundBox box = boxOf(object);
        if (box.isValid() && frustum.inside(box)) ids.push_back(object->getID());
    });
    return ids;
}

template <class T>
std::vector<int> idsOf(const Vector<Ptr<T>>& found) {
    std::vector<int> ids;
    for (const Ptr<T>& node : found) ids.push_back(node->getID());
    return ids;
}

// A random rotation and per-axis scale from 0.5 to 3, placed with x and y in 0..spread and z in
// 0..8. The axis has z = 1 before normalizing, so it cannot be a zero vector.
Math::dmat4 randomPlacement(std::mt19937& random, double spread) {
    std::uniform_real_distribution<double> at(0, spread), height(0, 8), turn(0, 360), size(0.5, 3);
    Math::dmat4 m(Math::rotate(Math::normalize(Math::vec3(float(at(random)), float(at(random)), 1)),
                               float(turn(random))) *
                  Math::scale(float(size(random)), float(size(random)), float(size(random))));
    m.setTranslate(dvec3(at(random), at(random), height(random)));
    return m;
}

// Groups (some nested), two-surface squares under groups or at the root
// (some answering mask 8 only or with a surface's Intersection off), mesh
// clusters and a node reference.
struct RandomScene {
    // The fixed seed makes a build repeat the same scene and queries on each run. Adding or
    // removing a draw shifts all the random values after it.
    std::mt19937 random{2024};
    std::vector<Ptr<NodeDummy>> groups;
    std::vector<Ptr<ObjectMeshStatic>> squares;
    std::vector<Ptr<ObjectMeshCluster>> clusters;
    Ptr<NodeReference> reference;

    template <class T>
    T& pick(std::vector<T>& from) {
        // The vector must not be empty: size() - 1 would wrap round to a huge index.
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    }

    // Kind 0 limits surface 1 to mask 8 and kind 1 switches surface 0 off, so the mesh needs two
    // surfaces. Kinds 0 to 3 go under a group, 4 and 5 stay at the root.
    void addSquare(const Ptr<Mesh>& mesh) {
        const auto square = ObjectMeshStatic::create(mesh);
        const int kind = int(random() % 6);
        if (kind == 0) square->setIntersectionMask(8, 1);
        if (kind == 1) square->setIntersection(0, 0);
        const Ptr<NodeDummy>& group = pick(groups);
        // Later steps add squares after groups[0] has been destroyed, so the picked group may be
        // gone; the square then stays at the root.
        if (kind < 4 && group) group->addChild(square);
        square->setTransform(randomPlacement(random, 10));
        squares.push_back(square);
    }
};

// One named change to the scene. The changes pile up: each step starts from what the earlier ones
// left.
struct Step {
    const char* name;
    std::function<void(RandomScene&)> change;
};

}  // namespace

using WorldIndexQueries = SceneTest;

TEST_F(WorldIndexQueries, AnswerAsAScanOfEveryObjectWhileTheSceneChanges) {
    const Ptr<Mesh> square = squareMesh({"a", "b"});
    // The clusters and the node reference load by file name, so the mesh and the node must be
    // saved before the scene is built.
    ASSERT_TRUE(square->save(folder.file("square.mesh").c_str()));
    {
        const auto placed = ObjectMeshStatic::create("square.mesh");
        ASSERT_TRUE(World::get()->saveNode("square.node", placed));
    }
    RandomScene scene;
    for (int i = 0; i < 8; ++i) {
        scene.groups.push_back(NodeDummy::create());
        scene.groups.back()->setTransform(randomPlacement(scene.random, 30));
        // Groups 5, 6 and 7 become children of 0, 1 and 2, so changes to those three must reach
        // through two levels.
        if (i >= 5) scene.groups[size_t(i - 5)]->addChild(scene.groups.back());
    }
    for (int i = 0; i < 120; ++i) scene.addSquare(square);
    for (int i = 0; i < 4; ++i) {
        scene.clusters.push_back(ObjectMeshCluster::create("square.mesh"));
        scene.clusters.back()->setWorldTransform(randomPlacement(scene.random, 30));
        Vector<Math::mat4> instances;
        for (int k = 0; k < 5; ++k) instances.push_back(Math::mat4(randomPlacement(scene.random, 6)));
        scene.clusters.back()->createMeshes(instances);
    }
    scene.reference = NodeReference::create("square.node");
    ASSERT_TRUE(scene.reference->getReference());
    scene.groups[2]->addChild(scene.reference);

    const Step steps[] = {
        {"as built", [](RandomScene&) {}},
        {"objects moved",
         [](RandomScene& s) {
             for (int i = 0; i < 20; ++i) s.pick(s.squares)->setWorldTransform(randomPlacement(s.random, 40));
         }},
        {"ancestors moved",
         [](RandomScene& s) {
             // The objects below are not touched themselves; their world boxes change through
             // their ancestors alone.
             s.groups[0]->setPosition(dvec3(12, 3, 1));
             s.groups[2]->setTransform(randomPlacement(s.random, 30));
             s.groups[4]->setWorldPosition(dvec3(5, 25, 2));
         }},
        {"ancestors and objects disabled",
         [](RandomScene& s) {
             s.groups[1]->setEnabled(0);
             s.groups[2]->setEnabled(0);
             for (int i = 0; i < 10; ++i) s.pick(s.squares)->setEnabled(0);
         }},
        {"enabled again",
         [](RandomScene& s) {
             // groups[1] is left disabled for the rest of the test, so squares enabled here but
             // still below it must stay out of the results.
             s.groups[2]->setEnabled(1);
             for (auto& square : s.squares) square->setEnabled(1);
         }},
        {"objects destroyed",
         [](RandomScene& s) {
             for (int i = 0; i < 15; ++i) {
                 auto& doomed = s.pick(s.squares);
                 doomed.destroy();
                 // Swapping the destroyed entry to the back and popping it keeps it from being
                 // picked and used later.
                 std::swap(doomed, s.squares.back());
                 s.squares.pop_back();
             }
         }},
        {"ancestor destroyed", [](RandomScene& s) { s.groups[0].destroy(); }},
        {"reparented",
         [](RandomScene& s) {
             for (int i = 0; i < 10; ++i) s.groups[3]->addChild(s.pick(s.squares));
             // An empty parent moves the square to the root.
             for (int i = 0; i < 5; ++i) s.pick(s.squares)->setParent({});
             s.groups[4]->addChild(s.groups[1]);
         }},
        {"cluster instances changed",
         [](RandomScene& s) {
             // One cluster is left without instances, the other has its five replaced by one.
             s.clusters[0]->clearMeshes();
             s.clusters[1]->createMeshes({Math::mat4(Math::translate(Math::vec3(9, -4, 2)))});
         }},
        {"mesh replaced",
         [](RandomScene& s) {
             const Ptr<Mesh> wide = squareMesh({"wide"});
             for (int i = 0; i < 4; ++i) s.pick(s.squares)->setMesh(wide);
         }},
        {"objects added",
         [](RandomScene& s) {
             const Ptr<Mesh> mesh = squareMesh({"a", "b"});
             for (int i = 0; i < 20; ++i) s.addSquare(mesh);
         }},
        {"reference moved", [](RandomScene& s) { s.reference->setWorldTransform(randomPlacement(s.random, 30)); }},
    };

    std::uniform_real_distribution<double> at(-5, 45), lean(-4, 4);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(scene);
        std::vector<std::pair<dvec3, dvec3>> segments;
        for (int i = 0; i < 60; ++i) {
            // Segments run from z = 20 down to z = -10, leaning up to 4 units along x and y.
            const dvec3 top(at(scene.random), at(scene.random), 20);
            segments.emplace_back(top, top + dvec3(lean(scene.random), lean(scene.random), -30));
        }
        // Straight at objects, so that most of these hit.
        for (int i = 0; i < 40; ++i) {
            const dvec3 target = scene.pick(scene.squares)->getWorldPosition();
            segments.emplace_back(target + dvec3(lean(scene.random), lean(scene.random), 15),
                                  target - dvec3(lean(scene.random), lean(scene.random), 15));
        }
        // Along axes: straight down at objects, and sideways through the scene.
        for (int i = 0; i < 10; ++i) {
            // Axis-parallel segments have zero direction components, an edge case for the box
            // entry test.
            const dvec3 target = scene.pick(scene.squares)->getWorldPosition();
            segments.emplace_back(target + dvec3(0, 0, 15), target - dvec3(0, 0, 15));
        }
        segments.emplace_back(dvec3(-5, 10, 3), dvec3(45, 10, 3));
        int hits = 0;
        for (const auto& [p0, p1] : segments) {
            // The last mask has all bits but 8, the reverse of the second, so surfaces answering
            // to mask 8 alone drop out.
            for (const int mask : {1, 8, int(0xFFFFFFF7)}) {
                const HitRecord expected = scanNearest(p0, p1, mask);
                EXPECT_EQ(worldNearest(p0, p1, mask), expected) << "mask " << mask;
                hits += std::get<0>(expected) >= 0;
            }
            Vector<Ptr<Object>> entered;
            World::get()->getIntersection(p0, p1, entered);
            EXPECT_EQ(idsOf(entered), scanEntered(p0, p1));
        }
        // Guards against both sides agreeing on nothing: 111 segments with 3 masks make 333
        // look-ups, and more than 30 must hit.
        EXPECT_GT(hits, 30);
        for (int i = 0; i < 10; ++i) {
            const dvec3 low(at(scene.random), at(scene.random), -2);
            const Math::WorldBoundBox box(low, low + dvec3(8, 8, 6));
            Vector<Ptr<Node>> found;
            World::get()->getIntersection(box, found);
            EXPECT_EQ(idsOf(found), scanInBox(box));
        }
        // Looks down from a height of 25 across the scene, with the far plane at 60 cutting off
        // what lies beyond.
        const Math::WorldBoundFrustum frustum(Math::perspective(40.0f, 1.0f, 0.1f, 60.0f),
                                              Math::lookAt(dvec3(0, 0, 25), dvec3(20, 20, 0), dvec3(0, 0, 1)));
        Vector<Ptr<Node>> found;
        World::get()->getIntersection(frustum, found);
        EXPECT_EQ(idsOf(found), scanInFrustum(frustum));
    }
}

// floatBelow must give the largest float not above the double and floatAbove the smallest not
// below it, so that float bounds never shrink a box. For example 0.1f is slightly more than 0.1,
// so it is the upper bound and the next float towards zero the lower. Values beyond the float
// range get an infinite bound on the outer side, and NaN gets the widest range.
TEST(WorldIndexFloatBounds, HoldTheDoubleTheyRound) {
    constexpr float top = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    const struct {
        double value;
        float below, above;
    } cases[] = {
        {0.0, 0.0f, 0.0f},
        {1.5, 1.5f, 1.5f},
        {0.1, std::nextafter(0.1f, 0.0f), 0.1f},
        {-0.1, -0.1f, std::nextafter(-0.1f, 0.0f)},
        {6378137.123, 6378137.0f, 6378137.5f},
        {double(top), top, top},
        {1e300, top, inf},
        {-1e300, -inf, -top},
        {std::numeric_limits<double>::quiet_NaN(), -inf, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detail::floatBelow(c.value), c.below);
        EXPECT_EQ(detail::floatAbove(c.value), c.above);
    }
}

// Far from the origin, where floats step by half a unit, objects a unit apart
// are told apart, and boxes and segments that only touch an object's box
// still find it.
TEST_F(WorldIndexQueries, TellApartObjectsFarFromTheOriginAndFindThoseTouched) {
    // Both x and y lie between 2^22 and 2^23, where floats step by 0.5, and .25 and .75 fall
    // halfway between two floats.
    const dvec3 far(6378137.25, 4500000.75, 120.125);
    std::vector<Ptr<ObjectMeshStatic>> squares;
    // Eight columns by five rows of side 2 squares, 2.0625 apart. The gap of 0.0625 is smaller
    // than a float step, so rounded bounds of neighbours can overlap and the exact boxes must
    // decide.
    for (int i = 0; i < 40; ++i)
        squares.push_back(squareAt(far + dvec3(2.0625 * (i % 8), 2.0625 * (i / 8), 0)));
    for (const auto& square : squares) {
        const Math::WorldBoundBox box = boxOf(square.get());
        // In order: a box sharing the maximum x face, one meeting the minimum corner, one within
        // the flat square, and one starting 1e-6 past the maximum x, which must miss this square
        // but can reach its neighbours.
        const Math::WorldBoundBox touching[] = {
            {dvec3(box.maximum.x, box.minimum.y, -1), box.maximum + dvec3(0.5, 0, 1)},
            {box.minimum - dvec3(0.5, 0.5, 1), dvec3(box.minimum.x, box.minimum.y, 200)},
            {box.minimum + dvec3(0.5, 0.5, 0), box.maximum - dvec3(0.5, 0.5, 0)},
            {box.maximum + dvec3(1e-6, 0, -1), box.maximum + dvec3(0.5, 0.5, 1)},
        };
        for (const Math::WorldBoundBox& query : touching) {
            Vector<Ptr<Node>> found;
            World::get()->getIntersection(query, found);
            EXPECT_EQ(idsOf(found), scanInBox(query));
        }
        const dvec3 centre = square->getWorldPosition();
        // Straight down through the centre, straight down along the maximum x face, and sideways
        // along the lower edge, which also runs into squares next to it in the row.
        const std::pair<dvec3, dvec3> segments[] = {
            {centre + dvec3(0, 0, 5), centre - dvec3(0, 0, 5)},
            {dvec3(box.maximum.x, centre.y, 130), dvec3(box.maximum.x, centre.y, 110)},
            {box.minimum - dvec3(3, 0, 0), dvec3(box.maximum.x + 3, box.minimum.y, box.minimum.z)},
        };
        for (const auto& [p0, p1] : segments) {
            EXPECT_EQ(worldNearest(p0, p1, 1), scanNearest(p0, p1, 1));
            Vector<Ptr<Object>> entered;
            World::get()->getIntersection(p0, p1, entered);
            EXPECT_EQ(idsOf(entered), scanEntered(p0, p1));
        }
    }
}
