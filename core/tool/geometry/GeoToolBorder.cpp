/*
 * Builds and handles upright prisms, each made of an XY ring, a bottom Z and a height. The scans
 * run points through a transform, track the Z range and gather the flattened points in one set;
 * finishBorder then turns the range into a height and the set into a closed convex ring. Moving
 * and merging prisms go through the same hull step, so a result can cover more ground than its
 * inputs. Code that walks the ring edges counts on the last point repeating the first. The
 * remaining functions convert planes and rotations to numbers, carry transforms between frames and
 * merge surface maps.
 */
#include <algorithm>
#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

using ZKIM::CZKIMGeoModelConfig;
using ZKIM::ALGORITHM::CZKIMComAlgorithm;
using ZKIM::ALGORITHM::CZKIMCurveAlgorithm;
using ZKIM::ALGORITHM::CZKIMPolyAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPlane;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLBorderInfo;

namespace {

// Limits a cross product in orientation, hence an area, but a plain Y difference in the choice of
// the pivot.
constexpr double kHullTolerance = 1e-8;
constexpr double kFrameOffset = 0.1;

// The turn taken at the middle point of a three-point path, seen from above in XY.
enum Orientation { kCollinear = 0, kClockwise = 1, kCounterClockwise = 2 };

bool isValidBorder(const SZKTLBorderInfo& border)
{
    return border.border.size() >= 3 && border.height >= 0.0;
}

// The low/high Z rule of the border scans: the first point starts both.
void trackZ(double z, bool& firstPoint, SZKTLBorderInfo& border)
{
    // During a scan, height holds the highest Z seen, not a height. Z values 5, 2, 9 leave bottom
    // 2 and height 9, and finishBorder then makes the height 7.
    if (firstPoint) {
        border.bottom = z;
        border.height = z;
        firstPoint = false;
        return;
    }
    border.bottom = std::min(border.bottom, z);
    border.height = std::max(border.height, z);
}

void scanPoint(const CZKIMPosition& point, const CZKIMTransf& transf, bool& firstPoint, SZKTLBorderInfo& border,
               std::set<CZKIMPosition>& footprint)
{
    CZKIMPosition moved = transf.identity() ? point : transf.Apply(point);
    trackZ(moved.GetZ(), firstPoint, border);
    // Flatten only after trackZ has read the Z. Points above one another then fall together in the
    // footprint set.
    moved.SetZ(0.0);
    footprint.insert(moved);
}

void closeRing(std::vector<CZKIMPosition>& ring)
{
    if (ring.empty())
        return;
    // An open ring gets its first point again at the end. A ring already closed within tolerance
    // has its last point overwritten, so both ends match exactly.
    if (ring.front().DistToPt(ring.back()) > CZKIMGeoModelConfig::getabs())
        ring.push_back(ring.front());
    else
        ring.back() = ring.front();
}

// Turns the scanned Z range and point set into the prism.
void finishBorder(const std::set<CZKIMPosition>& footprint, SZKTLBorderInfo& border)
{
    // Must run once per scan, since a second subtraction would spoil the height.
    border.height -= border.bottom;
    border.border.clear();
    CZKTLGeoTool::GetConvexHull(footprint, border.border);
    closeRing(border.border);
}

int orientation(const CZKIMPosition& p, const CZKIMPosition& q, const CZKIMPosition& r)
{
    // For p (0,0), q (1,0), r (1,1) this gives 0 * 0 - 1 * 1 = -1, a counter-clockwise turn. The
    // value is twice the triangle's signed area, with the sign reversed.
    const double v = (r.GetX() - q.GetX()) * (q.GetY() - p.GetY()) - (r.GetY() - q.GetY()) * (q.GetX() - p.GetX());
    if (std::fabs(v) < kHullTolerance)
        return kCollinear;
    return v > 0.0 ? kClockwise : kCounterClockwise;
}

double squaredDistanceXY(const CZKIMPosition& a, const CZKIMPosition& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    return dx * dx + dy * dy;
}

// The rectangle around the segment; false when it has no extent in XY.
bool frameAroundSegment(const CZKIMPosition& from, const CZKIMPosition& to, std::vector<CZKIMPosition>& hull)
{
    CZKIMPolyline frame;
    if (!CZKIMCurveAlgorithm::GetFrameLineLineSeg(CZKIMLineSegment(from, to), kFrameOffset, kFrameOffset, frame,
                                                  CZKIMVector::ZAxis))
        return false;
    hull = frame.GetPoints();
    return true;
}

}  // namespace

bool CZKTLGeoTool::GetConvexHull(const std::set<CZKIMPosition>& points, std::vector<CZKIMPosition>& hull)
{
    // A single point or an empty set yields no hull, and the output vector keeps what it held.
    if (points.size() < 2)
        return false;
    // Two points enclose no area, so the rectangle around their segment serves as the hull.
    if (points.size() == 2)
        return frameAroundSegment(*points.begin(), *points.rbegin(), hull);

    std::vector<CZKIMPosition> work(points.begin(), points.end());
    std::size_t pivot = 0;
    // The pivot is the lowest point, and the leftmost one among equals in Y. It lies on the hull
    // with the other points within a half turn around it, which lets the sign of the cross product
    // order them by angle.
    for (std::size_t i = 1; i < work.size(); ++i) {
        const double dy = work[i].GetY() - work[pivot].GetY();
        if (dy < 0.0 || (std::fabs(dy) < kHullTolerance && work[i].GetX() < work[pivot].GetX()))
            pivot = i;
    }
    std::swap(work[0], work[pivot]);
    const CZKIMPosition origin = work[0];
    // Stable: the comparison is tolerant and must not send the sort out of range.
    std::stable_sort(work.begin() + 1, work.end(), [&origin](const CZKIMPosition& a, const CZKIMPosition& b) {
        const int o = orientation(origin, a, b);
        // On one ray the nearer point goes first, so the last of a collinear run is the farthest.
        if (o == kCollinear)
            return squaredDistanceXY(origin, a) < squaredDistanceXY(origin, b);
        return o == kCounterClockwise;
    });

    std::size_t kept = 1;
    // Keeps only the farthest point of each ray from the pivot. From (0,0), the sorted points
    // (1,0), (2,0), (2,2) shrink to (2,0), (2,2). Compacting in place works because the write
    // index never passes the read index.
    for (std::size_t i = 1; i < work.size(); ++i) {
        while (i + 1 < work.size() && orientation(origin, work[i], work[i + 1]) == kCollinear)
            ++i;
        work[kept++] = work[i];
    }
    // Only one direction is left, so the points lie on a line and get a rectangle too.
    if (kept < 3)
        return kept == 2 && frameAroundSegment(origin, work[1], hull);

    std::vector<CZKIMPosition> stack{work[0], work[1], work[2]};
    for (std::size_t i = 3; i < kept; ++i) {
        // Drops points that make the path go straight or turn right. With (0,0), (4,0), (2,1)
        // stacked and (4,4) next, the turn at (2,1) is clockwise, so (2,1) goes; the turn at (4,0)
        // is then counter-clockwise and (4,4) is pushed.
        while (stack.size() >= 2 && orientation(stack[stack.size() - 2], stack.back(), work[i]) != kCounterClockwise)
            stack.pop_back();
        stack.push_back(work[i]);
    }
    // The stack is counter-clockwise, so the hull comes out clockwise seen from above, with the
    // pivot last. It is left open; closeRing adds the repeated point where one is needed.
    hull.assign(stack.rbegin(), stack.rend());
    return true;
}

void CZKTLGeoTool::GetPolyConvexHull(const std::set<CZKIMPosition>& points, CZKIMPolyline& poly)
{
    std::vector<CZKIMPosition> hull;
    // When no hull can be formed the loop adds nothing, and the polyline is still flagged as
    // closed.
    GetConvexHull(points, hull);
    for (const CZKIMPosition& p : hull)
        poly.AddPoint(p, 0.0);
    poly.SetClosedFlag(true);
}

void CZKTLGeoTool::GetMatMapBorderInfo(const ZKSmartPyramid::MatMap& map, SZKTLBorderInfo& border)
{
    // The flag and the set are shared by the whole loop. Resetting either per entry would lose the
    // range or the points of the entries before it.
    bool firstPoint = true;
    std::set<CZKIMPosition> footprint;
    for (const auto& entry : map)
        entry.second.ScanPoints(CZKIMTransf(), firstPoint, border, footprint);
    finishBorder(footprint, border);
}

void CZKTLGeoTool::GetSurMatMapBorderInfo(const ZKSmartPyramid::SurfaceMap& map, SZKTLBorderInfo& border)
{
    bool firstPoint = true;
    std::set<CZKIMPosition> footprint;
    for (const auto& entry : map)
        entry.second.ScanPoints(CZKIMTransf(), firstPoint, border, footprint);
    finishBorder(footprint, border);
}

void CZKTLGeoTool::GetMatMapGetherAryBorderInfo(const std::vector<ZKSmartPyramid::SZKTLMatMapGether>& gethers,
                                                SZKTLBorderInfo& border)
{
    bool firstPoint = true;
    std::set<CZKIMPosition> footprint;
    // Each material map is scanned once per placement, so a group without transforms adds nothing
    // to the border.
    for (const auto& gether : gethers)
        for (const CZKIMTransf& transf : gether.transfs)
            for (const auto& entry : gether.matMap)
                entry.second.ScanPoints(transf, firstPoint, border, footprint);
    finishBorder(footprint, border);
}

void CZKTLGeoTool::GetBoxBorderInfo(const CZKIMBoundingBox& box, const CZKIMTransf& transf, SZKTLBorderInfo& border)
{
    const CZKIMPosition l = box.LowPt();
    const CZKIMPosition h = box.HighPt();
    // All eight corners are needed because a rotation can make any of them the lowest, the highest
    // or an outer point in XY.
    const CZKIMPosition corners[8] = {
        {l.GetX(), l.GetY(), l.GetZ()}, {l.GetX(), l.GetY(), h.GetZ()}, {l.GetX(), h.GetY(), h.GetZ()},
        {l.GetX(), h.GetY(), l.GetZ()}, {h.GetX(), l.GetY(), l.GetZ()}, {h.GetX(), l.GetY(), h.GetZ()},
        {h.GetX(), h.GetY(), h.GetZ()}, {h.GetX(), h.GetY(), l.GetZ()},
    };
    bool firstPoint = true;
    std::set<CZKIMPosition> footprint;
    for (const CZKIMPosition& corner : corners)
        scanPoint(corner, transf, firstPoint, border, footprint);
    finishBorder(footprint, border);
}

void CZKTLGeoTool::TransfBorderInfo(const CZKIMTransf& transf, SZKTLBorderInfo& border)
{
    if (transf.identity())
        return;
    // Without a ring there is nothing to move, so bottom and height are reset as well.
    if (border.border.empty()) {
        border = SZKTLBorderInfo();
        return;
    }
    bool firstPoint = true;
    SZKTLBorderInfo moved;
    std::set<CZKIMPosition> footprint;
    for (const CZKIMPosition& p : border.border) {
        // Ring points lie at Z 0, so each is lifted to the bottom and to the top before it is
        // moved. With bottom 2 and height 3 they go to Z 2 and 5; a shift up by 10 scans 12 to 15,
        // which ends as bottom 12, height 3.
        scanPoint(p + CZKIMVector(0.0, 0.0, border.bottom), transf, firstPoint, moved, footprint);
        scanPoint(p + CZKIMVector(0.0, 0.0, border.bottom + border.height), transf, firstPoint, moved, footprint);
    }
    finishBorder(footprint, moved);
    border = moved;
}

void CZKTLGeoTool::AddBorderInfo(SZKTLBorderInfo& target, const SZKTLBorderInfo& other)
{
    if (!isValidBorder(other))
        return;
    // An invalid target counts as empty, so merging into a fresh border simply copies the other
    // one.
    if (!isValidBorder(target)) {
        target = other;
        return;
    }
    std::set<CZKIMPosition> points(target.border.begin(), target.border.end());
    points.insert(other.border.begin(), other.border.end());
    // Take the top before bottom changes, since it is derived from the old bottom. Bottom 0,
    // height 3 merged with bottom 2, height 4 gives top 6, bottom 0 and height 6.
    const double top = std::max(target.bottom + target.height, other.bottom + other.height);
    target.bottom = std::min(target.bottom, other.bottom);
    target.height = top - target.bottom;
    target.border.clear();
    GetConvexHull(points, target.border);
    closeRing(target.border);
}

bool CZKTLGeoTool::GetPolyByBorderInfo(const SZKTLBorderInfo& border, CZKIMPolyline& poly)
{
    if (!isValidBorder(border))
        return false;
    // Leaves out the last ring point because it repeats the first; the closed flag supplies the
    // final edge.
    for (std::size_t i = 0; i + 1 < border.border.size(); ++i)
        poly.AddPoint(CZKIMPosition(border.border[i].GetX(), border.border[i].GetY(), 0.0), 0.0);
    poly.SetClosedFlag(true);
    return true;
}

bool CZKTLGeoTool::CheckPolyBorderInfoRel(const CZKIMPolyline& poly, const SZKTLBorderInfo& border)
{
    CZKIMPolyline borderPoly;
    if (poly.CountOfPoint() < 2 || !GetPolyByBorderInfo(border, borderPoly))
        return false;
    // The comparison is in plan only, so bottom and height do not affect the answer.
    return CZKIMPolyAlgorithm::CheckPolyPolyRel(poly, borderPoly, CZKIMGeoModelConfig::getabs()) !=
           ZKIM::ALGORITHM::eZKIMPolyUnrelated;
}

void CZKTLGeoTool::GetBorderInfoPlaneAry(const SZKTLBorderInfo& border, const CZKIMTransf& transf,
                                         std::vector<CZKIMPlane>& planes)
{
    const std::vector<CZKIMPosition>& ring = border.border;
    if (ring.empty())
        return;
    auto append = [&](CZKIMPlane plane) {
        plane.TransformBy(transf);
        planes.push_back(plane);
    };
    // One upright plane per ring edge. The closing point makes the last edge an ordinary pair, so
    // no wrap-around is needed.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        append(CZKIMPlane(ring[i], (ring[i + 1] - ring[i]) * CZKIMVector::ZAxis));
    const double x = ring[0].GetX();
    const double y = ring[0].GetY();
    append(CZKIMPlane(CZKIMPosition(x, y, border.bottom), CZKIMVector(0.0, 0.0, -1.0)));
    append(CZKIMPlane(CZKIMPosition(x, y, border.bottom + border.height), CZKIMVector(0.0, 0.0, 1.0)));
}

void CZKTLGeoTool::GetBorderInfoBoundingBox(const SZKTLBorderInfo& border, const CZKIMTransf& transf,
                                            CZKIMBoundingBox& box)
{
    for (const CZKIMPosition& p : border.border) {
        box.AddPosition(transf.Apply(CZKIMPosition(p.GetX(), p.GetY(), border.bottom)));
        box.AddPosition(transf.Apply(CZKIMPosition(p.GetX(), p.GetY(), border.bottom + border.height)));
    }
}

void CZKTLGeoTool::TransfPtAryOnXOY(const CZKIMTransf& transf, std::vector<CZKIMPosition>& points)
{
    // An identity transform returns before the flattening, so the points then keep their own Z.
    if (transf.identity())
        return;
    for (CZKIMPosition& p : points) {
        p = transf.Apply(p);
        p.SetZ(0.0);
    }
}

void CZKTLGeoTool::TransfVectorInfo(const CZKIMTransf& transf, ZKSmartPyramid::SZKTLVectorInfo& shape)
{
    TransfPtAryOnXOY(transf, shape.points);
}

void CZKTLGeoTool::CvtPlaneToVec4(const CZKIMPlane& plane, std::vector<double>& values)
{
    const CZKIMVector& n = plane.GetNormal();
    values.push_back(n.GetX());
    values.push_back(n.GetY());
    values.push_back(n.GetZ());
    // The fourth number is the offset that makes n . x + d zero on the plane. Normal (0,0,1)
    // through Z 5 gives d = -5. All four are appended to whatever the vector holds.
    values.push_back(n % (CZKIMPosition::OriginPt - plane.GetPosition()));
}

void CZKTLGeoTool::CvtVec4ToPlane(const std::vector<double>& values, CZKIMPlane& plane)
{
    if (values.size() < 4)
        return;
    const CZKIMVector normal(values[0], values[1], values[2]);
    plane.SetNormal(normal);
    // The inverse of CvtPlaneToVec4: d = -5 with normal (0,0,1) gives the point (0,0,5). That
    // point lies on the plane only if the normal has unit length.
    plane.SetPosition(CZKIMPosition::OriginPt + normal * -values[3]);
}

void CZKTLGeoTool::DecomposeRotationToEulerXYZ(const CZKIMTransf& transf, std::vector<double>& angles)
{
    const ZKIM::GeometryPrimitiveResource::TSMatrixData data = transf.GetCADMatrixData();
    const double* m = data.data();
    // This is the size of the cosine of the Y angle. Being non-negative, it keeps Y between -90
    // and 90 degrees.
    const double sy = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    double x = 0.0;
    double z = 0.0;
    if (sy >= 1e-6) {
        x = std::atan2(-m[6], m[10]);
        z = std::atan2(-m[1], m[0]);
    } else {
        // Near 90 degrees of Y the X and Z turns share an axis and cannot be told apart, so Z
        // stays 0 and X takes the whole turn.
        x = std::atan2(m[9], m[5]);
    }
    const double y = std::atan2(m[2], sy);
    angles.push_back(CZKIMComAlgorithm::RadiansToDegrees(x));
    angles.push_back(CZKIMComAlgorithm::RadiansToDegrees(y));
    angles.push_back(CZKIMComAlgorithm::RadiansToDegrees(z));
}

CZKIMTransf CZKTLGeoTool::LocalToWorldTransf(const CZKIMPosition& origin, const CZKIMVector& xAxis,
                                             const CZKIMVector& yAxis, const CZKIMTransf& transf)
{
    const CZKIMTransf frame = ZKIM::GeometryPrimitiveResource::coordinate_transf(origin, xAxis, yAxis);
    // The order matters, as transforms do not commute. An identity transf cancels out to the
    // identity.
    return frame.inverse() * transf * frame;
}

void CZKTLGeoTool::MergeSurMatMap(ZKSmartPyramid::SurfaceMap& target, const ZKSmartPyramid::SurfaceMap& other)
{
    // Indexing creates an empty batch for a key the target lacks, so new and known keys take the
    // same path.
    for (const auto& [key, batch] : other)
        target[key].Merge(batch);
}
