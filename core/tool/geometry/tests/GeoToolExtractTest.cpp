/*
 * Checks how nested geometry is flattened into a map from attribute to geometry, and how includes
 * are then replaced by the geometry they name. HandleGeoExtract walks a geometry and its
 * sub-geometries, groups the results by effective attribute and turns shells, pipes, arcs and
 * polylines into triangles or line segments. Includes stay as placed references in that step;
 * ExtractAttrGeoMapInclude resolves them later through an open reader and keeps what it loaded in
 * a second map. Most positions are small offsets from the origin, so an expected coordinate shows
 * directly which placements were applied.
 */
#include <gtest/gtest.h>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"
#include "platform/geomodel/CZKIMPolyline3D.h"

namespace {

using namespace geotooltest;
using ZKIM::GeometryModelResource::CZKIMShell;
using ZKIM::GeometryModelResource::CZKIMVisualPolyFaceMesh;
using ZKIM::GeometryModelResource::CZKIMVisualShell;
using ZKIM::GeometryModelResource::SZKIMColour;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundArc;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartPyramid::AttrGeoMap;
using ZKSmartPyramid::IncludeGeoMap;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgClr;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoInclude;

// The attribute serves as map key. Two calls with the same red give equal keys, which is how the
// tests look up a group.
SZKLGZkgAttr colour(std::uint8_t red)
{
    SZKLGZkgAttr attr;
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = SZKLGZkgClr(red, 0, 0, 255);
    return attr;
}

SZKLGZkgGeoInclude include(const std::wstring& id, const CZKIMVector& offset)
{
    SZKLGZkgGeoInclude reference;
    reference.identification = id;
    reference.transf = translate_transf(offset);
    return reference;
}

TEST(GeoToolExtract, SubGeometriesLandUnderTheirOverlaidAttributes)
{
    SZKLGZkgGeo geo;
    SZKLGZkgGeo sub;
    sub.trangles.push_back(Triangle());
    // The same sub-geometry goes in under two colours, so the results can differ by attribute
    // alone. The enclosing colour 1 has no geometry of its own and must not get an entry.
    geo.subGeos.push_back({colour(2), sub});
    geo.subGeos.push_back({colour(3), sub});
    AttrGeoMap map;
    CZKTLGeoTool::HandleGeoExtract(colour(1), geo, map, CZKIMTransf());
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.count(colour(1)), 0u);
    EXPECT_EQ(map.at(colour(2)).trangles.size(), 1u);
    EXPECT_EQ(map.at(colour(3)).trangles.size(), 1u);
}

TEST(GeoToolExtract, SetsOfOneLayoutJoinWithOffsetIndices)
{
    SZKLGZkgGeo geo;
    geo.trangles = {Triangle(0), Triangle(5)};
    // The face list gives the number of corners first and then the point indices, so this is one
    // quad. It becomes two triangles with 6 indices over 4 points.
    geo.shells.push_back(CZKIMShell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 0, 1, 2, 3}));
    SZKLGZkgGeoTrangle withNormals = Triangle(9);
    // Normals give this set a different layout. It cannot join the plain sets without leaving some
    // vertices without a normal, so it stays on its own.
    withNormals.normals.assign(3, CZKIMVector(0, 0, 1));
    geo.trangles.push_back(withNormals);
    geo.trangles.push_back(SZKLGZkgGeoTrangle());  // no positions: dropped
    AttrGeoMap map;
    CZKTLGeoTool::HandleGeoExtract(colour(1), geo, map, CZKIMTransf());
    ASSERT_EQ(map.size(), 1u);
    const auto& sets = map.at(colour(1)).trangles;
    ASSERT_EQ(sets.size(), 2u);
    // The shell comes first (4 points), then the two plain triangles.
    const auto& plain = sets[0].GetAttrFlag() == 0 ? sets[0] : sets[1];
    // 4 points of the shell and 3 of each plain triangle make 10; the indices are 6 + 3 + 3 = 12.
    EXPECT_EQ(plain.positions.size(), 10u);
    ASSERT_EQ(plain.indices.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_LT(plain.indices[i], 4);
    // Indices are moved by the number of points already in the joined set: 4 for the first
    // triangle, giving 4, 5, 6, and 7 for the second, giving 7, 8, 9.
    EXPECT_EQ(std::vector<std::int32_t>(plain.indices.begin() + 6, plain.indices.end()),
              (std::vector<std::int32_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(plain.positions[7], CZKIMPosition(5, 0, 0));
}

TEST(GeoToolExtract, FaceGroupsTakeMaterialWithUvsElseColour)
{
    const CZKIMShell square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 0, 1, 2, 3});
    const std::vector<SZKIMTexCoord> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CZKIMVisualPolyFaceMesh mesh;
    // This group has both uvs and a colour, and the material must win. The next has a colour but
    // no uvs, and the last has neither.
    mesh.AddFaces(CZKIMVisualShell(square, uvs), L"brick", SZKIMColour{9, 9, 9, 255});
    mesh.AddFaces(CZKIMVisualShell(square, {}), L"stone", SZKIMColour{10, 20, 30, 0});
    mesh.AddFaces(CZKIMVisualShell(square, {}), L"glass");
    SZKLGZkgGeo geo;
    geo.polyFaceMeshes.push_back(mesh);
    AttrGeoMap map;
    CZKTLGeoTool::HandleGeoExtract(colour(1), geo, map, CZKIMTransf());

    // The texture is laid over the enclosing attribute, so colour 1 and its flag stay part of the
    // key.
    SZKLGZkgAttr textured = colour(1);
    textured.flags |= SZKLGZkgAttr::kTexture;
    textured.texture = L"brick";
    // Supplies the flags alone; the colour value is replaced below.
    const SZKLGZkgAttr coloured = colour(0);
    SZKLGZkgAttr shellColour = coloured;
    shellColour.color = SZKLGZkgClr(10, 20, 30, 255);  // alpha 0 taken as opaque
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(textured).trangles.at(0).uvs.size(), 4u);
    EXPECT_EQ(map.count(shellColour), 1u);
    EXPECT_EQ(map.count(colour(1)), 1u);  // no uvs and no colour: the enclosing attribute
}

TEST(GeoToolExtract, PlacementMovesTrianglesAndIncludesButNotLines)
{
    // The placement is in the attribute and a second one is passed to the call, each along a
    // different axis, so the result shows both.
    SZKLGZkgAttr placed = colour(1);
    placed.flags |= SZKLGZkgAttr::kTransf;
    placed.transf = translate_transf(CZKIMVector(100, 0, 0));
    SZKLGZkgGeo geo;
    geo.trangles.push_back(Triangle());
    geo.lineSegments.emplace_back(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0));
    geo.includes.push_back(include(L"door", CZKIMVector(0, 5, 0)));
    SZKLGZkgGeo sub;
    sub.trangles.push_back(Triangle());
    geo.subGeos.push_back({colour(2), sub});
    AttrGeoMap map;
    CZKTLGeoTool::HandleGeoExtract(placed, geo, map, translate_transf(CZKIMVector(0, 0, 7)));

    ASSERT_EQ(map.size(), 2u);
    for (const auto& [attr, flat] : map) {
        // The placement has been applied to the points. If the flag stayed in the key, it could be
        // applied again, and equal colours would land in different entries.
        EXPECT_FALSE(attr.flags & SZKLGZkgAttr::kTransf);
        // The first corner (0, 0, 0) moves by 100 in x and 7 in z. The sub-geometry has no
        // placement of its own and takes over the one of its parent.
        EXPECT_EQ(flat.trangles.at(0).positions[0], CZKIMPosition(100, 0, 7));
    }
    const SZKLGZkgGeo& own = map.at(colour(1));
    // Line segments keep their coordinates, here without the 100 and the 7.
    EXPECT_EQ(own.lineSegments.at(0).GetEndPoint(), CZKIMPosition(1, 0, 0));
    // The include's own offset of 5 in y is combined with the 100 and the 7, since its geometry is
    // loaded later and must then land in the right place.
    EXPECT_EQ(own.includes.at(0).transf.translation(), CZKIMVector(100, 5, 7));
}

TEST(GeoToolExtract, PipesArcsAndPolylinesAreFlattened)
{
    SZKLGZkgGeo geo;
    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.points = {{0, 0, 0}, {0, 0, 1000}};
    pipe.radius = 50;
    geo.pipes.push_back(pipe);
    geo.arcs.push_back(CZKIMBoundArc(CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), 1.0, CZKIMVector(0, 0, 1)));
    // The flag closes the ring, so three points give three segments, the last one leading back to
    // the first point.
    geo.polylines.push_back(CZKIMPolyline3D({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true));
    AttrGeoMap map;
    CZKTLGeoTool::HandleGeoExtract(SZKLGZkgAttr(), geo, map, CZKIMTransf());
    const SZKLGZkgGeo& flat = map.at(SZKLGZkgAttr());
    ASSERT_EQ(flat.trangles.size(), 1u);
    // Equality and not a bit test: the pipe has normals and no other optional array.
    EXPECT_EQ(flat.trangles[0].GetAttrFlag(), SZKLGZkgGeoTrangle::kNormals);
    EXPECT_TRUE(AnalyseMesh(flat.trangles[0]).closed);
    // The arc gives at least two segments, the closed triangle three.
    EXPECT_GE(flat.lineSegments.size(), 5u);
    // Holds because polylines are flattened after arcs; the closing segment of the triangle is the
    // last one added.
    EXPECT_EQ(flat.lineSegments.back().GetEndPoint(), CZKIMPosition(0, 0, 0));
}

TEST(GeoToolExtract, MergeAndPointSet)
{
    SZKLGZkgGeo target;
    SZKLGZkgGeo source;
    source.trangles.push_back(Triangle());
    source.pipes.emplace_back();
    source.includes.push_back(include(L"a", CZKIMVector()));
    source.lineSegments.emplace_back();
    CZKTLGeoTool::MergeZkgGeo(target, source);
    // The second call shows that merging appends: the counts double. Line segments are not carried
    // over in either call.
    CZKTLGeoTool::MergeZkgGeo(target, source);
    EXPECT_EQ(target.trangles.size(), 2u);
    EXPECT_EQ(target.pipes.size(), 2u);
    EXPECT_EQ(target.includes.size(), 2u);
    EXPECT_TRUE(target.lineSegments.empty());

    AttrGeoMap map;
    SZKLGZkgGeoTrangle raised = Triangle();
    // Raised to (0, 0, 5). The point set drops the height, so this corner falls together with (0,
    // 0, 0) of the other triangle and three points are left.
    raised.positions[0].SetZ(5);
    map[colour(1)].trangles = {raised, Triangle()};
    std::set<CZKIMPosition> points;
    CZKTLGeoTool::GetAttrMapAllPtSet(map, points);
    EXPECT_EQ(points, (std::set<CZKIMPosition>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
}

TEST(GeoToolExtract, Polyline3DProjection)
{
    struct Case
    {
        std::vector<CZKIMPosition> points;
        std::size_t expectedPoints;
        bool expectedClosed;
    };
    // Closeness is judged in plan: (0, 0.0005) counts as back on (0, 0) although the heights are 4
    // and 1. The repeated point is then removed, and 4 points become 3. In the second case that
    // would leave two points, so all three stay and the line remains open.
    const Case cases[] = {
        {{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0.0005, 4}}, 3, true},  // last point back on the first
        {{{0, 0, 1}, {1, 0, 2}, {0, 0, 3}}, 3, false},                 // too short to close
        {{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}}, 4, false},
    };
    for (const Case& c : cases) {
        CZKIMPolyline target;
        CZKTLGeoTool::CvtPoly3DToPoly(CZKIMPolyline3D(c.points), target);
        EXPECT_EQ(static_cast<std::size_t>(target.CountOfPoint()), c.expectedPoints);
        EXPECT_EQ(target.GetClosedFlag(), c.expectedClosed);
        for (const auto& p : target.GetPoints())
            EXPECT_EQ(p.GetZ(), 0.0);
    }
    CZKIMPolyline target;
    // The ends are apart here, so the closed flag can come only from the source polyline.
    CZKTLGeoTool::CvtPoly3DToPoly(CZKIMPolyline3D({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true), target);
    EXPECT_TRUE(target.GetClosedFlag());
}

// Writes a model file before each test with two include definitions, door and frame, and one
// component that refers to them. The component also names an id without a definition, so both
// tests cover an include that cannot be resolved.
class GeoToolIncludeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SZKLGZkgGeo door;
        door.trangles.push_back(Triangle());
        SZKLGZkgGeo frame;  // includes the door and, by mistake, itself
        frame.trangles.push_back(Triangle());
        frame.includes.push_back(include(L"door", CZKIMVector(0, 0, 10)));
        // Without a guard, resolving this reference would never end.
        frame.includes.push_back(include(L"frame", CZKIMVector(0, 0, 20)));
        ZKSmartZkg::SZKLGZkgComp comp;
        comp.floorName = L"F1";
        ZKSmartZkg::SZKLGZkgCompGeo entry;
        entry.geo.trangles.push_back(Triangle());
        entry.geo.includes = {include(L"door", CZKIMVector(100, 0, 0)), include(L"door", CZKIMVector(200, 0, 0)),
                              include(L"missing", CZKIMVector())};
        comp.geos.push_back(entry);
        WriteZkg(file, {{L"door", door}, {L"frame", frame}}, {comp});
    }

    // Must stay ahead of the file path, whose initialiser uses it; members are built in the order
    // of declaration.
    TempDir dir{"geotool-include-test"};
    std::filesystem::path file = dir.path() / "model.zkg";
};

TEST_F(GeoToolIncludeFile, IncludesAreResolvedPlacedAndEmptied)
{
    OpenReader open(file);
    AttrGeoMap map;
    SZKLGZkgGeo geo;
    geo.trangles.push_back(Triangle());
    geo.includes = {include(L"door", CZKIMVector(100, 0, 0)), include(L"missing", CZKIMVector()),
                    include(L"frame", CZKIMVector(0, 100, 0))};
    map[colour(1)] = geo;
    IncludeGeoMap includeGeos;
    // The last argument is a placement for the whole map and raises every result by 1 in z.
    CZKTLGeoTool::ExtractAttrGeoMapInclude(map, &open.reader, includeGeos, translate_transf(CZKIMVector(0, 0, 1)));

    ASSERT_EQ(map.size(), 1u);
    const SZKLGZkgGeo& resolved = map.at(colour(1));
    EXPECT_TRUE(resolved.includes.empty());
    ASSERT_EQ(resolved.trangles.size(), 1u);
    // Own triangle, the door, the frame and the door inside the frame; the frame's self-include is dropped.
    const auto& positions = resolved.trangles[0].positions;
    // Four triangles with three vertices each, joined into one set.
    ASSERT_EQ(positions.size(), 12u);
    EXPECT_EQ(positions[0], CZKIMPosition(0, 0, 1));
    EXPECT_EQ(positions[3], CZKIMPosition(100, 0, 1));
    // The order of the frame and the door inside it is left open, so the two origins are compared
    // as a set. The frame sits at (0, 100, 0 + 1) and its door at (0, 100, 10 + 1).
    std::set<CZKIMPosition> origins = {positions[6], positions[9]};
    EXPECT_EQ(origins, (std::set<CZKIMPosition>{{0, 100, 1}, {0, 100, 11}}));
    // One entry each for door and frame, although the door is used twice. An id that is not found
    // leaves no entry.
    EXPECT_EQ(includeGeos.size(), 2u);
    EXPECT_EQ(includeGeos.count(L"missing"), 0u);
}

TEST_F(GeoToolIncludeFile, TriangleCountCountsEachPlacement)
{
    // One own triangle and the door placed twice; the missing include adds nothing.
    EXPECT_EQ(CZKTLGeoTool::TriangleStatistics(ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(file.string())),
              3);
    // A file that cannot be opened counts as 0 triangles and does not throw.
    EXPECT_EQ(CZKTLGeoTool::TriangleStatistics(L"/nonexistent/model.zkg"), 0);
}

}  // namespace
