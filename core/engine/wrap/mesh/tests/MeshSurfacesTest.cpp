/*
 * Checks the conversions between geometry records and mesh surfaces on real engine meshes. Most
 * tests start from the shared unit square, change one aspect of it and compare what the mesh then
 * holds. Pipes and footprint walls are checked by their measured shape and bounds, so the tests
 * don't depend on how the vertices are laid out. The last test covers the keys written to the
 * second texture set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/engine/wrap/mesh/MeshSurfaces.h"
#include "core/engine/wrap/mesh/tests/MeshRecords.h"

using namespace ZKSmartUnigine;
using Unigine::Mesh;
using Unigine::Ptr;
using Unigine::Math::vec2;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

TEST(MeshSurfaces, RejectsBrokenRecords) {
    struct Case {
        const char* name;
        void (*spoil)(SZKLGZkgGeoTrangle&);
    };
    // Each entry breaks one condition of an otherwise valid square. The index 4 is the first one
    // outside the four positions, and both 4 and 8 indices leave an incomplete triangle.
    const Case cases[] = {
        {"no positions", [](SZKLGZkgGeoTrangle& t) { t.positions.clear(); }},
        {"no indices", [](SZKLGZkgGeoTrangle& t) { t.indices.clear(); }},
        {"4 indices", [](SZKLGZkgGeoTrangle& t) { t.indices.resize(4); }},
        {"8 indices", [](SZKLGZkgGeoTrangle& t) { t.indices.resize(8); }},
        {"index past the positions", [](SZKLGZkgGeoTrangle& t) { t.indices[5] = 4; }},
        {"negative index", [](SZKLGZkgGeoTrangle& t) { t.indices[0] = -1; }},
    };
    // All cases share this mesh, so a surface left behind by one rejected record would also fail
    // the cases after it.
    const Ptr<Mesh> mesh = Mesh::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKLGZkgGeoTrangle tri = squareRecord();
        c.spoil(tri);
        EXPECT_FALSE(AddTrangleSurface(mesh, tri, false));
        EXPECT_EQ(mesh->getNumSurfaces(), 0);
    }
}

TEST(MeshSurfaces, RecordToSurfaceAndBack) {
    const Ptr<Mesh> mesh = Mesh::create();
    SZKLGZkgGeoTrangle tri = squareRecord();
    // This value has no exact float form. The mesh stores floats, so the nearest float must come
    // back, not the original double.
    tri.positions[2] = CZKIMPosition(1.0000001, 1, 0);
    // One entry per position is the condition for skinning to be taken; only vertex 1 gets a joint
    // and a weight.
    tri.skinning.resize(4);
    tri.skinning[1].joints[0] = 3;
    tri.skinning[1].weights[0] = 1.0f;
    ASSERT_TRUE(AddTrangleSurface(mesh, tri, false));
    ASSERT_TRUE(AddTrangleSurface(mesh, squareRecord(), false));
    EXPECT_STREQ(mesh->getSurfaceName(0), "Trangle-0");
    EXPECT_STREQ(mesh->getSurfaceName(1), "Trangle-1");
    // u is kept and v is flipped: 1 - 0.1 = 0.9.
    EXPECT_EQ(mesh->getTexCoord0(0, 0), vec2(0.25f, 0.9f));
    EXPECT_EQ(mesh->getNumWeights(0), 4);
    EXPECT_EQ(mesh->getWeightBones(1, 0).x, 3);
    EXPECT_EQ(mesh->getWeightWeights(1, 0).x, 1.0f);

    SZKLGZkgGeoTrangle back;
    ASSERT_TRUE(GetTrangleFromSurface(mesh, 0, back));
    ASSERT_EQ(back.positions.size(), 4u);
    EXPECT_EQ(back.positions[2].GetX(), double(1.0000001f));
    EXPECT_EQ(back.indices, tri.indices);
    ASSERT_EQ(back.uvs.size(), 4u);
    // Flipping v twice in floating point need not restore 0.1 exactly, so the texture coordinates
    // are compared with a tolerance.
    EXPECT_NEAR(back.uvs[0].u, 0.25, 1e-7);
    EXPECT_NEAR(back.uvs[0].v, 0.1, 1e-7);
    ASSERT_EQ(back.normals.size(), 4u);
    EXPECT_EQ(back.normals[3].GetZ(), 1.0);

    // A second read appends, its indices pointing at its own positions.
    ASSERT_TRUE(GetTrangleFromSurface(mesh, 1, back));
    // The first read left 4 positions, so the second square's indices shift by 4: its first index
    // 0 becomes 4 and its last index 3 becomes 7.
    ASSERT_EQ(back.positions.size(), 8u);
    EXPECT_EQ(back.indices[6], 4);
    EXPECT_EQ(back.indices[11], 7);

    // Surfaces 0 and 1 exist, so 2 and -1 are the nearest indices outside on either side; neither
    // may append anything.
    const SZKLGZkgGeoTrangle before = back;
    EXPECT_FALSE(GetTrangleFromSurface(mesh, 2, back));
    EXPECT_FALSE(GetTrangleFromSurface(mesh, -1, back));
    EXPECT_EQ(back.positions.size(), before.positions.size());
}

TEST(MeshSurfaces, EngineNormalsReplaceTheRecords) {
    SZKLGZkgGeoTrangle tri = squareRecord();
    // The record's normals point down while its triangles wind counterclockwise seen from +z. A
    // result of +z can therefore come only from the engine's own calculation.
    tri.normals.assign(4, CZKIMVector(0, 0, -1));
    const Ptr<Mesh> mesh = Mesh::create();
    ASSERT_TRUE(AddTrangleSurface(mesh, tri, true));
    ASSERT_EQ(mesh->getNumNormals(0), 4);
    EXPECT_EQ(mesh->getNormal(0, 0), vec3(0, 0, 1));
}

TEST(MeshSurfaces, PipesBecomeCylindersAlongTheirSegments) {
    const Ptr<Mesh> mesh = Mesh::create();
    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.radius = 0.5;
    // A single point makes no segment.
    pipe.points = {CZKIMPosition(0, 0, 0)};
    EXPECT_FALSE(AddPipeSurfaces(mesh, pipe));
    EXPECT_EQ(mesh->getNumSurfaces(), 0);

    // Points 1 and 2 coincide, so segment 1 has no length. Its number is still used up: the next
    // surface has index 1 but is named after segment 2.
    pipe.points = {CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 0, 4)};
    ASSERT_TRUE(AddPipeSurfaces(mesh, pipe));
    ASSERT_EQ(mesh->getNumSurfaces(), 2);  // the zero-length segment gives none
    EXPECT_STREQ(mesh->getSurfaceName(0), "Cylinder-0");
    EXPECT_STREQ(mesh->getSurfaceName(1), "Cylinder-2");
    // Each surface is a tube of radius 0.5 around its segment, from one end to the other.
    struct Tube {
        int surface;
        vec3 from, to;
    };
    for (const Tube& tube : {Tube{0, vec3(0, 0, 0), vec3(10, 0, 0)}, Tube{1, vec3(10, 0, 0), vec3(10, 0, 4)}}) {
        SCOPED_TRACE(tube.surface);
        const vec3 axis = tube.to - tube.from;
        const float length = Unigine::Math::length(axis);
        // The extremes start at the opposite ends, so the checks after the loop pass only if some
        // vertices really reach both ends of the segment.
        float first = length, last = 0, widest = 0;
        ASSERT_GT(mesh->getNumVertex(tube.surface), 0);
        for (int i = 0; i < mesh->getNumVertex(tube.surface); ++i) {
            const vec3 offset = mesh->getVertex(i, tube.surface) - tube.from;
            // The offset is split into a part along the axis and the distance from it. For the
            // second tube, a vertex at (10.5, 0, 4) has offset (0.5, 0, 4) and axis (0, 0, 4),
            // which gives along = 16 / 4 = 4 and across = 0.5.
            const float along = Unigine::Math::dot(offset, axis) / length;
            const float across = Unigine::Math::length(offset - axis * (along / length));
            EXPECT_LE(across, 0.5001f) << i;
            first = std::min(first, along);
            last = std::max(last, along);
            widest = std::max(widest, across);
        }
        EXPECT_NEAR(first, 0.0f, 1e-4f);
        EXPECT_NEAR(last, length, 1e-4f);
        // The upper limit inside the loop would also accept a tube that is too thin; this check
        // requires the full radius to be reached.
        EXPECT_NEAR(widest, 0.5f, 1e-4f);
    }
}

TEST(MeshSurfaces, BoardWallOverAFootprint) {
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0), CZKIMPosition(0, 10, 0)};
    border.bottom = 2;
    border.height = 3;

    CZKIMBoundingBox box;
    ASSERT_TRUE(GetBorderInfoBox(border, box));
    // The footprint points lie at z = 0, but the box runs from bottom 2 to 2 + 3 = 5.
    EXPECT_EQ(box.LowPt(), CZKIMPosition(0, 0, 2));
    EXPECT_EQ(box.HighPt(), CZKIMPosition(10, 10, 5));
    EXPECT_FALSE(GetBorderInfoBox(ZKSmartPyramid::SZKTLBorderInfo(), box));

    const Ptr<Mesh> wall = CreateBoardMesh(border);
    ASSERT_TRUE(wall);
    ASSERT_EQ(wall->getNumSurfaces(), 1);
    EXPECT_STREQ(wall->getSurfaceName(0), "Trangle-0");
    // The wall must fill the same bounds as the box computed from the footprint.
    EXPECT_EQ(wall->getBoundBox().minimum, vec3(0, 0, 2));
    EXPECT_EQ(wall->getBoundBox().maximum, vec3(10, 10, 5));

    FillSurfaceTexCoord1(wall, vec2(3, 7), 0);
    // The set was empty before, so one pair per vertex makes the two counts equal.
    EXPECT_EQ(wall->getNumTexCoords1(0), wall->getNumVertex(0));
    EXPECT_EQ(wall->getTexCoord1(0, 0), vec2(3, 7));
}

TEST(MeshSurfaces, PatchKeysGoToTheSecondTextureSet) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> high;
        std::vector<std::int32_t> low, instance;
        std::vector<vec2> expected;
    };
    // Keys for "all three": 1 * 65536 + 6 = 65542, 2 * 65536 + 7 = 131079 and 7 * 65536 + 65535 =
    // 524287. The instance id 1048575 is below 2^24, so a float holds it exactly.
    const Case cases[] = {
        {"all three", {0, 1, 2, 7}, {5, 6, 7, 65535}, {10, 11, 1048575, 0},
         {vec2(5, 10), vec2(65542, 11), vec2(131079, 1048575), vec2(524287, 0)}},
        {"instance ids only", {}, {}, {1, 2, 3, 4}, {vec2(0, 1), vec2(0, 2), vec2(0, 3), vec2(0, 4)}},
        {"low part only", {}, {3, 4, 5, 6}, {}, {vec2(3, 0), vec2(4, 0), vec2(5, 0), vec2(6, 0)}},
        // The byte array sets the count; arrays of other lengths give 0.
        {"short arrays", {1, 1}, {9}, {4, 4, 4}, {vec2(65536, 0), vec2(65536, 0)}},
        {"no keys", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKLGZkgGeoTrangle tri = squareRecord();
        tri.outlineCoords = c.high;
        tri.materialIds = c.low;
        tri.batchIds = c.instance;
        const Ptr<Mesh> mesh = Mesh::create();
        ASSERT_TRUE(AddTrangleSurface(mesh, tri, false));
        // The count follows the key arrays, not the square's four vertices: "short arrays" gives
        // two pairs and "no keys" none.
        ASSERT_EQ(mesh->getNumTexCoords1(0), int(c.expected.size()));
        for (int k = 0; k < int(c.expected.size()); ++k) EXPECT_EQ(mesh->getTexCoord1(k, 0), c.expected[size_t(k)]) << k;
    }
}
