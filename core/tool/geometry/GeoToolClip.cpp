/*
 * Cuts triangle sets and line segments down to a footprint in XY or to an axis-aligned box, and
 * counts or measures triangles. Triangle clipping appends new vertices to a WorkCopy while the
 * caller's set stays unchanged, then Rebuild writes back only the vertices still in use. The
 * footprint clip overlays sloped and level triangles as polygons and upright ones edge by edge,
 * gathers faces as a count followed by indices, and has them triangulated at the end. The box clip
 * cuts each triangle by six planes in turn and splits what remains into a fan.
 */
#include <algorithm>
#include <cmath>
#include <deque>

// Boost 1.74's geometry headers include headers it marks deprecated, and its
// rescale policy trips GCC's maybe-uninitialized analysis at -O2 (clang has no such warning).
#define BOOST_ALLOW_DEPRECATED_HEADERS
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"

namespace bg = boost::geometry;

using ZKIM::CZKIMGeoModelConfig;
using ZKIM::ALGORITHM::CZKIMComAlgorithm;
using ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

using PointXY = bg::model::d2::point_xy<double>;
using PolygonXY = bg::model::polygon<PointXY, false, true>;  // counter-clockwise, closed
using LineXY = bg::model::linestring<PointXY>;

constexpr double kJunctionTolerance = 1e-6;
// Largest XY extent at which an edge still counts as vertical.
constexpr double kFlatExtent = 1e-5;
// Used both for the distance from a clip plane and for the smallest divisor in a crossing.
constexpr double kPlaneTolerance = 1e-9;
constexpr double kMinFanArea = 1e-9;
constexpr double kBoxTolerance = 1e-8;

// A footprint that crosses itself cannot be overlaid; it makes the clip fail.
bool makeFootprint(const std::vector<CZKIMPosition>& footprint, PolygonXY& polygon)
{
    for (const CZKIMPosition& p : footprint)
        bg::append(polygon.outer(), PointXY(p.GetX(), p.GetY()));
    if (!footprint.empty())
        bg::append(polygon.outer(), PointXY(footprint.front().GetX(), footprint.front().GetY()));
    // The one-argument form tests the polygon against itself.
    return !bg::intersects(polygon);
}

LineXY makeLine(const CZKIMPosition& a, const CZKIMPosition& b)
{
    LineXY line;
    bg::append(line, PointXY(a.GetX(), a.GetY()));
    bg::append(line, PointXY(b.GetX(), b.GetY()));
    return line;
}

double distanceXY(const PointXY& a, const PointXY& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Parameter of (x, y) along a -> b, taken along the axis on which the segment
// runs farther, so that segments parallel to either axis are cut correctly.
double paramAlong(const CZKIMPosition& a, const CZKIMPosition& b, const PointXY& q)
{
    // Both extents must not be zero, so callers sort out vertical edges with isFlatXY first. For a
    // (0,0), b (1,4) and q (0.5,2), Y is the longer axis and the result is 2 / 4 = 0.5.
    const double dx = b.GetX() - a.GetX();
    const double dy = b.GetY() - a.GetY();
    if (std::fabs(dy) > std::fabs(dx))
        return (q.y() - a.GetY()) / dy;
    return (q.x() - a.GetX()) / dx;
}

bool isFlatXY(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return std::max(std::fabs(b.GetX() - a.GetX()), std::fabs(b.GetY() - a.GetY())) <= kFlatExtent;
}

// The set being clipped: which per-vertex arrays it carries, and the appends of new vertices.
struct WorkCopy
{
    // New vertices are only added at the end, so the source set's indices stay valid here
    // throughout the clip.
    SZKLGZkgGeoTrangle set;
    bool hasUvs = false;
    bool hasNormals = false;
    bool hasBatchIds = false;

    explicit WorkCopy(const SZKLGZkgGeoTrangle& source) : set(source)
    {
        // An optional array counts as present only if it has one entry per position. One of
        // another length is ignored and comes out empty after Rebuild.
        const std::size_t count = set.positions.size();
        hasUvs = set.uvs.size() == count;
        hasNormals = set.normals.size() == count;
        hasBatchIds = set.batchIds.size() == count;
    }

    std::size_t VertexCount() const { return set.positions.size(); }
    bool IsTriangleValid(std::size_t t) const
    {
        for (std::size_t k = 0; k < 3; ++k) {
            // A negative or too large index makes the whole triangle invalid, and the clips skip
            // it. The caller keeps t below indices.size() / 3, so this read stays in range.
            const std::int32_t i = set.indices[3 * t + k];
            if (i < 0 || static_cast<std::size_t>(i) >= VertexCount())
                return false;
        }
        return true;
    }

    std::int32_t Append(const CZKIMPosition& p, const SZKIMTexCoord& uv, const CZKIMVector& normal,
                        std::int32_t batchId)
    {
        // May reallocate the arrays, so references to their elements must not be used after this
        // call.
        set.positions.push_back(p);
        // Arrays that are present grow together with the positions, which keeps them parallel.
        if (hasUvs)
            set.uvs.push_back(uv);
        if (hasNormals)
            set.normals.push_back(normal);
        if (hasBatchIds)
            set.batchIds.push_back(batchId);
        return static_cast<std::int32_t>(set.positions.size() - 1);
    }

    // The vertex at a + t (b - a), its data interpolated the same way.
    std::int32_t AppendOnEdge(std::int32_t a, std::int32_t b, double t, std::int32_t batchFrom)
    {
        const CZKIMPosition& pa = set.positions[a];
        // Computed into a value before Append runs, because pa refers into the array that is about
        // to grow.
        const CZKIMPosition p = pa + (set.positions[b] - pa) * t;
        SZKIMTexCoord uv;
        if (hasUvs) {
            uv.u = set.uvs[a].u + t * (set.uvs[b].u - set.uvs[a].u);
            uv.v = set.uvs[a].v + t * (set.uvs[b].v - set.uvs[a].v);
        }
        // The blended normal is not brought back to unit length.
        const CZKIMVector normal = hasNormals ? set.normals[a] + (set.normals[b] - set.normals[a]) * t : CZKIMVector();
        // A batch id cannot be blended, so the caller names the vertex it is taken from.
        return Append(p, uv, normal, hasBatchIds ? set.batchIds[batchFrom] : 0);
    }

    // Replaces `target` by the vertices the new triangles use (ascending) and the renumbered triangles.
    void Rebuild(SZKLGZkgGeoTrangle& target, const std::vector<int>& triangles) const
    {
        // Here -1 means unused and 0 means used; the loop below replaces each 0 with the final
        // index. With five vertices and the triangle 4, 1, 2 the table becomes -1, 0, 1, -1, 2 and
        // the triangle 2, 0, 1.
        std::vector<std::int32_t> renumber(VertexCount(), -1);
        for (int i : triangles)
            renumber[i] = 0;
        // The target may be the set this copy was made from, since everything is read from the
        // copy. The material ids are cleared and not refilled.
        target.positions.clear();
        target.indices.clear();
        target.normals.clear();
        target.batchIds.clear();
        target.uvs.clear();
        target.materialIds.clear();
        for (std::size_t i = 0; i < renumber.size(); ++i) {
            if (renumber[i] < 0)
                continue;
            renumber[i] = static_cast<std::int32_t>(target.positions.size());
            target.positions.push_back(set.positions[i]);
            if (hasUvs)
                target.uvs.push_back(set.uvs[i]);
            if (hasNormals)
                target.normals.push_back(set.normals[i]);
            if (hasBatchIds)
                target.batchIds.push_back(set.batchIds[i]);
        }
        target.indices.reserve(triangles.size());
        for (int i : triangles)
            target.indices.push_back(renumber[i]);
    }
};

// Appends the faces of a non-vertical triangle over the footprint.
void clipFlatTriangle(WorkCopy& work, const PolygonXY& footprint, const std::int32_t corner[3], bool upward,
                      std::vector<int>& faces)
{
    // Copies rather than references, because Append below can move the position array.
    const CZKIMPosition p[3] = {work.set.positions[corner[0]], work.set.positions[corner[1]],
                                work.set.positions[corner[2]]};
    PolygonXY triangle;
    // The polygon type needs counter-clockwise rings, so a triangle facing down has its second and
    // third corners swapped.
    const int order[3] = {0, upward ? 1 : 2, upward ? 2 : 1};
    for (int k : order)
        bg::append(triangle.outer(), PointXY(p[k].GetX(), p[k].GetY()));
    bg::append(triangle.outer(), PointXY(p[0].GetX(), p[0].GetY()));

    std::deque<PolygonXY> pieces;
    bg::intersection(footprint, triangle, pieces);

    const CZKIMVector f = p[1] - p[0];
    const CZKIMVector e = p[2] - p[0];
    for (const PolygonXY& piece : pieces) {
        // Each face starts with its number of indices. The ring is closed, so the count includes
        // the repeated first point.
        faces.push_back(static_cast<int>(piece.outer().size()));
        for (const PointXY& q : piece.outer()) {
            int matched = -1;
            // Compares exactly: a corner that passes through the overlay unchanged reuses its
            // vertex, and any other point becomes a new one.
            for (int k = 0; k < 3 && matched < 0; ++k)
                if (q.x() == p[k].GetX() && q.y() == p[k].GetY())
                    matched = corner[k];
            if (matched >= 0) {
                faces.push_back(matched);
                continue;
            }
            // Solves u f + v e = q - p0 in XY: (u, v, 1) is perpendicular to both rows, hence
            // parallel to their cross product. For corners (0,0), (4,0), (0,4) and q (1,2) the
            // product is (4, 8, 16), so u = 0.25, v = 0.5 and w = 0.25. Z is twice the signed XY
            // area; it would be zero for an upright triangle, which goes to clipWallTriangle
            // instead.
            const CZKIMVector weights =
                CZKIMVector(f.GetX(), e.GetX(), p[0].GetX() - q.x()) * CZKIMVector(f.GetY(), e.GetY(), p[0].GetY() - q.y());
            const double u = weights.GetX() / weights.GetZ();
            const double v = weights.GetY() / weights.GetZ();
            const double w = 1.0 - u - v;
            SZKIMTexCoord uv;
            if (work.hasUvs) {
                const auto& uvs = work.set.uvs;
                uv.u = w * uvs[corner[0]].u + u * uvs[corner[1]].u + v * uvs[corner[2]].u;
                uv.v = w * uvs[corner[0]].v + u * uvs[corner[1]].v + v * uvs[corner[2]].v;
            }
            CZKIMVector normal;
            if (work.hasNormals) {
                const auto& n = work.set.normals;
                normal = n[corner[0]] * w + n[corner[1]] * u + n[corner[2]] * v;
            }
            const std::int32_t batchId = work.hasBatchIds ? work.set.batchIds[corner[0]] : 0;
            // The overlay knows only X and Y; the same weights applied to the 3D edges put the
            // point back on the triangle's plane.
            faces.push_back(work.Append(p[0] + f * u + e * v, uv, normal, batchId));
        }
    }
}

// A point on a triangle edge, held as a fraction of the way between two vertices. It becomes a
// real vertex only if no corner can stand in for it.
struct CutPoint
{
    std::int32_t from;
    std::int32_t to;
    double t;
    std::int32_t batchFrom;
};

// Appends one face of the cut points of a vertical triangle's edges.
void clipWallTriangle(WorkCopy& work, const PolygonXY& footprint, const std::int32_t corner[3],
                      std::vector<int>& faces)
{
    std::vector<CutPoint> cuts;
    // Seen from above an upright triangle is just a line and has no area to overlay, so its edges
    // are cut one at a time. Going round in corner order also keeps the cut points in ring order.
    for (int k = 0; k < 3; ++k) {
        const std::int32_t ia = corner[k];
        const std::int32_t ib = corner[(k + 1) % 3];
        const CZKIMPosition& a = work.set.positions[ia];
        const CZKIMPosition& b = work.set.positions[ib];
        if (isFlatXY(a, b)) {
            // A vertical edge is a single point in XY, so it is either kept whole or dropped. A
            // point on the footprint's boundary counts as covered.
            if (bg::covered_by(PointXY(a.GetX(), a.GetY()), footprint)) {
                cuts.push_back({ia, ib, 0.0, ia});
                cuts.push_back({ia, ib, 1.0, ib});
            }
            continue;
        }
        std::vector<LineXY> pieces;
        bg::intersection(makeLine(a, b), footprint, pieces);
        if (pieces.size() == 1 && pieces[0].size() >= 2) {
            // The ends of the piece inside the footprint become two cuts, each taking its batch id
            // from a different end of the edge.
            cuts.push_back({ia, ib, paramAlong(a, b, pieces[0][0]), ia});
            cuts.push_back({ia, ib, paramAlong(a, b, pieces[0][1]), ib});
        } else if (pieces.size() == 2 && !pieces[0].empty() && !pieces[1].empty() &&
                   distanceXY(pieces[0].back(), pieces[1].front()) < kJunctionTolerance) {
            cuts.push_back({ia, ib, paramAlong(a, b, pieces[0].back()), ia});
        }
    }

    const double tol = CZKIMGeoModelConfig::getabs();
    std::vector<CZKIMPosition> points;
    // These point into cuts, which must not grow from here on.
    std::vector<const CutPoint*> kept;
    for (const CutPoint& cut : cuts) {
        const CZKIMPosition& a = work.set.positions[cut.from];
        const CZKIMPosition p = a + (work.set.positions[cut.to] - a) * cut.t;
        // Neighbouring edges meet at a corner and both report it. A triangle wholly inside gives
        // six cuts, of which three remain.
        const bool repeated =
            std::any_of(points.begin(), points.end(), [&](const CZKIMPosition& q) { return q.IsEqual(p, tol); });
        if (repeated)
            continue;
        points.push_back(p);
        kept.push_back(&cut);
    }
    if (points.empty())
        return;

    faces.push_back(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        int matched = -1;
        // Reuses a corner within tolerance, so uncut parts of the triangle add no vertices.
        for (int k = 0; k < 3 && matched < 0; ++k)
            if (points[i].IsEqual(work.set.positions[corner[k]], tol))
                matched = corner[k];
        if (matched < 0) {
            const CutPoint& cut = *kept[i];
            matched = work.AppendOnEdge(cut.from, cut.to, cut.t, cut.batchFrom);
        }
        faces.push_back(matched);
    }
}

// Signed value of the clip plane (a, b, c, d) at p: kept where >= 0.
double planeValue(const CZKIMVector4& plane, const CZKIMPosition& p)
{
    return plane[0] * p.GetX() + plane[1] * p.GetY() + plane[2] * p.GetZ() + plane[3];
}

// Clips a convex polygon of vertex indices by one plane, adding crossing vertices to the copy.
void clipPolygonByPlane(WorkCopy& work, const CZKIMVector4& plane, std::vector<std::int32_t>& polygon)
{
    const std::size_t count = polygon.size();
    std::vector<double> s(count);
    bool anyAbove = false;
    bool anyBelow = false;
    // The values are taken once, before any vertex is added. Points within the tolerance of the
    // plane count as neither above nor below.
    for (std::size_t i = 0; i < count; ++i) {
        s[i] = planeValue(plane, work.set.positions[polygon[i]]);
        anyAbove = anyAbove || s[i] > kPlaneTolerance;
        anyBelow = anyBelow || s[i] < -kPlaneTolerance;
    }
    // Also covers a polygon that merely touches the plane from the kept side; it stays as it is.
    if (!anyBelow)
        return;
    // Nothing lies clearly inside, so what is left could only touch the plane and is dropped.
    if (!anyAbove) {
        polygon.clear();
        return;
    }

    std::vector<std::int32_t> result;
    auto crossing = [&](std::size_t p, std::size_t q) {
        const double diff = s[p] - s[q];
        // Values 3 and -1 give t = 3 / 4, three quarters of the way from p to q. If the two are
        // almost equal, the new vertex is placed on p.
        const double t = std::fabs(diff) > kPlaneTolerance ? s[p] / diff : 0.0;
        result.push_back(work.AppendOnEdge(polygon[p], polygon[q], t, polygon[q]));
    };
    auto keepWhileInside = [&](std::size_t from) {
        std::size_t i = from;
        while (i < count && s[i] >= 0.0)
            result.push_back(polygon[i++]);
        return i;
    };

    std::size_t first = 0;
    // Ends before count, because anyAbove guarantees a value over the tolerance.
    while (s[first] <= kPlaneTolerance)
        ++first;
    // Here the walk starts outside: enter before the first inside vertex, copy the inside run,
    // then leave. If the run reaches the end, the way out is the edge back to vertex 0.
    if (first > 0) {
        crossing(first - 1, first);
        const std::size_t stop = keepWhileInside(first);
        if (stop < count)
            crossing(stop - 1, stop);
        else
            crossing(count - 1, 0);
    } else {
        // Here vertex 0 is inside, so the outside run lies further on or at the end. Values 2, -2,
        // -2 keep vertex 0 and add the midpoints of its two edges; values 2, 2, -2 keep two
        // vertices, add two and give a quad.
        const std::size_t stop = keepWhileInside(0);
        crossing(stop - 1, stop);
        std::size_t next = stop;
        while (next < count && s[next] < 0.0)
            ++next;
        if (next < count) {
            crossing(next - 1, next);
            keepWhileInside(next);
        } else {
            crossing(count - 1, 0);
        }
    }
    // Replaced only now, because both helpers read the old polygon while building the result.
    polygon = std::move(result);
}

bool isBeyond(const CZKIMPosition& p, const CZKIMPosition& low, const CZKIMPosition& high, int side)
{
    // Each case stands for one face of the box. A point on the face, or past it by less than the
    // tolerance, is not beyond.
    switch (side) {
    case 0: return p.GetY() - high.GetY() >= kBoxTolerance;
    case 1: return low.GetY() - p.GetY() >= kBoxTolerance;
    case 2: return low.GetX() - p.GetX() >= kBoxTolerance;
    case 3: return p.GetX() - high.GetX() >= kBoxTolerance;
    case 4: return low.GetZ() - p.GetZ() >= kBoxTolerance;
    default: return p.GetZ() - high.GetZ() >= kBoxTolerance;
    }
}

}  // namespace

bool CZKTLGeoTool::ClipGeoTrangleByBorderInfo(SZKLGZkgGeoTrangle& set, const std::vector<CZKIMPosition>& footprint)
{
    PolygonXY polygon;
    if (!makeFootprint(footprint, polygon))
        return false;
    WorkCopy work(set);
    std::vector<int> faces;
    const CZKIMVector up = CZKIMVector::ZAxis;
    const std::size_t triangleCount = set.indices.size() / 3;
    try {
        // Triangles are read from set, which stays unchanged until Rebuild, while new vertices go
        // to work. A false return therefore leaves the caller's data as it was.
        for (std::size_t t = 0; t < triangleCount; ++t) {
            if (!work.IsTriangleValid(t))
                continue;
            const std::int32_t corner[3] = {set.indices[3 * t], set.indices[3 * t + 1], set.indices[3 * t + 2]};
            const CZKIMPosition& p0 = set.positions[corner[0]];
            const CZKIMVector d = (set.positions[corner[1]] - p0) * (set.positions[corner[2]] - p0);
            // The cross product d is the triangle's normal. If it is level the triangle stands
            // upright; otherwise the sign of its Z tells whether the corners run counter-clockwise
            // from above.
            if (perpendicular(d, up, CZKIMGeoModelConfig::getnor()))
                clipWallTriangle(work, polygon, corner, faces);
            else
                clipFlatTriangle(work, polygon, corner, d % up >= 0.0, faces);
        }
    } catch (const bg::exception&) {
        return false;
    }
    std::vector<int> triangles;
    // The faces can have more than three corners, so they become triangles before the vertices are
    // renumbered.
    CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(work.set.positions, faces, triangles);
    work.Rebuild(set, triangles);
    return true;
}

bool CZKTLGeoTool::ClipStepLineByBorderInfo(SZKTLStepLine& line, const std::vector<CZKIMPosition>& footprint)
{
    PolygonXY polygon;
    if (!makeFootprint(footprint, polygon))
        return false;
    const SZKTLStepLine copy = line;
    // Ids are carried over only if there is one per point, as in WorkCopy.
    const bool hasBatchIds = copy.batchIds.size() == copy.points.size();
    const bool hasMaterialIds = copy.materialIds.size() == copy.points.size();
    SZKTLStepLine clipped;
    auto append = [&](const CZKIMPosition& p, std::size_t from) {
        clipped.points.push_back(p);
        if (hasBatchIds)
            clipped.batchIds.push_back(copy.batchIds[from]);
        if (hasMaterialIds)
            clipped.materialIds.push_back(copy.materialIds[from]);
    };
    try {
        // Points are read in pairs, one segment each. A last point without a partner is left out
        // of the result.
        for (std::size_t k = 0; 2 * k + 1 < copy.points.size(); ++k) {
            const CZKIMPosition& a = copy.points[2 * k];
            const CZKIMPosition& b = copy.points[2 * k + 1];
            if (isFlatXY(a, b)) {
                // A vertical segment has no length in XY to cut, so it is kept or dropped as a
                // whole.
                if (bg::covered_by(PointXY(a.GetX(), a.GetY()), polygon)) {
                    append(a, 2 * k);
                    append(b, 2 * k);
                }
                continue;
            }
            std::vector<LineXY> pieces;
            bg::intersection(makeLine(a, b), polygon, pieces);
            if (pieces.size() == 2 && !pieces[0].empty() && !pieces[1].empty() &&
                distanceXY(pieces[0].back(), pieces[1].front()) < kJunctionTolerance)
                continue;
            for (const LineXY& piece : pieces)
                for (const PointXY& q : piece)
                    append(a + (b - a) * paramAlong(a, b, q), 2 * k);
        }
    } catch (const bg::exception&) {
        return false;
    }
    // Assigned at the very end, so a failed overlay leaves the line untouched.
    line = std::move(clipped);
    return true;
}

void CZKTLGeoTool::ClipGeoTrangle(SZKLGZkgGeoTrangle& set, const CZKIMBoundingBox& box)
{
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    // Each plane is positive on the inner side of the box: x - low for one face, high - x for the
    // opposite one. This matches the side that clipPolygonByPlane keeps.
    const CZKIMVector4 planes[6] = {
        {1, 0, 0, -low.GetX()}, {-1, 0, 0, high.GetX()}, {0, 1, 0, -low.GetY()},
        {0, -1, 0, high.GetY()}, {0, 0, 1, -low.GetZ()}, {0, 0, -1, high.GetZ()},
    };
    WorkCopy work(set);
    const bool hasEdgeFlags = set.edgeFlags.size() == set.indices.size();
    const bool hadOutline = !set.positions.empty() && set.outlineCoords.size() == set.positions.size();
    const double tol = CZKIMGeoModelConfig::getabs();

    std::vector<int> triangles;
    std::vector<std::uint8_t> edgeFlags;
    const std::size_t triangleCount = set.indices.size() / 3;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        if (!work.IsTriangleValid(t))
            continue;
        std::vector<std::int32_t> polygon = {set.indices[3 * t], set.indices[3 * t + 1], set.indices[3 * t + 2]};
        std::vector<CZKIMLineSegment> flagged;
        // The flagged sides are remembered as geometry, because after clipping their end vertices
        // may be gone or have other indices.
        if (hasEdgeFlags)
            for (std::size_t j = 0; j < 3; ++j)
                if (set.edgeFlags[3 * t + j])
                    flagged.emplace_back(set.positions[polygon[j]], set.positions[polygon[(j + 1) % 3]]);
        for (const CZKIMVector4& plane : planes) {
            clipPolygonByPlane(work, plane, polygon);
            // Fewer than three vertices means nothing is left, so the other planes need not be
            // tried.
            if (polygon.size() < 3)
                break;
        }
        if (polygon.size() < 3)
            continue;

        auto onFlaggedEdge = [&](std::int32_t a, std::int32_t b) -> std::uint8_t {
            const CZKIMPosition& pa = work.set.positions[a];
            const CZKIMPosition& pb = work.set.positions[b];
            // A new side is flagged if both its ends lie on the same flagged side. A shortened
            // original edge keeps its flag, while a cut across the triangle's interior gets none.
            for (const CZKIMLineSegment& segment : flagged)
                if (segment.IsPtOnCurve(pa, tol) && segment.IsPtOnCurve(pb, tol))
                    return 1;
            return 0;
        };
        // Clipping by planes keeps the polygon convex, so a fan from its first vertex covers it;
        // five vertices give three triangles. No vertex is added in this loop, so the references
        // into work stay valid.
        for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
            const std::int32_t fan[3] = {polygon[0], polygon[k], polygon[k + 1]};
            const CZKIMPosition& p0 = work.set.positions[fan[0]];
            const CZKIMPosition& p1 = work.set.positions[fan[1]];
            const CZKIMPosition& p2 = work.set.positions[fan[2]];
            // Skips slivers, such as those left where a crossing falls on an existing vertex.
            if (!CZKIMComAlgorithm::GetValidPlane(p0, p1, p2, kMinFanArea) ||
                ((p1 - p0) * (p2 - p0)).len() / 2.0 < kMinFanArea)
                continue;
            triangles.insert(triangles.end(), fan, fan + 3);
            if (hasEdgeFlags) {
                // Flags go in with the corners and in the same order, three per triangle. Rebuild
                // keeps the triangle order, so the two lists still match afterwards.
                edgeFlags.push_back(onFlaggedEdge(fan[0], fan[1]));
                edgeFlags.push_back(onFlaggedEdge(fan[1], fan[2]));
                edgeFlags.push_back(onFlaggedEdge(fan[2], fan[0]));
            }
        }
    }
    work.Rebuild(set, triangles);
    // The old outline coordinates belong to the old vertices, so they are dropped and formed anew
    // only if the set had them.
    set.outlineCoords.clear();
    set.edgeFlags = std::move(edgeFlags);
    if (hadOutline)
        FormTriangleOutlineCoord(set);
}

void CZKTLGeoTool::ClipMatMap(ZKSmartPyramid::MatMap& map, const CZKIMBoundingBox& box)
{
    for (auto it = map.begin(); it != map.end();) {
        auto& sets = it->second.trangleMap;
        for (auto setIt = sets.begin(); setIt != sets.end();) {
            ClipGeoTrangle(setIt->second, box);
            // Erasing returns the next iterator; advancing an erased one would be invalid. Sets
            // left without vertices are removed.
            setIt = setIt->second.positions.empty() ? sets.erase(setIt) : std::next(setIt);
        }
        // Lines are not clipped here, so each entry loses its step line even if all its triangles
        // survive.
        it->second.stepLine = SZKTLStepLine();
        it = sets.empty() ? map.erase(it) : std::next(it);
    }
}

int CZKTLGeoTool::GetNumTrangleInBox(const SZKLGZkgGeoTrangle& set, const CZKIMBoundingBox& box)
{
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    const std::size_t vertexCount = set.positions.size();
    int count = 0;
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3) {
        const CZKIMPosition* corner[3];
        bool valid = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t i = set.indices[t + k];
            valid = valid && i >= 0 && static_cast<std::size_t>(i) < vertexCount;
            // Once one index is bad, valid stays false and the remaining corners are left null, so
            // they must not be read before the check below.
            corner[k] = valid ? &set.positions[i] : nullptr;
        }
        if (!valid)
            continue;
        bool outside = false;
        // A triangle is left out only if all three corners are beyond the same face. One that
        // passes diagonally by a corner of the box is still counted, so the result can be higher
        // than the number that truly meet the box.
        for (int side = 0; side < 6 && !outside; ++side)
            outside = isBeyond(*corner[0], low, high, side) && isBeyond(*corner[1], low, high, side) &&
                      isBeyond(*corner[2], low, high, side);
        if (!outside)
            ++count;
    }
    return count;
}

int CZKTLGeoTool::GetNumTrangleInBoxMatMap(const ZKSmartPyramid::MatMap& map, const CZKIMBoundingBox& box)
{
    int count = 0;
    for (const auto& entry : map)
        for (const auto& set : entry.second.trangleMap)
            count += GetNumTrangleInBox(set.second, box);
    return count;
}

double CZKTLGeoTool::GetGeoTrangleArea(const SZKLGZkgGeoTrangle& set)
{
    const std::size_t vertexCount = set.positions.size();
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3) {
        const std::int32_t i0 = set.indices[t];
        const std::int32_t i1 = set.indices[t + 1];
        const std::int32_t i2 = set.indices[t + 2];
        // Checking the smallest and the largest index covers all three at once. Triangles with a
        // bad index add no area.
        if (std::min({i0, i1, i2}) < 0 || static_cast<std::size_t>(std::max({i0, i1, i2})) >= vertexCount)
            continue;
        const CZKIMPosition& p0 = set.positions[i0];
        // The cross product of two sides is as long as twice the triangle's area, whichever way
        // the triangle faces.
        area += ((set.positions[i1] - p0) * (set.positions[i2] - p0)).len() / 2.0;
    }
    return area;
}

void CZKTLGeoTool::GetStepLineByBox(const CZKIMBoundingBox& box, SZKTLStepLine& line)
{
    if (box.IsEmpty())
        return;
    const CZKIMPosition l = box.LowPt();
    const CZKIMPosition h = box.HighPt();
    const double lx = l.GetX(), ly = l.GetY(), lz = l.GetZ();
    const double hx = h.GetX(), hy = h.GetY(), hz = h.GetZ();
    // Each row starts from one of four corners, no two of which share an edge, and runs along its
    // three edges. Four times three gives all twelve box edges without a repeat.
    const CZKIMPosition segments[12][2] = {
        {{lx, ly, lz}, {hx, ly, lz}}, {{lx, ly, lz}, {lx, hy, lz}}, {{lx, ly, lz}, {lx, ly, hz}},
        {{lx, hy, hz}, {hx, hy, hz}}, {{lx, hy, hz}, {lx, ly, hz}}, {{lx, hy, hz}, {lx, hy, lz}},
        {{hx, hy, lz}, {lx, hy, lz}}, {{hx, hy, lz}, {hx, ly, lz}}, {{hx, hy, lz}, {hx, hy, hz}},
        {{hx, ly, hz}, {lx, ly, hz}}, {{hx, ly, hz}, {hx, hy, hz}}, {{hx, ly, hz}, {hx, ly, lz}},
    };
    for (const auto& segment : segments) {
        // Appended in pairs to what the line already holds, the layout ClipStepLineByBorderInfo
        // reads.
        line.points.push_back(segment[0]);
        line.points.push_back(segment[1]);
    }
}
