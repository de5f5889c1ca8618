/*
 * Checks how CZKTLGeoTool finds the feature edges of a mesh and passes them on, and also its file
 * conversion and voxel output. An edge pass writes one flag per index, where the flag at a corner
 * stands for the edge from that corner to the next in its triangle. From these flags a second pass
 * makes outline codes per vertex, adding vertices where needed, and another makes step lines under
 * a separate edge material. The later passes depend on the flags, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/TestMeshes.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "testing/TempDir.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Every corner gets its own vertex, and the indices simply count up. Neighbouring triangles
// therefore share no index, and the edge pass has to match them by position.
SZKLGZkgGeoTrangle triangles(const std::vector<CZKIMPosition>& corners)
{
    SZKLGZkgGeoTrangle set;
    set.positions = corners;
    set.indices.resize(corners.size());
    std::iota(set.indices.begin(), set.indices.end(), 0);
    return set;
}

int marked(const SZKLGZkgGeoTrangle& set)
{
    // The int start value makes the sum an int, so it cannot wrap at the width of a flag.
    return std::accumulate(set.edgeFlags.begin(), set.edgeFlags.end(), 0);
}

TEST(FormTriangleEdgeTest, FeatureEdgeCases)
{
    struct Case
    {
        const char* name;
        std::vector<CZKIMPosition> corners;
        int marks;
    };
    // This value lies halfway between two steps of a 1e-6 grid, where matching ends by rounding
    // alone could put close neighbours into different cells.
    const double near = 1.0000005;
    // Two triangles have 6 sides. A shared edge counts 0 when the faces are coplanar (6 - 2 = 4)
    // and 1 when they meet at an angle (6 - 2 + 1 = 5). Faces folded onto each other have opposite
    // normals but still count as coplanar, and a neighbour without area also leaves the shared
    // edge unmarked.
    const Case cases[] = {
        {"single triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3},
        {"coplanar pair", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4},
        {"right-angle pair", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, 5},
        {"folded back", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0.5, 1, 0}}, 4},
        {"degenerate neighbour", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 4},
        {"ends within 1e-6",
         {{near, 0, 0}, {near, 1, 0}, {0, 0, 0}, {near + 3e-7, 1, 0}, {near + 2e-7, 0, 0}, {2, 1, 0}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKLGZkgGeoTrangle set = triangles(c.corners);
        CZKTLGeoTool::FormTriangleEdge(set, false);
        ASSERT_EQ(set.edgeFlags.size(), set.indices.size());
        EXPECT_EQ(marked(set), c.marks);
        EXPECT_TRUE(set.outlineCoords.empty());
    }
    // Positions without indices form no triangle, so no flags are made even when outline codes are
    // asked for.
    SZKLGZkgGeoTrangle noIndices;
    noIndices.positions = {{0, 0, 0}};
    CZKTLGeoTool::FormTriangleEdge(noIndices, true);
    EXPECT_TRUE(noIndices.edgeFlags.empty());
}

TEST(FormTriangleEdgeTest, CubeMarksTwelveEdgesAndCodesThem)
{
    SZKLGZkgGeoTrangle cube = ZKSmartTool::testmeshes::MakeCube();
    // Each batch id is the vertex's own index. A vertex added by the outline pass copies it, which
    // later leads back to the source vertex.
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        cube.uvs.push_back({cube.positions[i].GetX(), cube.positions[i].GetY()});
        cube.batchIds.push_back(static_cast<std::int32_t>(i));
    }
    CZKTLGeoTool::FormTriangleEdge(cube, true);
    ASSERT_EQ(cube.indices.size(), 36u);
    EXPECT_EQ(marked(cube), 12);
    // Collects the flags of both triangles at an edge under one key; sorting the ends makes the
    // two directions equal.
    std::map<std::pair<CZKIMPosition, CZKIMPosition>, int> marksPerEdge;
    for (std::size_t i = 0; i < 36; ++i) {
        const CZKIMPosition& a = cube.positions[cube.indices[i]];
        // The next corner within the same triangle: for i = 5 the triangle starts at 3 and (2 + 1)
        // % 3 is 0, so the edge runs from index 5 back to index 3.
        const CZKIMPosition& b = cube.positions[cube.indices[i - i % 3 + (i % 3 + 1) % 3]];
        marksPerEdge[std::minmax(a, b)] += cube.edgeFlags[i];
    }
    // 12 cube edges and one diagonal on each of the 6 faces.
    ASSERT_EQ(marksPerEdge.size(), 18u);
    // 1.1 separates the sides of length 1 from the diagonals of about 1.41. A mark of 1 per side
    // also shows that just one of its two triangles carries the flag.
    for (const auto& [edge, marks] : marksPerEdge)
        EXPECT_EQ(marks, edge.first.DistToPt(edge.second) < 1.1 ? 1 : 0) << "cube edges once, diagonals never";

    ASSERT_EQ(cube.outlineCoords.size(), cube.positions.size());
    ASSERT_EQ(cube.uvs.size(), cube.positions.size());
    ASSERT_EQ(cube.batchIds.size(), cube.positions.size());
    // The cube starts with 8 vertices, so those from 8 on were added by the outline pass.
    for (std::size_t i = 8; i < cube.positions.size(); ++i) {
        const std::size_t source = static_cast<std::size_t>(cube.batchIds[i]);
        EXPECT_EQ(cube.positions[i], cube.positions[source]) << "added vertices repeat their source";
        EXPECT_EQ(cube.uvs[i], cube.uvs[source]);
    }
    for (std::size_t t = 0; t < 36; t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint8_t from = cube.outlineCoords[cube.indices[t + k]];
            const std::uint8_t to = cube.outlineCoords[cube.indices[t + (k + 1) % 3]];
            const std::uint8_t opposite = cube.outlineCoords[cube.indices[t + (k + 2) % 3]];
            // An edge is drawn when its two ends share a bit that the opposite corner lacks. With
            // codes 3 and 1 at the ends and 2 opposite, 3 & 1 & ~2 is 1 and the edge is lit; with
            // 3 opposite the result is 0.
            const bool lit = (from & to & ~opposite) != 0;
            EXPECT_EQ(lit, cube.edgeFlags[t + k] != 0) << "triangle " << t / 3 << " edge " << k;
        }
    }
}

TEST(FormTriangleEdgeTest, OutlinePassNeedsOneFlagPerIndex)
{
    SZKLGZkgGeoTrangle set = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Two flags for three indices cannot be assigned to edges, so the pass must leave the set as
    // it is.
    set.edgeFlags = {1, 1};
    CZKTLGeoTool::FormTriangleOutlineCoord(set);
    EXPECT_TRUE(set.outlineCoords.empty());
    EXPECT_EQ(set.positions.size(), 3u);
}

TEST(FormMatMapEdgeTest, StepLinesUnderTheEdgeMaterial)
{
    MatMap map;
    SZKLGZkgGeoTrangle single = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    single.batchIds = {4, 5, 6};
    map[SZKTLMat()].AddGeoTrangle(single);
    CZKTLGeoTool::FormMatMapEdge(map, true);
    ASSERT_EQ(map.size(), 2u);
    // Must equal the key that the tool builds, member for member, or the lookups below miss it.
    SZKTLMat edgeMaterial;
    edgeMaterial.albedoColor = ZKSmartZkg::SZKLGZkgClr(0, 0, 0, 255);
    edgeMaterial.virEdgeLine = true;
    ASSERT_EQ(map.count(edgeMaterial), 1u);
    const SZKTLStepLine& line = map.at(edgeMaterial).stepLine;
    EXPECT_EQ(line.points.size(), 6u);
    // Three edges with two points each, and every point takes the id of its corner: 4-5, 5-6, 6-4.
    EXPECT_EQ(line.batchIds, (std::vector<std::int32_t>{4, 5, 5, 6, 6, 4}));

    MatMap unmarked;
    SZKLGZkgGeoTrangle quiet = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Flags are present but none is set, so there is no line to store and no edge material may
    // stay behind.
    quiet.edgeFlags = {0, 0, 0};
    unmarked[SZKTLMat()].AddGeoTrangle(quiet);
    CZKTLGeoTool::FormMatMapSteplineEdge(unmarked);
    EXPECT_EQ(unmarked.size(), 1u) << "the inserted entry is removed again";

    MatMap cube;
    cube[SZKTLMat()].AddGeoTrangle(ZKSmartTool::testmeshes::MakeCube());
    // With false no step-line entry is added. The call still has to come before the coding step,
    // which needs one flag per index.
    CZKTLGeoTool::FormMatMapEdge(cube, false);
    EXPECT_EQ(cube.size(), 1u);
    CZKTLGeoTool::FormMatMapOutlineCoord(cube);
    const SZKLGZkgGeoTrangle& coded = cube.begin()->second.trangleMap.begin()->second;
    EXPECT_EQ(coded.outlineCoords.size(), coded.positions.size());
}

TEST(CvtGeoTrangleToZkgTest, WritesOneComponentFile)
{
    const TempDir folder("geotool_post_zkg");
    const std::filesystem::path& dir = folder.path();
    const SZKLGZkgGeoTrangle cube = ZKSmartTool::testmeshes::MakeCube();

    // The writer does not create a missing folder and gives up without an exception.
    CZKTLGeoTool::CvtGeoTrangleToZkg(cube, (dir / "missing" / "a.zkg").wstring());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    const std::filesystem::path file = dir / "cube.zkg";
    CZKTLGeoTool::CvtGeoTrangleToZkg(cube, file.wstring());
    // Declared before the reader, which is handed a pointer to it, so the stream is destroyed
    // after the reader.
    ZKSmartFormat::CZKFTFileInStream stream;
    ASSERT_TRUE(stream.Open(file.string()));
    ZKSmartZkg::CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&stream, 10000, 10000));
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    reader.GetHeadInfo(head);
    EXPECT_EQ(head.name, L"OneGeoTrangle");
    ASSERT_EQ(reader.GetFloorNum(), 1u);
    ZKSmartZkg::SZKLGZkgComp comp;
    ASSERT_TRUE(reader.GetCompByIndex({0, 0}, comp));
    EXPECT_EQ(comp.name, L"none");
    // The length of a GUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(comp.attrGuid.GetText().size(), 36u);
    ASSERT_EQ(comp.geos.size(), 1u);
    ZKSmartZkg::SZKLGZkgGeo geo;
    // The component holds just an index, so the geometry takes a second lookup.
    ASSERT_TRUE(reader.GetGeoByIndex(comp.geos[0].index, geo));
    ASSERT_EQ(geo.trangles.size(), 1u);
    EXPECT_EQ(geo.trangles[0].indices, cube.indices);

    SZKLGZkgGeoTrangle read;
    // One position put in beforehand: 1 + 8 from the cube gives the 9 expected below.
    read.positions = {{5, 5, 5}};
    CZKTLGeoTool::CvtZkgToGeoTrangle(file.wstring(), read);
    EXPECT_EQ(read.positions.size(), 9u) << "appended to what was there";
    EXPECT_EQ(read.indices.size(), 36u);
    SZKLGZkgGeoTrangle untouched;
    CZKTLGeoTool::CvtZkgToGeoTrangle((dir / "none.zkg").wstring(), untouched);
    EXPECT_TRUE(untouched.positions.empty());
}

TEST(VoxelizerTest, AppendsVoxelCentresNearTheTriangles)
{
    const SZKLGZkgGeoTrangle small = triangles({{0.3, 0.3, 0.5}, {0.6, 0.3, 0.5}, {0.3, 0.6, 0.5}});
    // A marker far from the triangle, which shows that the output vector is extended and not
    // replaced.
    std::vector<CZKIMPosition> centres = {{-9, -9, -9}};
    CZKTLGeoTool::Voxelizer(small, 1.0f, centres);
    ASSERT_GE(centres.size(), 2u);
    EXPECT_EQ(centres.front(), CZKIMPosition(-9, -9, -9)) << "appended, not cleared";
    // (0.4, 0.4, 0.5) is the centroid. The diagonal of a voxel of size 1 is about 1.73, so 1.8
    // leaves a little room.
    for (std::size_t i = 1; i < centres.size(); ++i)
        EXPECT_LT(centres[i].DistToPt(CZKIMPosition(0.4, 0.4, 0.5)), 1.8) << "within a voxel diagonal";

    std::vector<CZKIMPosition> cubeCentres;
    CZKTLGeoTool::Voxelizer(ZKSmartTool::testmeshes::MakeCube(), 0.25f, cubeCentres);
    // A side of 1 holds 1 / 0.25 = 4 voxels, so 6 faces of 16 give at least 96 centres.
    EXPECT_GE(cubeCentres.size(), 6u * 16u) << "every face covers at least 4 x 4 voxels";
    for (const CZKIMPosition& c : cubeCentres) {
        EXPECT_GT(c.GetX(), -0.5);
        EXPECT_LT(c.GetX(), 1.5);
    }
}

}  // namespace
