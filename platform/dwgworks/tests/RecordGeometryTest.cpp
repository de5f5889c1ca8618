// Each row of the element table: what an entity becomes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dwgworks/tests/DwgTestDrawing.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"

namespace {

using Json = nlohmann::json;
constexpr double pi = 3.14159265358979323846;

// A point without z, for entities whose height comes from their elevation.
Json xy(double x, double y) { return {{"x", x}, {"y", y}}; }

// Takes over an array handed out by a getter: the values are copied first, then the array is
// released. The caller must not use or release the array again afterwards.
std::vector<double> doubles(SDwgDoubleArray array)
{
    std::vector<double> values(array.data, array.data + array.count);
    CDWGDeleter::Delete(array);
    return values;
}

// Checks the element type and then the geometry kind, since both static casts rely on them.
// Nothing is released here; the reference points at the geometry that the element handed out.
CDwgPolyline& polylineOf(CDwgElement& element)
{
    EXPECT_EQ(element.GetType(), DwgGeoElementType);
    auto* geometry = static_cast<CDwgGeoElement&>(element).GetGeometry();
    EXPECT_EQ(geometry->GetKind(), DwgPolylineKind);
    return *static_cast<CDwgPolyline*>(geometry);
}

// The counterpart of polylineOf for geometry that is a plain list of 3D points without bulges or
// widths.
CDwgPoly3D& poly3dOf(CDwgElement& element)
{
    EXPECT_EQ(element.GetType(), DwgGeoElementType);
    auto* geometry = static_cast<CDwgGeoElement&>(element).GetGeometry();
    EXPECT_EQ(geometry->GetKind(), DwgPoly3DKind);
    return *static_cast<CDwgPoly3D*>(geometry);
}

// Compares with an absolute tolerance of 1e-9 per coordinate, which leaves room for rounding in
// sines, cosines and transforms.
void expectNear(const WorldPoint& p, double x, double y, double z, const char* what = "")
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

// One polyline has widths per vertex and the other a constant width. Bits 16 and 32 are set next
// to 512 so that closure has to be read from its own bit, and flag 4 alone leaves the second
// polyline open.
TEST(ElementTable, LwPolylineKeepsBulgesWidthsAndClosure)
{
    const Json widths = {{"type", "LWPOLYLINE"}, {"flag", 512 + 32 + 16}, {"elevation", 2},
                         {"vertices", {{{"x", 0}, {"y", 0}, {"bulge", 0}, {"startWidth", 0.2}, {"endWidth", 0.6}},
                                       {{"x", 10}, {"y", 0}, {"bulge", 0.5}},
                                       {{"x", 10}, {"y", 5}, {"bulge", 0}}}}};
    const Json constant = {{"type", "LWPOLYLINE"}, {"flag", 4}, {"constantWidth", 0.5},
                           {"vertices", {xy(0, 0), xy(3, 0)}}};
    BuiltElements elements(DwgTestDrawing().Entity(widths).Entity(constant).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 2u);
    CDwgPolyline& first = polylineOf(elements[0]);
    EXPECT_TRUE(first.GetClosedFlag()) << "flag bit 512";
    EXPECT_EQ(doubles(first.GetBulges()), (std::vector<double>{0, 0.5, 0}));
    // Vertices that state no widths get 0 when the entity has no constant width.
    EXPECT_EQ(doubles(first.GetStartPtWidths()), (std::vector<double>{0.2, 0, 0}));
    EXPECT_EQ(doubles(first.GetEndPtWidths()), (std::vector<double>{0.6, 0, 0}));
    const CDwgVector normal = first.GetNormal();
    EXPECT_EQ(normal.z, 1.0);
    expectNear(worldPoints(elements[0])[1], 10, 0, 2, "elevation is the OCS z");

    CDwgPolyline& second = polylineOf(elements[1]);
    EXPECT_FALSE(second.GetClosedFlag());
    // The constant width is written out for both vertices, as start and as end width.
    EXPECT_EQ(doubles(second.GetStartPtWidths()), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(doubles(second.GetEndPtWidths()), (std::vector<double>{0.5, 0.5}));
}

// The first vertex has widths 0 and the last has none; both take the entity's defaults 1 and 2,
// while the second keeps its own 4. The vertex with flag 16 is a spline frame point and is
// dropped, whereas the one with flag 8 stays. Four vertices therefore give three points.
TEST(ElementTable, Polyline2DFillsDefaultWidthsAndSkipsSplineFrames)
{
    const Json polyline = {{"type", "POLYLINE2D"}, {"flag", 1}, {"startWidth", 1}, {"endWidth", 2}, {"elevation", 3},
                           {"vertices", {{{"x", 0}, {"y", 0}, {"z", 0}, {"startWidth", 0}, {"endWidth", 0}},
                                         {{"x", 1}, {"y", 0}, {"z", 0}, {"startWidth", 4}, {"endWidth", 4}, {"bulge", 1}},
                                         {{"x", 5}, {"y", 5}, {"z", 0}, {"flag", 16}},
                                         {{"x", 2}, {"y", 0}, {"z", 0}, {"flag", 8}}}}};
    BuiltElements elements(DwgTestDrawing().Entity(polyline).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    CDwgPolyline& element = polylineOf(elements[0]);
    EXPECT_TRUE(element.GetClosedFlag());
    EXPECT_EQ(doubles(element.GetStartPtWidths()), (std::vector<double>{1, 4, 1}));
    EXPECT_EQ(doubles(element.GetEndPtWidths()), (std::vector<double>{2, 4, 2}));
    EXPECT_EQ(doubles(element.GetBulges()), (std::vector<double>{0, 1, 0}));
    const std::vector<WorldPoint> points = worldPoints(elements[0]);
    ASSERT_EQ(points.size(), 3u);
    // The vertices have z 0, so the 3 comes from the entity's elevation.
    expectNear(points[2], 2, 0, 3);
}

// A bulge is the tangent of a quarter of the sweep. The first arc sweeps 90 degrees, so its bulge
// is tan(22.5 degrees), about 0.414. A circle becomes two half turns of bulge 1 in a closed
// polyline.
TEST(ElementTable, ArcsAndCirclesAreBulgedTwoVertexPolylines)
{
    const Json arc = {{"type", "ARC"}, {"center", xyz(20, 20, 1)}, {"radius", 5}, {"startAngle", 0},
                      {"endAngle", pi / 2}};
    // The end angle is smaller than the start, so a full turn must be added: 90 - 270 + 360 = 180
    // degrees. Without it the sweep would be negative and the arc would bulge to the wrong side.
    const Json wrapping = {{"type", "ARC"}, {"center", xyz(0, 0, 0)}, {"radius", 1}, {"startAngle", 3 * pi / 2},
                           {"endAngle", pi / 2}};
    const Json circle = {{"type", "CIRCLE"}, {"center", xyz(20, 20, 0)}, {"radius", 2}};
    BuiltElements elements(DwgTestDrawing().Entity(arc).Entity(wrapping).Entity(circle).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 3u);
    std::vector<WorldPoint> points = worldPoints(elements[0]);
    expectNear(points[0], 25, 20, 1);
    expectNear(points[1], 20, 25, 1);
    EXPECT_NEAR(doubles(polylineOf(elements[0]).GetBulges())[0], std::tan(pi / 8), 1e-12);
    EXPECT_FALSE(polylineOf(elements[0]).GetClosedFlag());
    EXPECT_NEAR(doubles(polylineOf(elements[1]).GetBulges())[0], std::tan(pi / 4), 1e-12) << "270 to 90 is a half turn";

    CDwgPolyline& round = polylineOf(elements[2]);
    EXPECT_TRUE(round.GetClosedFlag());
    EXPECT_EQ(doubles(round.GetBulges()), (std::vector<double>{1, 1}));
    points = worldPoints(elements[2]);
    // The two vertices lie on opposite sides of the centre, at 20 + 2 and 20 - 2.
    expectNear(points[0], 22, 20, 0);
    expectNear(points[1], 18, 20, 0);
}

TEST(ElementTable, LinesPolylines3DAndLeadersAreWorldPoints)
{
    // If this direction were applied as an object coordinate system, the end point (3, 4, 5) would
    // turn into (-3, 4, -5). The LINE must ignore it.
    const Json extruded = {{"x", 0}, {"y", 0}, {"z", -1}};
    const Json line = {{"type", "LINE"}, {"startPoint", xyz(0, 0, 0)}, {"endPoint", xyz(3, 4, 5)},
                       {"extrusionDirection", extruded}};
    const Json polyline = {{"type", "POLYLINE3D"}, {"flag", 1},
                           {"vertices", {xyz(0, 0, 0), {{"x", 9}, {"y", 9}, {"z", 9}, {"flag", 16}}, xyz(1, 1, 1), xyz(2, 0, 2)}}};
    const Json leader = {{"type", "LEADER"}, {"vertices", {xyz(0, 0, 0), xyz(1, 2, 0)}}};
    BuiltElements elements(DwgTestDrawing().Entity(line).Entity(polyline).Entity(leader).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 3u);
    expectNear(worldPoints(elements[0])[1], 3, 4, 5, "a LINE is in world coordinates whatever its extrusion");
    EXPECT_FALSE(poly3dOf(elements[0]).GetClosedFlag());
    // Flag 1 closes the polyline; a LINE is an open list of two points.
    EXPECT_TRUE(poly3dOf(elements[1]).GetClosedFlag());
    const std::vector<WorldPoint> points = worldPoints(elements[1]);
    ASSERT_EQ(points.size(), 3u) << "the spline frame vertex is left out";
    expectNear(points[2], 2, 0, 2);
    expectNear(worldPoints(elements[2])[1], 1, 2, 0);
}

// The full ellipse gives 360 / 5 = 72 points and is closed by its flag, so the start point is not
// repeated. The open quarter needs both ends: 90 / 5 = 18 steps and therefore 19 points.
TEST(ElementTable, EllipsesAreSampledEveryFiveDegrees)
{
    const Json full = {{"type", "ELLIPSE"}, {"center", xyz(1, 1, 0)}, {"majorAxisEndPoint", xyz(4, 0, 0)},
                       {"axisRatio", 0.5}, {"startAngle", 0}, {"endAngle", 2 * pi},
                       {"extrusionDirection", xyz(0, 0, 1)}};
    const Json quarter = {{"type", "ELLIPSE"}, {"center", xyz(0, 0, 0)}, {"majorAxisEndPoint", xyz(2, 0, 0)},
                          {"axisRatio", 0.5}, {"startAngle", 0}, {"endAngle", pi / 2}};
    BuiltElements elements(DwgTestDrawing().Entity(full).Entity(quarter).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    EXPECT_TRUE(poly3dOf(elements[0]).GetClosedFlag());
    std::vector<WorldPoint> points = worldPoints(elements[0]);
    ASSERT_EQ(points.size(), 72u);
    expectNear(points[0], 5, 1, 0);
    // Point 18 lies at 18 * 5 = 90 degrees. The minor half axis is 4 * 0.5 = 2, which puts it at y
    // = 1 + 2.
    expectNear(points[18], 1, 3, 0, "90 degrees: the minor axis end");
    points = worldPoints(elements[1]);
    ASSERT_EQ(points.size(), 19u);
    expectNear(points.back(), 0, 1, 0);
}

// A spline with n knot spans gives 8n + 1 points, as neighbouring spans share their joint: 9 for
// the Bezier and 17 for the two linear spans.
TEST(ElementTable, SplinesAreSampledAtEightPointsPerSpan)
{
    // A quadratic Bezier (0,0) (1,2) (2,0): at t = 1/2 it passes (1, 1).
    const Json bezier = {{"type", "SPLINE"}, {"degree", 2}, {"knots", {0, 0, 0, 1, 1, 1}},
                         {"controlPoints", {xyz(0, 0, 0), xyz(1, 2, 0), xyz(2, 0, 0)}}};
    // Two linear spans.
    const Json linear = {{"type", "SPLINE"}, {"degree", 1}, {"knots", {0, 0, 1, 2, 2}},
                         {"controlPoints", {xyz(0, 0, 0), xyz(8, 0, 0), xyz(8, 8, 0)}}};
    // A circle quarter as a rational quadratic: weights 1, sqrt(2)/2, 1.
    const Json rational = {{"type", "SPLINE"}, {"degree", 2}, {"knots", {0, 0, 0, 1, 1, 1}},
                           {"controlPoints", {xyz(1, 0, 0), xyz(1, 1, 0), xyz(0, 1, 0)}},
                           {"weights", {1, std::sqrt(0.5), 1}}};
    // With no control points there is no curve to evaluate, so the three fit points themselves
    // become the vertices.
    const Json fitted = {{"type", "SPLINE"}, {"degree", 3}, {"fitPoints", {xyz(0, 0, 0), xyz(1, 1, 0), xyz(2, 0, 0)}}};
    BuiltElements elements(
        DwgTestDrawing().Entity(bezier).Entity(linear).Entity(rational).Entity(fitted).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 4u);
    std::vector<WorldPoint> points = worldPoints(elements[0]);
    ASSERT_EQ(points.size(), 9u);
    expectNear(points[4], 1, 1, 0);
    expectNear(points.back(), 2, 0, 0);
    points = worldPoints(elements[1]);
    ASSERT_EQ(points.size(), 17u);
    // Index 8 is the joint at knot 1, and index 12 is halfway through the second span, at (8, 4).
    expectNear(points[8], 8, 0, 0);
    expectNear(points[12], 8, 4, 0);
    // This holds only if the weights are used. With equal weights the middle point would be (0.75,
    // 0.75), about 1.06 from the origin.
    for (const WorldPoint& p : worldPoints(elements[2])) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-12);
    EXPECT_EQ(worldPoints(elements[3]).size(), 3u) << "fit points without control points";
}

// The three entities become block elements with a single face. The attribute tells them apart by
// the name of the source entity.
TEST(ElementTable, SolidsAndFacesAreMeshesOfThreeOrFourCorners)
{
    const Json solid = {{"type", "SOLID"}, {"corner1", xy(0, 0)}, {"corner2", xy(1, 0)}, {"corner3", xy(0, 1)},
                        {"corner4", xy(1, 1)}, {"elevation", 2}};
    // Corner 4 repeats corner 3, which is how a SOLID stores a triangle, so the face must have
    // three corners and not a degenerate fourth.
    const Json triangle = {{"type", "SOLID"}, {"corner1", xy(0, 0)}, {"corner2", xy(1, 0)}, {"corner3", xy(0, 1)},
                           {"corner4", xy(0, 1)}};
    // The flag is a bit mask over the edges: 2 stands for the second and 8 for the fourth. In the
    // face each corner carries the flag of its edge, with 1 for invisible, hence 0, 1, 0, 1.
    const Json face = {{"type", "3DFACE"}, {"corner1", xyz(0, 0, 0)}, {"corner2", xyz(1, 0, 0)},
                       {"corner3", xyz(1, 1, 1)}, {"corner4", xyz(0, 1, 1)}, {"flag", 2 + 8}};
    BuiltElements elements(DwgTestDrawing().Entity(solid).Entity(triangle).Entity(face).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 3u);
    const char* blocks[] = {"SOLID", "SOLID", "3DFACE"};
    const std::int32_t corners[] = {4, 3, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(elements[i].GetType(), DwgBlockElementType);
        EXPECT_EQ(attribute(elements[i], L"PSEUDO_COM_HatchBlock"), std::wstring(blocks[i], blocks[i] + std::strlen(blocks[i])));
        SDwgFaceArray faces = static_cast<CDwgBlockElement&>(elements[i]).GetBlockModel()->GetFacesIndex();
        ASSERT_EQ(faces.count, 1);
        EXPECT_EQ(faces.data[0].count, corners[i]);
        if (i == 2) {
            const std::uint8_t flags[] = {faces.data[0].data[0].flag, faces.data[0].data[1].flag,
                                          faces.data[0].data[2].flag, faces.data[0].data[3].flag};
            EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{0, 1, 0, 1})) << "edges 2 and 4 invisible";
        }
        // The face array belongs to the caller and is released only after the last read of its
        // corners.
        CDWGDeleter::Delete(faces);
    }
    const std::vector<WorldPoint> quad = worldPoints(elements[0]);
    ASSERT_EQ(quad.size(), 4u);
    expectNear(quad[2], 1, 1, 2, "a solid runs 1, 2, 4, 3");
}

// Triangle area sum of a block element.
double meshArea(CDwgElement& element)
{
    // Face indices count from 0 and refer to the vertices in the order in which worldPoints lists
    // them, so they can be used directly.
    CPseudoPolyfaceMesh* mesh = static_cast<CDwgBlockElement&>(element).GetBlockModel();
    SDwgFaceArray faces = mesh->GetFacesIndex();
    const std::vector<WorldPoint> points = worldPoints(element);
    double area = 0;
    for (std::int32_t f = 0; f < faces.count; ++f) {
        EXPECT_EQ(faces.data[f].count, 3);
        const WorldPoint& a = points[faces.data[f].data[0].index];
        const WorldPoint& b = points[faces.data[f].data[1].index];
        const WorldPoint& c = points[faces.data[f].data[2].index];
        // Half the cross product in the xy plane; z is ignored. The absolute value makes the
        // winding irrelevant, and overlapping triangles count twice, so a wrong triangulation
        // shows up as a wrong sum.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    CDWGDeleter::Delete(faces);
    return area;
}

// Builds a boundary path of straight edges from its corners. The modulo joins the last corner to
// the first, so callers list a corner only once: (0,0), (4,0), (4,4) gives three edges, the last
// from (4,4) back to (0,0).
Json edgeLoop(std::vector<std::pair<double, double>> corners)
{
    Json edges = Json::array();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [x0, y0] = corners[i];
        const auto& [x1, y1] = corners[(i + 1) % corners.size()];
        edges.push_back({{"type", 1}, {"start", xy(x0, y0)}, {"end", xy(x1, y1)}});
    }
    return {{"boundaryPathTypeFlag", 1}, {"edges", edges}};
}

// The outer path is made of edges and the island is a polyline path, so both boundary forms have
// to work together in one hatch.
TEST(ElementTable, SolidHatchIsTriangulatedWithItsIslandsLeftOpen)
{
    const Json outer = edgeLoop({{0, 0}, {10, 0}, {10, 8}, {0, 8}});
    const Json island = {{"boundaryPathTypeFlag", 2 + 16},
                         {"vertices", {{{"x", 2}, {"y", 2}, {"bulge", 0}}, {{"x", 4}, {"y", 2}, {"bulge", 0}},
                                       {{"x", 4}, {"y", 4}, {"bulge", 0}}, {{"x", 2}, {"y", 4}, {"bulge", 0}}}}};
    const Json hatch = {{"type", "HATCH"}, {"solidFill", 1}, {"elevation", 1.5}, {"boundaryPaths", {outer, island}}};
    BuiltElements elements(DwgTestDrawing().Entity(hatch).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(elements[0].GetType(), DwgBlockElementType);
    EXPECT_EQ(attribute(elements[0], L"PSEUDO_COM_HatchBlock"), L"HATCH");
    // The outer rectangle has area 10 * 8 = 80 and the island 2 * 2 = 4. A filled island would
    // give at least 80.
    EXPECT_NEAR(meshArea(elements[0]), 80 - 4, 1e-9);
    for (const WorldPoint& p : worldPoints(elements[0])) EXPECT_EQ(p.z, 1.5);
}

// Curved boundaries are cut into chords before the triangulation, so the expected areas are those
// of polygons and not of true circles.
TEST(ElementTable, HatchBoundariesFollowArcsAndBulges)
{
    // A half disc: its diameter and a counter-clockwise semicircle.
    const Json halfDisc = {{"boundaryPathTypeFlag", 1},
                           {"edges", {{{"type", 1}, {"start", xy(-1, 0)}, {"end", xy(1, 0)}},
                                      {{"type", 2}, {"center", xy(0, 0)}, {"radius", 1}, {"startAngle", 0},
                                       {"endAngle", pi}, {"isCCW", true}}}}};
    // A disc of two bulge-1 vertices.
    const Json disc = {{"boundaryPathTypeFlag", 2},
                       {"vertices", {{{"x", 10}, {"y", 0}, {"bulge", 1}}, {{"x", 12}, {"y", 0}, {"bulge", 1}}}}};
    const Json first = {{"type", "HATCH"}, {"solidFill", 1}, {"boundaryPaths", {halfDisc}}};
    const Json second = {{"type", "HATCH"}, {"solidFill", 1}, {"boundaryPaths", {disc}}};
    const std::string records = DwgTestDrawing().Entity(first).Entity(second).Records();
    // The records are written to a file first because keepAsFuzzSeed works from a path. The same
    // string is then built below, so the seed and the tested input are identical.
    TempDir dir;
    dir.write("hatches.jsonl", records);
    keepAsFuzzSeed(dir.file("hatches.jsonl"), "dwg_records_fuzz", "hatches.jsonl");
    BuiltElements elements(records);
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 2u);
    // 36 chords of 5 degrees: the inscribed polygon's area.
    EXPECT_NEAR(meshArea(elements[0]), 36 * std::sin(5 * pi / 180) / 2, 1e-9);
    // Two vertices of bulge 1 make two half turns of radius 1 around (11, 0), which is 360 / 5 =
    // 72 chords. Each adds a triangle of area sin(5 degrees) / 2.
    EXPECT_NEAR(meshArea(elements[1]), 72 * std::sin(5 * pi / 180) / 2, 1e-9);
}

// Without solid fill no mesh is made. Each boundary path becomes an outline of its own, and the
// pattern lines do not appear as elements.
TEST(ElementTable, PatternHatchGivesItsOutlines)
{
    const Json hatch = {{"type", "HATCH"}, {"solidFill", 0}, {"patternName", "ANSI31"},
                        {"boundaryPaths", {edgeLoop({{0, 0}, {4, 0}, {4, 4}}), edgeLoop({{10, 0}, {12, 0}, {12, 2}, {10, 2}})}}};
    BuiltElements elements(DwgTestDrawing().Entity(hatch).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_TRUE(poly3dOf(elements[0]).GetClosedFlag());
    // The last edge ends where the first began, but that point is not stored twice: three edges
    // give three points.
    EXPECT_EQ(worldPoints(elements[0]).size(), 3u);
    EXPECT_EQ(worldPoints(elements[1]).size(), 4u);
}

// These types are skipped without an error, so a drawing that holds nothing else still builds and
// gives an empty result.
TEST(ElementTable, OtherEntitiesGiveNoElements)
{
    DwgTestDrawing drawing;
    for (const char* type : {"3DSOLID", "REGION", "POINT", "RAY", "XLINE", "IMAGE", "WIPEOUT", "MULTILEADER",
                             "ACAD_PROXY_ENTITY", "ATTDEF", "OLE2FRAME", "SHAPE"})
        drawing.Entity({{"type", type}, {"startPoint", xyz(0, 0, 0)}});
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    EXPECT_EQ(elements.size(), 0u);
    // An empty result has a null data pointer, not an allocated array of length 0.
    EXPECT_EQ(elements.array.data, nullptr);
}

}  // namespace
