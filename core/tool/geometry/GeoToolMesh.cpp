/*
 * Builds triangle meshes from polylines, roads, spheres, boxes, pipes, sweeps and flat terrain.
 * The sweep takes the longest route: BreakCurveToPtAry turns section and path into points, the
 * section is carried along the path ring by ring, and walls and end caps are then indexed over
 * those rings. Larger faces are written as count-prefixed index lists and split by
 * CvtShellToTrangleAry. Box and terrain offset their indices by the vertices already in the set,
 * while road, sphere and sweep number from 0 and so need a set without positions on entry.
 * GenerateGeoTrangleNormal has to run last, as it reads finished positions and indices.
 */
#include <algorithm>
#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMMesh.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMPolyline3D.h"

using ZKIM::ALGORITHM::CZKIMComAlgorithm;
using ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMCurve;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPlane;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Spans and path points closer than this count as one point.
constexpr double kSamePointDistance = 0.001;
// Bulges below this are straight spans.
constexpr double kStraightBulge = 0.001;
// Arcs of larger radius get proportionally more points.
constexpr double kArcRadiusScaleStart = 3000.0;
// An arc whose points would lie closer together than this yields no points at all.
constexpr double kMinArcStep = 0.01;
// Bounds the points of one arc, so that a huge radius from a file cannot exhaust memory.
constexpr double kMaxArcSegments = 65536.0;
constexpr double kTerrainDepth = 50.0;

const CZKIMVector kUp(0.0, 0.0, 1.0);

// 0 when all values are equal, so a degenerate extent maps to 0 instead of NaN.
double unitParameter(double value, double low, double high)
{
    // A value of 15 between 10 and 30 gives 5 / 20 = 0.25.
    const double extent = high - low;
    return extent > 0.0 ? (value - low) / extent : 0.0;
}

// The step 1 / (count - 1) of a sphere grid; 0 for a single row or column.
float gridStep(int count)
{
    // Five columns give 0.25, so column 4 lands exactly on 1; the guard avoids dividing by zero
    // for a count of 1.
    return count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
}

void appendTriangle(SZKLGZkgGeoTrangle& set, int a, int b, int c)
{
    set.indices.push_back(a);
    set.indices.push_back(b);
    set.indices.push_back(c);
}

// Face list of one face running from `first` down to `last` (inclusive) or up.
void appendFace(std::vector<int>& faces, int first, int last)
{
    // Going from 3 down to 0 adds 4, 3, 2, 1, 0: the point count, then the indices. Reversing the
    // direction flips the side the face looks to.
    const int step = first <= last ? 1 : -1;
    faces.push_back(std::abs(last - first) + 1);
    for (int i = first;; i += step) {
        faces.push_back(i);
        if (i == last)
            break;
    }
}

// The direction of the first span longer than the same-point distance; zero when there is none.
CZKIMVector firstSpanDirection(const std::vector<CZKIMPosition>& path)
{
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i].DistToPt(path[i - 1]) >= kSamePointDistance)
            return (path[i] - path[i - 1]).normalise();
    // The sweep takes this zero vector as "no direction" and gives up before it builds a plane
    // from it.
    return CZKIMVector();
}

// Ring `i` of a sweep from ring `i - 1`: each vertex projected along the span
// onto the mitre plane at path[i].
void appendMitredRing(const std::vector<CZKIMPosition>& path, std::size_t i, bool closed, std::size_t ringSize,
                      std::vector<CZKIMPosition>& vertices)
{
    const std::size_t previous = (i - 1) * ringSize;
    const std::size_t m = path.size();
    // A repeated path point still gets a full ring, a copy of the last one, because the wall
    // indices assume ringSize vertices for each path point.
    if (path[i].DistToPt(path[i - 1]) < kSamePointDistance) {
        for (std::size_t k = 0; k < ringSize; ++k)
            vertices.push_back(vertices[previous + k]);
        return;
    }
    const CZKIMVector along = (path[i] - path[i - 1]).normalise();
    // The sum of the two unit directions is the normal of the plane that halves the bend. The last
    // point of a closed path has no next span, so it is paired with the first one.
    CZKIMVector mitre = along;
    if (i + 1 < m)
        mitre = (along + (path[i + 1] - path[i]).normalise()).normalise();
    else if (closed)
        mitre = (along + (path[1] - path[0]).normalise()).normalise();
    // A path turning straight back has no mitre plane; cut square to the span instead.
    if (mitre.len() == 0.0)
        mitre = along;
    const CZKIMPlane plane(path[i], mitre);
    const CZKIMVector offset = path[i] - path[i - 1];
    for (std::size_t k = 0; k < ringSize; ++k) {
        // Sliding along the span keeps the section's width on straight parts. With a path (0,0,0),
        // (10,0,0), (10,10,0), the vertex (0,1,0) reaches the 45 degree plane at (9,1,0) and
        // (0,-1,0) reaches it at (11,-1,0).
        const CZKIMPosition from = vertices[previous + k];
        // Starts as the plain shift by the span, which stands if the projection writes no result.
        CZKIMPosition onPlane = from + offset;
        plane.GetProjPoint(from, along, onPlane);
        vertices.push_back(onPlane);
    }
}

}  // namespace

CZKIMPolyline CZKTLGeoTool::ProjectPolylineToZPlan(const CZKIMPolyline& polyline, double /*unused*/)
{
    CZKIMPolyline projected = polyline;
    for (int i = 0; i < projected.CountOfPoint(); ++i)
        projected.GetPointPtrAt(i)->SetZ(0.0);
    return projected;
}

// Uses the cross product of the first two spans, so later points and bulges have no influence.
// (0,0), (1,0), (1,1) gives +z; fewer than three points, or three in a line, give a zero vector.
CZKIMVector CZKTLGeoTool::GetPolylineNormal(const CZKIMPolyline& polyline)
{
    if (polyline.CountOfPoint() <= 2)
        return CZKIMVector();
    const auto& p = polyline.GetPoints();
    return ((p[1] - p[0]) * (p[2] - p[1])).normalise();
}

// Triangulates the outline through its vertices, without breaking up bulges. Positions are
// replaced, whereas uvs are appended, one per vertex.
bool CZKTLGeoTool::SplitePolylineToTrangle(const CZKIMPolyline& polyline, SZKLGZkgGeoTrangle& set)
{
    const int n = polyline.CountOfPoint();
    if (n < 3)
        return false;
    set.positions = polyline.GetPoints();
    std::vector<int> faces;
    // Winds the face so that its normal points up: an outline whose first corner turns clockwise
    // seen from above is listed backwards. A zero normal also takes the reversed order.
    if (GetPolylineNormal(polyline) % kUp > 0.0)
        appendFace(faces, 0, n - 1);
    else
        appendFace(faces, n - 1, 0);

    // Texture coordinates are the position within the bounding box, so the texture is stretched
    // once over the whole outline.
    const auto box = polyline.GetBoundingBox();
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    for (const CZKIMPosition& p : set.positions)
        set.uvs.push_back(SZKIMTexCoord{unitParameter(p.GetX(), low.GetX(), high.GetX()),
                                        unitParameter(p.GetY(), low.GetY(), high.GetY())});
    CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(set.positions, faces, set.indices);
    return true;
}

// Lays a flat ribbon along the points with two vertices per point, half the width to either side.
// Fewer than two points return false and leave the set as it was.
bool CZKTLGeoTool::GenerateRoadMesh(const CZKIMPolyline& polyline, float width, SZKLGZkgGeoTrangle& set)
{
    const int n = polyline.CountOfPoint();
    if (n < 2)
        return false;
    const auto& p = polyline.GetPoints();
    CZKIMVector previous;
    CZKIMVector dir;
    for (int i = 0; i < n; ++i) {
        if (i < n - 1) {
            // Up crossed with the span gives the horizontal direction to its left; heading along
            // +x gives +y. Slope drops out, so the ribbon does not tilt sideways.
            const CZKIMVector next = (kUp * (p[i + 1] - p[i])).normalise();
            // A repeated or vertical span has no side direction: keep the last one.
            if (next.len() > 0.0)
                dir = next;
        }
        // Averages the side directions of the spans before and after the point, so both share the
        // same two vertices at a bend. At the first point previous is still zero and the first
        // span alone decides.
        CZKIMVector side = (dir + previous).normalise();
        if (side.len() == 0.0)
            side = dir;  // a path turning straight back
        const float u = static_cast<float>(i) / static_cast<float>(n);
        for (int j = 0; j < 2; ++j) {
            // j = 0 is the right edge at minus half the width, j = 1 the left edge at plus half.
            set.positions.push_back(p[i] + side * ((j - 0.5) * width));
            set.uvs.push_back(SZKIMTexCoord{u, static_cast<double>(j)});
        }
        previous = dir;
    }
    for (int k = 0; k + 1 < n; ++k) {
        // g is the left vertex at the far end of the span. The first span has g = 3 and gives
        // (3,1,0) and (3,0,2), both counter-clockwise from above.
        const int g = 2 * k + 3;
        appendTriangle(set, g, g - 2, g - 3);
        appendTriangle(set, g, g - 3, g - 1);
    }
    return true;
}

// Builds a latitude and longitude grid, rows running from the top pole to the bottom one. The last
// column repeats the positions of the first but has u = 1 instead of 0, so the texture does not
// run backwards across the seam.
bool CZKTLGeoTool::GenerateSphereMesh(const CZKIMPosition& centre, float radius, int columns, int rows,
                                      SZKLGZkgGeoTrangle& set)
{
    const float rowStep = gridStep(rows);
    const float columnStep = gridStep(columns);
    for (int i = 0; i < rows; ++i) {
        const float t = rowStep * static_cast<float>(i);
        // Three rows give t = 0, 0.5 and 1, hence latitudes of 90, 0 and -90 degrees.
        const float latitude = (0.5f - t) * 3.1415927f;
        for (int j = 0; j < columns; ++j) {
            const float longitude = static_cast<float>(j) * 6.2831855f * columnStep;
            const CZKIMVector normal(std::cos(longitude) * std::cos(latitude),
                                     std::sin(longitude) * std::cos(latitude), std::sin(latitude));
            set.normals.push_back(normal);
            set.positions.push_back(centre + normal * static_cast<double>(radius));
            set.uvs.push_back(SZKIMTexCoord{static_cast<double>(static_cast<float>(j) * columnStep),
                                            static_cast<double>(1.0f - t)});
        }
    }
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            // a is the lower right corner of the grid cell seen from outside. With 5 columns the
            // first cell has a = 6 and gives (6,1,0) and (6,0,5), which face outwards.
            const int a = (r + 1) * columns + c + 1;
            appendTriangle(set, a, a - columns, a - columns - 1);
            appendTriangle(set, a, a - columns - 1, a - 1);
        }
    return true;
}

// The box stands on z = 0, centred on the origin in x and y. Corners are repeated per face, 24
// vertices in total, because a shared corner could not hold three different flat normals.
bool CZKTLGeoTool::GenerateBoxMesh(const CZKIMVector& size, SZKLGZkgGeoTrangle& set)
{
    const double x = size.GetX() / 2.0;
    const double y = size.GetY() / 2.0;
    const double z = size.GetZ();
    struct Face
    {
        CZKIMPosition corners[4];
        CZKIMVector normal;
    };
    const Face faces[] = {
        {{{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}}, {0, 0, -1}},  // bottom
        {{{-x, -y, 0}, {-x, -y, z}, {-x, y, z}, {-x, y, 0}}, {-1, 0, 0}},
        {{{x, -y, 0}, {x, y, 0}, {x, y, z}, {x, -y, z}}, {1, 0, 0}},
        {{{-x, -y, 0}, {x, -y, 0}, {x, -y, z}, {-x, -y, z}}, {0, -1, 0}},
        {{{-x, y, 0}, {-x, y, z}, {x, y, z}, {x, y, 0}}, {0, 1, 0}},
        {{{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}, {0, 0, 1}},  // top
    };
    for (const Face& face : faces) {
        // Taken before this face's corners are added, so the indices stay right when the set
        // already holds vertices.
        const int b = static_cast<int>(set.positions.size());
        for (const CZKIMPosition& corner : face.corners) {
            set.positions.push_back(corner);
            set.normals.push_back(face.normal);
        }
        appendTriangle(set, b, b + 1, b + 2);
        appendTriangle(set, b, b + 2, b + 3);
    }
    return true;
}

bool CZKTLGeoTool::GenerateGeoPipeMesh(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe, SZKLGZkgGeoTrangle& set,
                                       bool shareCapVertices)
{
    const double r = pipe.radius;
    // A bulge is the tangent of a quarter of the arc's angle, so tan(pi / 8) makes each span a
    // quarter circle. The four points run counter-clockwise, which turns the pipe walls outwards.
    const double quarterBulge = std::tan(kPi / 8.0);
    CZKIMPolyline section;
    section.AddPoint(CZKIMPosition(-r, 0, 0), quarterBulge);
    section.AddPoint(CZKIMPosition(0, -r, 0), quarterBulge);
    section.AddPoint(CZKIMPosition(r, 0, 0), quarterBulge);
    section.AddPoint(CZKIMPosition(0, r, 0), quarterBulge);
    section.SetClosedFlag(true);
    const CZKIMPolyline path(pipe.points);
    return ExSectAlongCurveToTrangle(&section, &path, set, shareCapVertices);
}

// Sweeps the section, drawn around the origin, along the path. Everything is built in local
// vectors and copied at the end, so a false return leaves the set untouched.
bool CZKTLGeoTool::ExSectAlongCurveToTrangle(const CZKIMPolyline* section, const CZKIMCurve* path,
                                             SZKLGZkgGeoTrangle& set, bool shareCapVertices)
{
    std::vector<CZKIMPosition> ring;
    BreakCurveToPtAry(section, ring);
    // A closed section comes back with its first point repeated at the end, so c is one more than
    // its number of distinct points and the walls close without a wrap-around case.
    const std::size_t c = ring.size();
    if (c <= 2)
        return false;
    std::vector<CZKIMPosition> q;
    BreakCurveToPtAry(path, q);
    const std::size_t m = q.size();
    if (m <= 1)
        return false;
    // The start plane faces along the first span that has a length.
    const CZKIMVector startDirection = firstSpanDirection(q);
    if (startDirection.len() == 0.0)
        return false;

    std::vector<CZKIMPosition> vertices;
    vertices.reserve(m * c + 2 * c);
    const CZKIMTransf toStart = plane_to_world_transf(CZKIMPlane(q[0], startDirection));
    for (const CZKIMPosition& p : ring)
        vertices.push_back(toStart.Apply(p));
    const bool closed = q[0].DistToPt(q[m - 1]) < kSamePointDistance;
    for (std::size_t i = 1; i < m; ++i)
        appendMitredRing(q, i, closed, c, vertices);
    // The first ring was cut square to the first span, while the last one was mitred between last
    // and first span. Copying it over makes the two ends meet. This must happen while the last
    // ring is still at the end of vertices, before cap copies are added.
    if (closed)
        std::copy(vertices.end() - static_cast<std::ptrdiff_t>(c), vertices.end(), vertices.begin());

    const int ci = static_cast<int>(c);
    const int mi = static_cast<int>(m);
    std::vector<int> indices;
    for (int k = 0; k + 1 < ci; ++k)
        for (int s = 0; s + 1 < mi; ++s) {
            // Ring s starts at s * ci. With ci = 5, s = 1 and k = 2, t is 7 and the quad becomes
            // (7,8,13) and (7,13,12).
            const int t = s * ci + k;
            indices.insert(indices.end(), {t, t + 1, t + ci + 1, t, t + ci + 1, t + ci});
        }

    std::vector<int> caps;
    if (shareCapVertices) {
        // The start cap runs backwards so that it faces away from the path. Both caps stop at ci -
        // 2 to leave out the repeated closing point.
        appendFace(caps, ci - 2, 0);
        appendFace(caps, (mi - 1) * ci, (mi - 1) * ci + ci - 2);
    } else {
        // Separate cap vertices keep the rim sharp: GenerateGeoTrangleNormal sums over shared
        // vertices and would otherwise blend wall and cap normals. The start copy begins at n, the
        // end copy at n + ci.
        const int n = mi * ci;
        for (std::size_t k = 0; k < c; ++k)
            vertices.push_back(vertices[k]);
        for (std::size_t k = 0; k < c; ++k)
            vertices.push_back(vertices[(m - 1) * c + k]);
        appendFace(caps, n + ci - 2, n);
        appendFace(caps, n + ci, n + 2 * ci - 2);
    }
    CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(vertices, caps, indices);

    set.positions.insert(set.positions.end(), vertices.begin(), vertices.end());
    set.indices.insert(set.indices.end(), indices.begin(), indices.end());
    return true;
}

// Joins a ring and its transformed copy into a solid: the walls come from a two-column mesh, the
// caps are added as faces. The cap indices rely on the shell keeping the ring's points first and
// the moved ones after them.
bool CZKTLGeoTool::ExToTriangle(const CZKIMTransf& transf, const std::vector<CZKIMPosition>& ring,
                                SZKLGZkgGeoTrangle& set)
{
    ZKIM::GeometryModelResource::CZKIMMesh mesh;
    mesh.AddColPts(ring);
    std::vector<CZKIMPosition> moved;
    moved.reserve(ring.size());
    for (const CZKIMPosition& p : ring)
        moved.push_back(transf.Apply(p));
    mesh.AddColPts(moved);

    ZKIM::GeometryModelResource::CZKIMShell shell;
    if (!CZKIMMeshShellAlgorithm::MeshToShell(mesh, shell))
        return false;
    const int n = static_cast<int>(ring.size());
    std::vector<int> caps;
    appendFace(caps, n - 1, 0);
    appendFace(caps, n, 2 * n - 1);
    shell.AddFaceIndex(caps);
    if (!CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(shell, set.indices))
        return false;
    set.positions = shell.GetPoints();
    return true;
}

// Appends the curve's points. A null curve or one of another kind adds nothing, which the sweep
// then notices as too few points.
void CZKTLGeoTool::BreakCurveToPtAry(const CZKIMCurve* curve, std::vector<CZKIMPosition>& points)
{
    if (curve == nullptr)
        return;
    if (const CZKIMPolyline* polyline = CZKIMPolyline::cast(curve)) {
        BreakPolyToPtAry(polyline, points);
    } else if (const CZKIMLineSegment* segment = CZKIMLineSegment::cast(curve)) {
        points.push_back(segment->GetBeginPoint());
        points.push_back(segment->GetEndPoint());
    } else if (const CZKIMPolyline3D* polyline3D = CZKIMPolyline3D::cast(curve)) {
        points.insert(points.end(), polyline3D->GetPoints().begin(), polyline3D->GetPoints().end());
    }
}

void CZKTLGeoTool::BreakPolyToPtAry(const CZKIMPolyline* polyline, std::vector<CZKIMPosition>& points)
{
    if (polyline == nullptr)
        return;
    const int n = polyline->CountOfPoint();
    if (n == 0)
        return;
    const auto& p = polyline->GetPoints();
    const bool closed = polyline->GetClosedFlag();
    for (int i = 0; i < n; ++i) {
        const double bulge = polyline->GetBulgeAt(i);
        // The bulge at the last point belongs to the closing span, so an open polyline ignores it.
        if (std::abs(bulge) < kStraightBulge || (i == n - 1 && !closed)) {
            points.push_back(p[i]);
            continue;
        }
        std::vector<CZKIMPosition> arc;
        BreakArcToPtAry(p[i], p[(i + 1) % n], bulge, polyline->GetNormal(), arc);
        // The arc's end point is dropped because the next span, or the closing point below, adds
        // it again.
        if (!arc.empty())
            points.insert(points.end(), arc.begin(), arc.end() - 1);
    }
    if (closed)
        points.push_back(p[0]);
}

// Appends points from start to end, both included. Nothing is added when no centre is found or the
// points would be too dense.
void CZKTLGeoTool::BreakArcToPtAry(const CZKIMPosition& start, const CZKIMPosition& end, double bulge,
                                   const CZKIMVector& normal, std::vector<CZKIMPosition>& points)
{
    CZKIMPosition centre;
    if (!CZKIMComAlgorithm::CalCenter(start, end, normal, bulge, centre))
        return;
    // A negative bulge turns clockwise about the normal, i.e. counter-clockwise about its reverse.
    const CZKIMVector axis = bulge < 0.0 ? -normal : normal;
    const double r = centre.DistToPt(start);
    const CZKIMVector fromCentre = start - centre;
    const double angle = fromCentre.GetRotateAngle(end - centre, axis);
    const double scale = r > kArcRadiusScaleStart ? r / kArcRadiusScaleStart : 1.0;
    // Roughly one segment per 10 degrees plus two. One radian gives 5.73 + 2, cut to 7 segments;
    // at radius 6000 the scale is 2 and it becomes 13. The cap is applied before the cast, so the
    // value fits an int.
    const int count = static_cast<int>(std::min(angle * 18.0 / kPi * scale + 2.0, kMaxArcSegments));
    const double length = angle * r;
    const double step = length / count;
    if (step < kMinArcStep)
        return;
    for (int k = 0; k <= count; ++k) {
        // Snapping the last step to the full length removes the rounding error of k * step, so the
        // arc ends where the next span starts.
        double s = k * step;
        if (std::abs(s - length) < kSamePointDistance)
            s = length;
        const CZKIMVector direction = (fromCentre * rotate_transf(s / r, axis)).normalise();
        points.push_back(centre + direction * r);
    }
}

// Makes a block with a top and four sides but no underside. Corners must go round the outline,
// counter-clockwise from above for the faces to look outwards. Any count other than four adds
// nothing.
void CZKTLGeoTool::CreateFlatTerrainTrangle(const std::vector<CZKIMPosition>& corners, SZKLGZkgGeoTrangle& set)
{
    if (corners.size() != 4)
        return;
    const SZKIMTexCoord uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int base = static_cast<int>(set.positions.size());
    for (int k = 0; k < 4; ++k) {
        set.positions.push_back(corners[k] - CZKIMVector(0.0, 0.0, kTerrainDepth));
        set.uvs.push_back(uvs[k]);
    }
    for (int k = 0; k < 4; ++k) {
        set.positions.push_back(corners[k]);
        set.uvs.push_back(uvs[k]);
    }
    // Indices 0 to 3 are the lowered corners and 4 to 7 the given ones. The first two triangles
    // are the top, then come two for each side.
    const int triangles[][3] = {{4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                                {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : triangles)
        appendTriangle(set, base + t[0], base + t[1], base + t[2]);
}

// Replaces existing normals with smooth ones. A vertex used by no valid triangle keeps a zero sum.
void CZKTLGeoTool::GenerateGeoTrangleNormal(SZKLGZkgGeoTrangle& set)
{
    const std::size_t n = set.positions.size();
    set.normals.assign(n, CZKIMVector());
    const auto inRange = [n](std::int32_t index) { return index >= 0 && static_cast<std::size_t>(index) < n; };
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3) {
        const std::int32_t i0 = set.indices[t];
        const std::int32_t i1 = set.indices[t + 1];
        const std::int32_t i2 = set.indices[t + 2];
        if (!inRange(i0) || !inRange(i1) || !inRange(i2))
            continue;
        // The cross product is twice the triangle's area long, so large triangles weigh more: legs
        // of 3 and 4 count 12, legs of 1 and 1 count 1. Normalising it here would lose that
        // weighting.
        const CZKIMVector area = (set.positions[i1] - set.positions[i0]) * (set.positions[i2] - set.positions[i0]);
        set.normals[i0] += area;
        set.normals[i1] += area;
        set.normals[i2] += area;
    }
    for (CZKIMVector& normal : set.normals)
        normal.Normalise();
}
