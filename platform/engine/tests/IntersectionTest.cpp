/*
 * Checks ray, segment, box and frustum queries against small scenes of squares, and checks an
 * object's own mesh search against the mesh's search. World queries either return the nearest
 * object and fill a hit record, or fill a list the caller hands in. The tests build their objects
 * through the fixture, query the current world, and compare identity, order and hit data. Handles
 * matter throughout: an object lives only while something still holds it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>

#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;
using Math::dvec3;

namespace {

// Two squares on the z axis: "near" at z = 5 and "far" at z = 0; the ray comes down from z = 10.
struct Scene {
    Ptr<ObjectMeshStatic> nearSquare;
    Ptr<ObjectMeshStatic> farSquare;
    Ptr<NodeDummy> parent;
};

// One row of the table: arrange changes the fresh scene before the ray is cast, and mask is what
// the query passes to be matched with the surfaces' masks.
struct MaskCase {
    const char* name;
    std::function<void(Scene&)> arrange;
    int mask;
    const char* expected;  // "near", "far" or "" for no hit
};

}  // namespace

using EngineIntersections = SceneTest;

TEST_F(EngineIntersections, NearestHitRespectsSwitchesMasksAndDisabledAncestors) {
    // The masks are tested bit by bit: 0xFFFFFFF7 has every bit but 8, so a surface whose mask is
    // 8 gives 0 and is passed over, while mask 1 and 0xFFFFFFF7 share bit 1. The cast to int is
    // needed because the value is above the largest int and would be a narrowing error inside
    // braces.
    const MaskCase cases[] = {
        {"nearest first", [](Scene&) {}, 1, "near"},
        {"mask 0xFFFFFFF7 hits ordinary surfaces", [](Scene&) {}, int(0xFFFFFFF7), "near"},
        {"mask 8 misses ordinary surfaces", [](Scene&) {}, 8, ""},
        {"mask 8 hits a billboard surface", [](Scene& s) { s.farSquare->setIntersectionMask(8, 0); }, 8,
         "far"},
        {"0xFFFFFFF7 passes a billboard surface", [](Scene& s) { s.nearSquare->setIntersectionMask(8, 0); },
         int(0xFFFFFFF7), "far"},
        {"Intersection switch off", [](Scene& s) { s.nearSquare->setIntersection(0, 0); }, 1, "far"},
        {"surface disabled", [](Scene& s) { s.nearSquare->setEnabled(0, 0); }, 1, "far"},
        {"disabled ancestor", [](Scene& s) { s.parent->setEnabled(0); }, 1, "far"},
        {"both off",
         [](Scene& s) {
             // The parent holds only the near square, so this takes out the near one and the next
             // line the far one, each by a different switch.
             s.parent->setEnabled(0);
             s.farSquare->setIntersection(0, 0);
         },
         1, ""},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new squares, so what one arrange switches off can't reach the next case.
        Scene scene{squareAt(dvec3(0, 0, 5)), squareAt(dvec3(0, 0, 0)), NodeDummy::create()};
        scene.parent->addChild(scene.nearSquare);
        // The position is set again after parenting, so the square stands at z = 5 whatever
        // addChild did to its transform.
        scene.nearSquare->setWorldPosition(dvec3(0, 0, 5));
        c.arrange(scene);
        const auto hit = WorldIntersection::create();
        const Ptr<Object> found =
            World::get()->getIntersection(dvec3(0.2, 0.3, 10), dvec3(0.2, 0.3, -10), c.mask, hit);
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found, expected == "near" ? scene.nearSquare : scene.farSquare);
        // The ray is vertical, so the hit keeps x = 0.2 and y = 0.3 and only z tells the squares
        // apart.
        EXPECT_NEAR(Math::length(hit->getPoint() - dvec3(0.2, 0.3, expected == "near" ? 5 : 0)), 0.0, 1e-5);
    }
}

TEST_F(EngineIntersections, HitReportsWorldPointNormalSurfaceAndTriangleIndex) {
    const auto object = ObjectMeshStatic::create(squareMesh({"first", "second"}));
    // With surface 0 switched off, the world ray has to report surface 1, which proves that the
    // number isn't just a default of 0.
    object->setIntersection(0, 0);
    // rotateY(90) turns local (x, y, 0) into (0, y, -x), so the world hit (3, 0.5, -0.5) is local
    // (0.5, 0.5, 0), the point the direct calls below aim at.
    object->setTransform(Math::dmat4(Math::translate(Math::vec3(3, 0, 0)) * Math::rotateY(90.0f)));
    const auto hit = WorldIntersection::create();
    // The square now lies in the x = 3 plane, facing +x; this ray hits its second triangle.
    const Ptr<Object> found =
        World::get()->getIntersection(dvec3(10, 0.5, -0.5), dvec3(-10, 0.5, -0.5), 1, hit);
    ASSERT_TRUE(found);
    EXPECT_NEAR(Math::length(hit->getPoint() - dvec3(3, 0.5, -0.5)), 0.0, 1e-5);
    // Only the axis is checked, as the sign of the normal is left open.
    EXPECT_NEAR(std::abs(hit->getNormal().x), 1.0f, 1e-5f);
    EXPECT_EQ(hit->getSurface(), 1);
    // The index is that of a triangle's first corner in the index list, hence a multiple of three.
    EXPECT_EQ(hit->getIndex() % 3, 0);
    EXPECT_EQ(hit->getInstance(), -1);

    Math::vec3 point, normal;
    int index = -1;
    // The object's own call takes local points and one surface. It obeys the intersection switch
    // too: surface 0 gives 0 and surface 1 gives 1 for the same segment.
    EXPECT_EQ(object->getIntersection(Math::vec3(0.5f, 0.5f, 1), Math::vec3(0.5f, 0.5f, -1), &point, &normal,
                                      nullptr, &index, 0),
              0);
    EXPECT_EQ(object->getIntersection(Math::vec3(0.5f, 0.5f, 1), Math::vec3(0.5f, 0.5f, -1), &point, &normal,
                                      nullptr, &index, 1),
              1);
}

TEST_F(EngineIntersections, ListsOrderSegmentHitsByEntryThenIdAndBoxHitsById) {
    // The lowest square is made first, so a list in creation order would fail: the segment enters
    // at z = 4 before z = 0, and the two squares at z = 4 tie and fall back to their ids.
    const auto low = squareAt(dvec3(0, 0, 0));
    const auto high = squareAt(dvec3(0, 0, 4));
    const auto twin = squareAt(dvec3(0, 0, 4));
    const auto aside = squareAt(dvec3(50, 0, 0));
    Vector<Ptr<Object>> objects;
    // The return value says whether something was hit, not how many: it is 1 for three objects.
    ASSERT_EQ(World::get()->getIntersection(dvec3(0, 0, 10), dvec3(0, 0, -10), objects), 1);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], high);
    EXPECT_EQ(objects[1], twin);
    EXPECT_EQ(objects[2], low);

    Vector<Ptr<Node>> nodes;
    // The box ends at z = 1, below the pair at z = 4, but reaches x = 60 and so takes in the
    // square at x = 50.
    World::get()->getIntersection(Math::WorldBoundBox(dvec3(-2, -2, -1), dvec3(60, 2, 1)), nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], low);
    EXPECT_EQ(nodes[1], aside);

    const Math::WorldBoundFrustum frustum(Math::perspective(30.0f, 1.0f, 0.1f, 100.0f),
                                          Math::lookAt(dvec3(0, 0, 20), dvec3(0, 0, 0), dvec3(0, 1, 0)));
    // The list still holds two nodes here, so a size of 3 also shows that the query replaces the
    // contents. At z = 0 the view is about 5.4 units wide to each side, which leaves out the
    // square at x = 50.
    World::get()->getIntersection(frustum, nodes);
    EXPECT_EQ(nodes.size(), 3u);
}

namespace {

// A bumpy grid of rows x rows quads with a few triangles naming vertices it
// does not have, which the searches skip.
Ptr<Mesh> bumpyMesh(int rows, float bump) {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("bumps");
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= rows; ++i)
            mesh->addVertex(Math::vec3(float(i), float(j), bump * std::sin(float(i * 7 + j * 3))), s);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < rows; ++i) {
            // Vertices lie row by row, rows + 1 in each. With rows = 12, quad (i = 2, j = 1) has a
            // = 15, b = 16, c = 28 and d = 29, and both triangles share the diagonal a-d.
            const int a = j * (rows + 1) + i, b = a + 1, c = a + rows + 1, d = c + 1;
            for (int index : {a, b, d, a, d, c}) mesh->addCIndex(index, s);
        }
    // The last valid vertex is (rows + 1) squared minus 1, so for 12 rows index 169 is one past
    // the end.
    for (int index : {0, 1, (rows + 1) * (rows + 1)}) mesh->addCIndex(index, s);
    mesh->createBounds();
    return mesh;
}

struct SegmentHit {
    int hit = 0;
    Math::vec3 point, normal;
    int index = -1;
    // Floats are compared exactly, so the tree may change which triangles are tried but not the
    // arithmetic on them or the choice between equal hits.
    bool operator==(const SegmentHit& o) const {
        return hit == o.hit && point == o.point && normal == o.normal && index == o.index;
    }
};

// Must stay in the namespace of SegmentHit, where gtest finds it by argument lookup when it prints
// a failure.
std::ostream& operator<<(std::ostream& out, const SegmentHit& h) {
    return out << h.hit << " at " << h.point.x << "," << h.point.y << "," << h.point.z << " index " << h.index;
}

}  // namespace

// The object searches its copy of the mesh through a tree of its triangles;
// it must find what the mesh's own triangle-by-triangle search finds, also
// after the mesh is replaced.
TEST_F(EngineIntersections, ObjectFindsTheHitTheMeshFindsTriangleByTriangle) {
    // A fixed seed repeats the same segments on each run, so a reported segment number can be
    // looked up again.
    std::mt19937 random(5);
    // The range goes 2 units beyond the 12-unit grid on each side, so segments outside the mesh
    // are tried as well.
    std::uniform_real_distribution<float> at(-2.0f, 14.0f), height(-3.0f, 3.0f);
    const auto object = ObjectMeshStatic::create(bumpyMesh(12, 0.8f));
    for (const Ptr<Mesh>& mesh : {bumpyMesh(12, 0.8f), bumpyMesh(9, 2.5f)}) {
        // The second mesh differs in size and height, so a tree kept from the first one would give
        // wrong hits.
        object->setMesh(mesh);
        int hits = 0;
        for (int i = 0; i < 600; ++i) {
            const Math::vec3 p0(at(random), at(random), height(random) * 2);
            Math::vec3 p1(at(random), at(random), height(random) * 2);
            // Segments along axes, and points, too.
            if (i % 5 == 1) p1 = Math::vec3(p0.x, p0.y, -p0.z);
            if (i % 5 == 2) p1 = Math::vec3(p1.x, p0.y, p0.z);
            // 3 modulo 5 is neither 1 nor 2, so these 12 zero-length segments don't overlap the
            // axis cases.
            if (i % 50 == 3) p1 = p0;
            SegmentHit expected, found;
            expected.hit = mesh->getIntersection(p0, p1, &expected.point, &expected.normal, &expected.index, 0);
            found.hit = object->getIntersection(p0, p1, &found.point, &found.normal, nullptr, &found.index, 0);
            EXPECT_EQ(found, expected) << "segment " << i;
            hits += expected.hit;
        }
        // Guards against a comparison made up mostly of misses, which would pass without testing
        // much.
        EXPECT_GT(hits, 150);
    }
}

// A list handed in again may hold the last handle of an object the query
// would find; emptying it destroys the object before the search.
TEST_F(EngineIntersections, ListsHoldingTheLastHandleOfAnObjectAreEmptiedFirst) {
    const Math::WorldBoundBox box(dvec3(-2, -2, -1), dvec3(2, 2, 1));
    Vector<Ptr<Node>> nodes;
    Ptr<ObjectMeshStatic> square = squareAt(dvec3(0, 0, 0));
    ASSERT_EQ(World::get()->getIntersection(box, nodes), 1);
    // The list now holds the only handle. If the query emptied it after searching, the square
    // would still be found and the result would be 1.
    square.clear();
    EXPECT_EQ(World::get()->getIntersection(box, nodes), 0);
    EXPECT_TRUE(nodes.empty());

    Vector<Ptr<Object>> objects;
    // The first square is gone, so the segment form of the query needs a new one.
    square = squareAt(dvec3(0, 0, 0));
    ASSERT_EQ(World::get()->getIntersection(dvec3(0, 0, 10), dvec3(0, 0, -10), objects), 1);
    square.clear();
    EXPECT_EQ(World::get()->getIntersection(dvec3(0, 0, 10), dvec3(0, 0, -10), objects), 0);
    EXPECT_TRUE(objects.empty());
}
