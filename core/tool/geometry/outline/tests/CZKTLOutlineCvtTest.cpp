/*
 * Runs the outline conversion on small hand-made meshes and checks which triangles come out, in
 * which coordinates, and what is reported on failure. The helpers build cubes and loose triangles
 * whose visibility is plain from their position, so the expected index counts can be worked out by
 * hand. Most tests go through DealCvt; the last drives CZKTLOutlineRender directly and compares
 * its block statistics with computed means. Apart from the failure cases, the tests need a working
 * EGL with OpenGL 4.3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/geometry/outline/CZKTLOutlineRender.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartTool::CZKTLOutlineCvt;
using ZKSmartTool::CZKTLOutlineRender;
using ZKSmartTool::SZKTLGeoTrangle;
using ZKSmartTool::SZKTLOutlineImageSize;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

using MeshMap = std::map<unsigned, SZKTLGeoTrangle>;
using OutMap = std::map<unsigned, SZKLGZkgGeoTrangle>;

// A quarter of the default image each way keeps a conversion (some 500 views of a box) fast on a software renderer.
constexpr SZKTLOutlineImageSize kTestImage{128, 96};

// A closed axis-aligned cube of 8 vertices and 12 triangles, each vertex with a batch id.
SZKLGZkgGeoTrangle makeCube(const CZKIMPosition& low, double size)
{
    // Bits 0, 1 and 2 of the corner number select the high side in x, y and z: corner 5 (binary
    // 101) lies at high x, low y, high z.
    SZKLGZkgGeoTrangle cube;
    for (int corner = 0; corner < 8; ++corner)
        cube.positions.emplace_back(low.GetX() + ((corner & 1) ? size : 0.0), low.GetY() + ((corner & 2) ? size : 0.0),
                                    low.GetZ() + ((corner & 4) ? size : 0.0));
    cube.batchIds.assign(8, 7);
    // Two triangles per face, in the order low z, high z, low y, high y, low x, high x, all wound
    // to face outwards.
    cube.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return cube;
}

void appendTriangle(SZKLGZkgGeoTrangle& trangle, const CZKIMPosition& a, const CZKIMPosition& b,
                    const CZKIMPosition& c)
{
    // The new vertices are never shared with older ones. A set with batch ids gets id 9 for each
    // of them, which keeps one id per vertex and tells them from the cube's 7; a set without ids
    // stays without.
    const auto first = static_cast<std::int32_t>(trangle.positions.size());
    trangle.positions.insert(trangle.positions.end(), {a, b, c});
    trangle.indices.insert(trangle.indices.end(), {first, first + 1, first + 2});
    if (!trangle.batchIds.empty())
        trangle.batchIds.insert(trangle.batchIds.end(), 3, 9);
}

// The mesh only points to the triangle set, so the set must outlive it. Without a second argument
// it is placed once, with a default transform.
SZKTLGeoTrangle placed(SZKLGZkgGeoTrangle* trangle, std::vector<CZKIMTransf> instances = {CZKIMTransf()})
{
    SZKTLGeoTrangle mesh;
    mesh.trangle = trangle;
    mesh.instances = std::move(instances);
    return mesh;
}

// A point is on the surface when no coordinate leaves the range 0 to size and at least one sits at
// either end, both within 1e-9.
bool onCubeSurface(const CZKIMPosition& p, const CZKIMPosition& low, double size)
{
    const double coordinates[3] = {p.GetX() - low.GetX(), p.GetY() - low.GetY(), p.GetZ() - low.GetZ()};
    bool onFace = false;
    for (double c : coordinates) {
        if (c < -1e-9 || c > size + 1e-9)
            return false;
        onFace = onFace || std::abs(c) < 1e-9 || std::abs(c - size) < 1e-9;
    }
    return onFace;
}

// Switches EGL off for the lifetime of the object. The destructor clears the variable even when a
// test returns early, so later tests can create a context again.
class ScopedNoEgl
{
public:
    ScopedNoEgl() { setenv("ZK_NO_EGL", "1", 1); }
    ~ScopedNoEgl() { unsetenv("ZK_NO_EGL"); }
};

// The partition and the inner cube are both enclosed by the box, so just its own 12 triangles, 36
// indices, may remain. The inner mesh gets no entry in the output at all, and the partition's six
// vertices go with its triangles, leaving 8.
TEST(OutlineCvt, KeepsOnlyTheOuterTrianglesOfABoxAroundAHiddenMesh)
{
    const CZKIMPosition low(0, 0, 0);
    SZKLGZkgGeoTrangle box = makeCube(low, 10.0);
    // A partition inside the box belongs to the box mesh but is never seen.
    appendTriangle(box, {2, 2, 5}, {8, 2, 5}, {8, 8, 5});
    appendTriangle(box, {2, 2, 5}, {8, 8, 5}, {2, 8, 5});
    SZKLGZkgGeoTrangle inner = makeCube({4, 4, 4}, 2.0);
    MeshMap meshes{{0, placed(&box)}, {1, placed(&inner)}};

    CZKTLOutlineCvt cvt(kTestImage);
    OutMap out;
    ASSERT_TRUE(cvt.DealCvt(meshes, out, CZKIMBoundingBox(low, {10, 10, 10}), false));
    EXPECT_EQ(cvt.GetErrorTips(), L"");
    ASSERT_EQ(out.size(), 1u);
    const SZKLGZkgGeoTrangle& shell = out.at(0);
    EXPECT_EQ(shell.indices.size(), 36u);
    EXPECT_EQ(shell.positions.size(), 8u);  // vertices stay shared within an instance
    EXPECT_EQ(shell.batchIds, std::vector<std::int32_t>(8, 7));
    for (const CZKIMPosition& p : shell.positions)
        EXPECT_TRUE(onCubeSurface(p, low, 10.0)) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
}

// Each of the two placements yields its own 8 vertices and 36 indices, already moved by its
// transform. The second run uses a new converter on the same meshes and must give identical
// output.
TEST(OutlineCvt, PlacesEveryInstanceInWorldCoordinatesAndRunsAgainInTheSameProcess)
{
    SZKLGZkgGeoTrangle cube = makeCube({-1, -1, -1}, 2.0);
    MeshMap meshes{{0, placed(&cube, {translate_transf({0, 0, 0}), translate_transf({20, 0, 0})})}};
    const CZKIMBoundingBox box({-1, -1, -1}, {21, 1, 1});

    OutMap first;
    OutMap second;
    CZKTLOutlineCvt cvt(kTestImage);
    ASSERT_TRUE(cvt.DealCvt(meshes, first, box, false));
    ASSERT_TRUE(CZKTLOutlineCvt(kTestImage).DealCvt(meshes, second, box, false));

    ASSERT_EQ(first.size(), 1u);
    const SZKLGZkgGeoTrangle& both = first.at(0);
    ASSERT_EQ(both.positions.size(), 16u);
    EXPECT_EQ(both.indices.size(), 72u);
    for (std::size_t i = 0; i < both.positions.size(); ++i) {
        const double centreX = i < 8 ? 0.0 : 20.0;  // instance 0 comes first
        EXPECT_TRUE(onCubeSurface(both.positions[i], {centreX - 1, -1, -1}, 2.0)) << i;
    }
    EXPECT_EQ(second.at(0).positions, both.positions);
    EXPECT_EQ(second.at(0).indices, both.indices);
}

// One instance has a triangle hidden in the box and one in the open. Per triangle only the open
// one is kept, 3 indices; in whole-instance mode the open one brings the hidden one along, 6
// indices.
TEST(OutlineCvt, WholeInstanceModeKeepsTheHiddenTrianglesOfAVisibleInstance)
{
    const CZKIMPosition low(0, 0, 0);
    SZKLGZkgGeoTrangle box = makeCube(low, 10.0);
    SZKLGZkgGeoTrangle poking;
    appendTriangle(poking, {4, 4, 4}, {6, 4, 4}, {6, 6, 4});       // inside the box
    appendTriangle(poking, {12, 0, 0}, {16, 0, 0}, {16, 0, 10});   // beside it
    const CZKIMBoundingBox bounds(low, {16, 10, 10});

    const struct
    {
        bool wholeInstances;
        std::size_t expectedIndices;
    } cases[] = {{false, 3}, {true, 6}};
    for (const auto& c : cases) {
        MeshMap meshes{{0, placed(&box)}, {1, placed(&poking)}};
        OutMap out;
        ASSERT_TRUE(CZKTLOutlineCvt(kTestImage).DealCvt(meshes, out, bounds, c.wholeInstances));
        ASSERT_EQ(out.count(1), 1u) << c.wholeInstances;
        EXPECT_EQ(out.at(1).indices.size(), c.expectedIndices) << c.wholeInstances;
        // In both modes the last vertex belongs to the open triangle, whose x values are 12 and
        // 16; the hidden one ends at 6.
        EXPECT_GE(out.at(1).positions.back().GetX(), 12.0) << c.wholeInstances;
    }
}

// Mesh 0 already holds one triangle in the output. The cube's 36 indices are added to its 3, and
// the first position is still the old one.
TEST(OutlineCvt, AppendsToTheOutputWithoutClearingIt)
{
    SZKLGZkgGeoTrangle cube = makeCube({0, 0, 0}, 1.0);
    MeshMap meshes{{0, placed(&cube)}};
    OutMap out;
    appendTriangle(out[0], {-5, 0, 0}, {-4, 0, 0}, {-4, 1, 0});
    ASSERT_TRUE(CZKTLOutlineCvt(kTestImage).DealCvt(meshes, out, CZKIMBoundingBox({0, 0, 0}, {1, 1, 1}), false));
    EXPECT_EQ(out.at(0).indices.size(), 3u + 36u);
    EXPECT_EQ(out.at(0).positions.front().GetX(), -5.0);
}

// Each case returns false and leaves the output empty. Empty input gives no error text, so the
// return value and not the text tells failure from success.
TEST(OutlineCvt, FailuresLeaveTheOutputAloneAndSayWhy)
{
    SZKLGZkgGeoTrangle cube = makeCube({0, 0, 0}, 1.0);
    const CZKIMBoundingBox box({0, 0, 0}, {1, 1, 1});
    const struct
    {
        const char* name;
        MeshMap meshes;
        bool withoutEgl;
        SZKTLOutlineImageSize imageSize;
        std::wstring error;
    } cases[] = {
        {"empty input", {}, false, kTestImage, L""},
        {"no EGL", {{0, placed(&cube)}}, true, kTestImage, L"OpenGL Init Fail"},
        {"ids with a gap", {{0, placed(&cube)}, {2, placed(&cube)}}, false, kTestImage,
         L"Mesh ids are not numbered 0 to n-1"},
        {"ids from one", {{1, placed(&cube)}}, false, kTestImage, L"Mesh ids are not numbered 0 to n-1"},
        {"nothing in view", {{0, placed(&cube, {})}}, false, kTestImage, L"Not Read pixels"},
        {"image not in work groups", {{0, placed(&cube)}}, false, {100, 64}, L"OpenGL FrameBuffer is not Complete"},
    };
    for (const auto& c : cases) {
        MeshMap meshes = c.meshes;
        OutMap out;
        CZKTLOutlineCvt cvt(c.imageSize);
        // Held until the end of the iteration, so the cases after this one find EGL enabled again.
        std::unique_ptr<ScopedNoEgl> noEgl = c.withoutEgl ? std::make_unique<ScopedNoEgl>() : nullptr;
        EXPECT_FALSE(cvt.DealCvt(meshes, out, box, false)) << c.name;
        EXPECT_EQ(cvt.GetErrorTips(), c.error) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

// The cube starts with 36 indices. The triangle naming vertex 99 of 8 is dropped and the 37th
// index is left over, so 11 triangles or 33 indices remain.
TEST(OutlineCvt, BrokenIndicesAreSkippedNotFollowed)
{
    SZKLGZkgGeoTrangle cube = makeCube({0, 0, 0}, 1.0);
    cube.indices[0] = 99;  // the first triangle names a missing vertex
    cube.indices.push_back(0);  // and a trailing index forms no triangle
    MeshMap meshes{{0, placed(&cube)}};
    OutMap out;
    ASSERT_TRUE(CZKTLOutlineCvt(kTestImage).DealCvt(meshes, out, CZKIMBoundingBox({0, 0, 0}, {1, 1, 1}), false));
    EXPECT_EQ(out.at(0).indices.size(), 33u);
}

// The block sums of far-away pixels (a plane 10^6 units from the origin, where
// 32-bit sums of 12288 pixels would overflow) still give the mean point; in the
// small image the blocks (16 x 12 pixels) end inside the 32-row bands the
// passes walk.
TEST(OutlineRender, BlockMeansHoldFarFromTheOrigin)
{
    const double origin[3] = {1.0e6, -2.0e6, 5.0e5};
    SZKLGZkgGeoTrangle plane;
    appendTriangle(plane, {0, 0, 0}, {100, 0, 0}, {100, 100, 0});
    appendTriangle(plane, {0, 0, 0}, {100, 100, 0}, {0, 100, 0});
    MeshMap meshes{{0, placed(&plane, {translate_transf({origin[0], origin[1], origin[2]})})}};

    for (const SZKTLOutlineImageSize size : {SZKTLOutlineImageSize{}, kTestImage}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        CZKTLOutlineRender render(meshes, size);
        ASSERT_TRUE(render.Init());
        const CZKIMPosition eye(origin[0] + 50, origin[1] + 50, origin[2] + 10);
        const CZKIMMatrix4 view = CZKIMMatrix4::LookAtMatrix(eye, CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
        // The view spans 100 by 75 units, the 4:3 shape of the image, so a pixel is equally large
        // both ways. It lies wholly inside the 100 by 100 plane, which is why every block must
        // count all its pixels.
        render.SetProjection(CZKIMMatrix4::OrthoMatrix(-50, 50, -37.5, 37.5, 0.1, 20));
        render.RenderView(view);
        const auto stats = render.ReadBlockStats(render.GetProjection() * view);

        ASSERT_EQ(stats.size(), 64u);
        const double unitsPerPixel = 100.0 / size.width;
        const std::uint32_t blockWidth = size.width / 8;
        const std::uint32_t blockHeight = size.height / 8;
        for (std::size_t block = 0; block < stats.size(); ++block) {
            const double column = static_cast<double>(block % 8);
            const double row = static_cast<double>(block / 8);
            EXPECT_EQ(stats[block].count, blockWidth * blockHeight) << block;
            // The block shader takes a pixel's position at its lower corner, so the mean offset in
            // a block is (blockWidth - 1) / 2 pixels. In the small image, column 1 gives (16 +
            // 7.5) * 0.78125, about 18.36 units from the origin. The tolerance leaves room for
            // 32-bit floats, whose step is 0.0625 near 10^6 and 0.125 near 2 * 10^6.
            EXPECT_NEAR(stats[block].mean.GetX(),
                        origin[0] + (column * blockWidth + (blockWidth - 1) / 2.0) * unitsPerPixel, 0.5)
                << block;
            // The view is centred on y + 50 and 75 units high, so its lowest row lies at 50 - 37.5
            // = 12.5.
            EXPECT_NEAR(stats[block].mean.GetY(),
                        origin[1] + 12.5 + (row * blockHeight + (blockHeight - 1) / 2.0) * unitsPerPixel, 0.5)
                << block;
            EXPECT_NEAR(stats[block].mean.GetZ(), origin[2], 0.5) << block;
        }
        // The sums are zeroed after each read.
        render.RenderView(view);
        // Sums left over from the first read would double the count, in the small image from 16 *
        // 12 = 192 to 384.
        EXPECT_EQ(render.ReadBlockStats(render.GetProjection() * view)[0].count, blockWidth * blockHeight);
    }
}

}  // namespace
