/*
 * Checks triangulation, reorientation, shell clean-up and extrusion mostly by measuring the
 * resulting geometry, so a different but equally good triangulation still passes. Small generators
 * build rings in the XY plane, the algorithms turn them into index triples, and the helpers sum
 * areas, test centroids or add up a signed volume. Face lists hold a corner count followed by that
 * many point indices. Short inputs are compared index by index instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMPolyline3D.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVisualPolyFaceMesh.h"

using namespace ZKIM::GeometryPrimitiveResource;
using namespace ZKIM::GeometryModelResource;
using ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm;

namespace {

using Points = std::vector<CZKIMPosition>;

// Shoelace sum: positive for a counter-clockwise ring, negative for a clockwise one. It ignores z,
// so it suits rings in the XY plane.
double signedArea(const Points& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[(i + 1) % ring.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return sum / 2.0;
}

// Even-odd rule: each edge crossed by a ray from p towards +x flips the answer. Testing both ends
// with > counts a shared corner consistently and skips horizontal edges, which also keeps the
// divisor from being zero.
bool inside(const CZKIMPosition& p, const Points& ring)
{
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[j];
        if ((a.GetY() > p.GetY()) != (b.GetY() > p.GetY()) &&
            p.GetX() < (b.GetX() - a.GetX()) * (p.GetY() - a.GetY()) / (b.GetY() - a.GetY()) + a.GetX())
            in = !in;
    }
    return in;
}

std::vector<int> wholeFace(std::size_t count)
{
    std::vector<int> face{static_cast<int>(count)};
    for (std::size_t i = 0; i < count; ++i)
        face.push_back(static_cast<int>(i));
    return face;
}

// A comb of `teeth` teeth, counter-clockwise: deeply concave with many reflex corners.
Points comb(int teeth)
{
    // Two base corners and four points per tooth give 4 * teeth + 2 points, so 2500 teeth make
    // 10002. Going from right to left along the top keeps the ring counter-clockwise.
    Points ring{CZKIMPosition(0, 0, 0), CZKIMPosition(2.0 * teeth, 0, 0)};
    for (int t = teeth - 1; t >= 0; --t) {
        ring.emplace_back(2.0 * t + 2, 10, 0);
        ring.emplace_back(2.0 * t + 1, 10, 0);
        ring.emplace_back(2.0 * t + 1, 1, 0);
        ring.emplace_back(2.0 * t, 1, 0);
    }
    ring.back().SetY(10);
    return ring;
}

// A star with `spikes` spikes, counter-clockwise.
Points star(int spikes)
{
    Points ring;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double angle = M_PI * i / spikes;
        const double radius = (i % 2 == 0) ? 10.0 : 4.0;
        ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
    }
    return ring;
}

// The triangles cover the counter-clockwise ring exactly: all run the same
// way, none lies outside, and their areas add up to the ring's. Every
// insideStride-th triangle is tested for lying inside.
void expectExactCover(const Points& ring, const std::vector<int>& indices, std::size_t insideStride = 1)
{
    ASSERT_EQ(indices.size() % 3, 0u);
    double total = 0.0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Points triangle{ring[indices[t]], ring[indices[t + 1]], ring[indices[t + 2]]};
        const double area = signedArea(triangle);
        // Rejects reversed and zero-area triangles. Without this, a negative area could cancel an
        // overlap and the total would still match.
        ASSERT_GT(area, 0.0) << "triangle " << t / 3;
        total += area;
        // The inside test walks the whole ring, so testing each triangle costs triangles times
        // corners. A stride of 97 cuts 10000 triangles to 104, while the area checks above still
        // see them all.
        if ((t / 3) % insideStride != 0)
            continue;
        const CZKIMPosition centroid((triangle[0].GetX() + triangle[1].GetX() + triangle[2].GetX()) / 3,
                                     (triangle[0].GetY() + triangle[1].GetY() + triangle[2].GetY()) / 3, 0);
        ASSERT_TRUE(inside(centroid, ring)) << "triangle " << t / 3;
    }
    EXPECT_NEAR(total, signedArea(ring), 1e-9 * std::fabs(signedArea(ring)));
}

double enclosedVolume(const Points& positions, const std::vector<int>& indices)
{
    double volume = 0.0;
    // Adds the signed volumes of the tetrahedra between the origin and each triangle; % is the dot
    // product and * the cross product. For a closed surface the sum does not depend on where the
    // origin lies, and it is positive when the triangles face outward.
    for (std::size_t t = 0; t < indices.size(); t += 3)
        volume += positions[indices[t]].AsVector() %
                  (positions[indices[t + 1]].AsVector() * positions[indices[t + 2]].AsVector());
    return volume / 6.0;
}

}  // namespace

TEST(TriangulationTest, ConcavePolygonsAreCoveredExactly)
{
    // The second ring has a point in the middle of a straight edge, at (1, 0). An ear cut there
    // would have no area, which expectExactCover rejects.
    const Points cases[] = {
        {CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 1, 0), CZKIMPosition(1, 1, 0),
         CZKIMPosition(1, 2, 0), CZKIMPosition(0, 2, 0)},
        {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0),
         CZKIMPosition(0, 2, 0)},
        comb(5),
        star(7),
        comb(150),
    };
    for (const Points& ring : cases) {
        std::vector<int> indices;
        ASSERT_TRUE(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(ring, wholeFace(ring.size()), indices));
        expectExactCover(ring, indices);
    }
}

TEST(TriangulationTest, LargeConcavePolygon)
{
    const Points ring = comb(2500);
    ASSERT_EQ(ring.size(), 10002u);
    std::vector<int> indices;
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(ring, wholeFace(ring.size()), indices));
    EXPECT_EQ(indices.size(), 3 * (ring.size() - 2));
    expectExactCover(ring, indices, 97);
}

TEST(TriangulationTest, TrianglesRunTheWayTheFaceRuns)
{
    Points ring = star(5);
    // Tilt the star out of the XY plane; its triangles must keep the face's normal.
    for (CZKIMPosition& p : ring)
        p *= rotate_transf(1.1, CZKIMVector(1, 1, 0)) * translate_transf(CZKIMVector(3, 4, 5));
    std::vector<int> forward = wholeFace(ring.size());
    std::vector<int> backward{forward[0]};
    // Read in reverse, the count comes last, so stopping one short of rend() leaves it out;
    // backward already starts with it.
    backward.insert(backward.end(), forward.rbegin(), forward.rend() - 1);
    const CZKIMVector normal = CZKIMVector::ZAxis * rotate_transf(1.1, CZKIMVector(1, 1, 0));
    for (const auto& [face, sign] : {std::pair{forward, 1.0}, std::pair{backward, -1.0}}) {
        std::vector<int> indices;
        ASSERT_TRUE(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(ring, face, indices));
        ASSERT_EQ(indices.size(), 3 * (ring.size() - 2));
        for (std::size_t t = 0; t < indices.size(); t += 3) {
            const CZKIMVector n = (ring[indices[t + 1]] - ring[indices[t]]) * (ring[indices[t + 2]] - ring[indices[t]]);
            EXPECT_GT(sign * (n % normal), 0.0);
        }
    }
}

TEST(TriangulationTest, SeveralFacesAndARepeatedClosingPoint)
{
    const Points points{CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0),
                        CZKIMPosition(0, 1, 0), CZKIMPosition(5, 5, 0)};
    // The first face repeats point 0 at its end, and that copy must not count as a corner: the
    // square gives two triangles, six indices. The second face gives one triangle. Results go
    // after the 7s already in the list.
    const std::vector<int> faces{5, 0, 1, 2, 3, 0, 3, 1, 2, 4};
    std::vector<int> indices{7, 7, 7};
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(points, faces, indices));
    ASSERT_EQ(indices.size(), 3u + 6u + 3u);
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 3), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(std::vector<int>(indices.end() - 3, indices.end()), (std::vector<int>{1, 2, 4}));
}

TEST(TriangulationTest, DegenerateAndMalformedFaces)
{
    const Points points{CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1), CZKIMPosition(2, 2, 2),
                        CZKIMPosition(3, 3, 3)};
    struct Case
    {
        std::vector<int> faces;
        bool accepted;
    };
    // Faces without area are accepted and add nothing, whereas a list that cannot be read is
    // refused. Either way indices must still hold just 42, so only the return value tells the two
    // outcomes apart.
    const Case cases[] = {
        {{4, 0, 1, 2, 3}, true},  // collinear: no area, no triangles
        {{2, 0, 1}, true},        // too few points
        {{3, 0, 0, 0}, true},     // one point three times
        {{}, true},
        {{4, 0, 1, 2}, false},    // count runs past the list
        {{3, 0, 1, 9}, false},    // index out of range
        {{3, 0, -1, 2}, false},
        {{-1}, false},
    };
    for (const Case& c : cases) {
        std::vector<int> indices{42};
        EXPECT_EQ(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(points, c.faces, indices), c.accepted);
        EXPECT_EQ(indices, std::vector<int>{42});
    }
}

TEST(ReOrientTest, MakesACubeConsistentAndOutward)
{
    Points corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Two split vertices: same positions, other indices.
    corners.push_back(corners[0]);
    // Point 8 repeats corner 0 and point 9 repeats corner 7, so some neighbouring triangles share
    // positions but not indices. Matching edges by index alone would take those edges for open
    // ones.
    corners.push_back(corners[7]);
    std::vector<int> indices{0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 8, 1, 5, 0, 5, 4,
                             2, 6, 9, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    // Flip a few triangles, including the first.
    for (int t : {0, 4, 7, 10})
        std::swap(indices[3 * t + 1], indices[3 * t + 2]);
    // Triangle 0 is one of the flipped ones, so simply following the first triangle would turn the
    // cube inside out. A closed surface has to be settled by its outward side.
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(corners, indices));
    EXPECT_NEAR(enclosedVolume(corners, indices), 1.0, 1e-12);
    // The volume cannot reveal a wrong triangle on the three faces through the origin, as those
    // add zero whichever way they run. Each normal is therefore also compared with the direction
    // from the cube's centre to the triangle.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const CZKIMVector n = (corners[indices[t + 1]] - corners[indices[t]]) *
                              (corners[indices[t + 2]] - corners[indices[t]]);
        const CZKIMPosition centre((corners[indices[t]].GetX() + corners[indices[t + 1]].GetX() +
                                    corners[indices[t + 2]].GetX()) / 3,
                                   (corners[indices[t]].GetY() + corners[indices[t + 1]].GetY() +
                                    corners[indices[t + 2]].GetY()) / 3,
                                   (corners[indices[t]].GetZ() + corners[indices[t + 1]].GetZ() +
                                    corners[indices[t + 2]].GetZ()) / 3);
        EXPECT_GT(n % (centre - CZKIMPosition(0.5, 0.5, 0.5)), 0.0) << "triangle " << t / 3;
    }
}

TEST(ReOrientTest, OpenSurfaceFollowsItsFirstTriangleAndBadInputIsRefused)
{
    const Points square{CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0),
                        CZKIMPosition(0, 1, 0)};
    // Neighbours agree when they walk their shared edge in opposite directions. Both triangles
    // walk it from 2 to 0 here, so the second becomes 0, 2, 3 and the first stays.
    std::vector<int> indices{0, 1, 2, 0, 3, 2};
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(square, indices));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));

    std::vector<int> bad{0, 1};
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(square, bad));
    std::vector<int> outOfRange{0, 1, 4};
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(square, outOfRange));
    EXPECT_EQ(outOfRange, (std::vector<int>{0, 1, 4}));
}

TEST(ShellTest, FacesAreAppendedAndShellsJoined)
{
    CZKIMShell shell;
    shell.AddFacePts({CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0)});
    CZKIMShell other;
    other.SetPts({CZKIMPosition(5, 5, 5), CZKIMPosition(6, 5, 5), CZKIMPosition(6, 6, 5)});
    other.AddFaceIndex(3);
    other.AddFaceIndex({2, 1, 0});
    shell.AddShell(other);
    // Joining adds the 3 points already present to the other shell's indices but not to its
    // counts: 3, 2, 1, 0 becomes 3, 5, 4, 3.
    EXPECT_EQ(shell.GetFacesIndex(), (std::vector<int>{3, 0, 1, 2, 3, 5, 4, 3}));
    shell.TransformBy(translate_transf(CZKIMVector(0, 0, 1)));
    EXPECT_EQ(shell.GetPoints()[3], CZKIMPosition(5, 5, 6));
}

TEST(ShellTest, OptimisingWeldsNearbyPointsAndDropsDegenerateFaces)
{
    CZKIMShell shell({CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0),
                      CZKIMPosition(1 + 1e-9, 1, 0), CZKIMPosition(0, 1, 0)},
                     {5, 0, 1, 2, 3, 4, 3, 2, 3, 2});
    // Points 2 and 3 are about 1e-9 apart and merge, so the first face becomes 0, 1, 2, 4 and is
    // renumbered to 0, 1, 2, 3. The second keeps a single distinct point and is dropped.
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::OptGeoShell(shell, 1e-6));
    EXPECT_EQ(shell.GetPoints().size(), 4u);
    EXPECT_EQ(shell.GetFacesIndex(), (std::vector<int>{4, 0, 1, 2, 3}));

    CZKIMShell sliver({CZKIMPosition(0, 0, 0), CZKIMPosition(1e-9, 0, 0), CZKIMPosition(0, 1e-9, 0)}, {3, 0, 1, 2});
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::OptGeoShell(sliver, 1e-6));
}

TEST(MeshTest, ExtrudedRingIsAClosedOutwardPrism)
{
    // Clockwise L-shaped footprint: the extrusion must still face outward.
    Points ring{CZKIMPosition(0, 0, 0), CZKIMPosition(0, 2, 0), CZKIMPosition(1, 2, 0), CZKIMPosition(1, 1, 0),
                CZKIMPosition(2, 1, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(0, 0, 0)};
    SGeoMeshShellData data;
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::ExMeshShell(translate_transf(CZKIMVector(0, 0, 3)), ring, data));
    ASSERT_EQ(data.meshes.size(), 1u);
    ASSERT_EQ(data.shells.size(), 1u);

    CZKIMShell sides;
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::MeshToShell(data.meshes[0], sides));
    EXPECT_EQ(sides.GetPoints().size(), 12u);
    // The mesh holds the side walls and the shell the end caps, so the volume has meaning once
    // both are joined. The L covers 3 square units, and a height of 3 gives 9.
    sides.AddShell(data.shells[0]);
    std::vector<int> indices;
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(sides, indices));
    EXPECT_NEAR(enclosedVolume(sides.GetPoints(), indices), 3.0 * 3.0, 1e-12);

    EXPECT_FALSE(CZKIMMeshShellAlgorithm::ExMeshShell(translate_transf(CZKIMVector(0, 0, 3)),
                                                      {CZKIMPosition(), CZKIMPosition(1, 0, 0)}, data));
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::ExMeshShell(CZKIMTransf(), ring, data));
    EXPECT_EQ(data.meshes.size(), 1u);
}

// Faces are built between neighbouring columns, so one column is too few, and columns of 2 and 1
// points cannot be paired.
TEST(MeshTest, MeshToShellNeedsMatchingColumns)
{
    CZKIMMesh mesh;
    mesh.AddColPts({CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)});
    CZKIMShell shell;
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::MeshToShell(mesh, shell));
    mesh.AddColPts({CZKIMPosition(0, 0, 1)});
    EXPECT_FALSE(CZKIMMeshShellAlgorithm::MeshToShell(mesh, shell));
}

TEST(MeshTest, SectionSweptAlongABentPathKeepsItsWidth)
{
    const CZKIMPolyline section({CZKIMPosition(-0.5, 0, 0), CZKIMPosition(0.5, 0, 0)});
    const CZKIMPolyline3D path({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0)});
    SGeoMeshShellData data;
    ASSERT_TRUE(CZKIMMeshShellAlgorithm::ExSectAlongCurve(section, path, data));
    ASSERT_EQ(data.meshes.size(), 1u);
    EXPECT_TRUE(data.shells.empty());
    const auto& rings = data.meshes[0].GetColumns();
    ASSERT_EQ(rings.size(), 3u);
    // A flat ribbon in the path's plane, one unit wide on the straight spans.
    for (const auto& ring : rings)
        for (const CZKIMPosition& p : ring)
            EXPECT_NEAR(p.GetZ(), 0.0, 1e-12);
    EXPECT_NEAR(rings[0][0].DistToPt(rings[0][1]), 1.0, 1e-12);
    EXPECT_NEAR(rings[2][0].DistToPt(rings[2][1]), 1.0, 1e-12);
    // The ring at the bend lies in the plane that halves the right angle. It is stretched by 1 /
    // cos(45 degrees), to sqrt(2), so that both straight spans keep a width of 1.
    EXPECT_NEAR(rings[1][0].DistToPt(rings[1][1]), std::sqrt(2.0), 1e-12);

    EXPECT_FALSE(CZKIMMeshShellAlgorithm::ExSectAlongCurve(section, CZKIMPolyline3D({CZKIMPosition()}), data));
}

// Groups are numbered in the order they are added, and material and colour are kept apart: the
// first group has just a material, the second just a colour. A getter returns false for the
// missing one, and for index 2, which is past the last group.
TEST(VisualPolyFaceMeshTest, MaterialAndColourPerGroup)
{
    CZKIMVisualPolyFaceMesh mesh;
    mesh.AddFaces(CZKIMVisualShell(), L"brick");
    mesh.AddFaces(CZKIMVisualShell(), L"", SZKIMColour{10, 20, 30, 0});
    std::wstring material;
    SZKIMColour colour;
    EXPECT_TRUE(mesh.GetShellMaterial(0, material));
    EXPECT_EQ(material, L"brick");
    EXPECT_FALSE(mesh.GetShellColour(0, colour));
    EXPECT_FALSE(mesh.GetShellMaterial(1, material));
    EXPECT_TRUE(mesh.GetShellColour(1, colour));
    EXPECT_EQ(colour.g, 20);
    EXPECT_FALSE(mesh.GetShellColour(2, colour));
}
