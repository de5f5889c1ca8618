/*
 * Keeps a walk on a polyline, one segment at a time. StartAt picks the first segment and the
 * starting point, reading path and reverse, which have to be set before. StepFrom then tells
 * whether the actor has to move, onto the next segment at an end or to the segment's height in
 * between. Progress is measured on the segment flattened to z = 0, and the full segment supplies
 * the heights.
 */
#include "core/engine/interaction/tracker/CZKUNPathWalker.h"

#include <cmath>
#include <limits>

#include "platform/geomodel/CZKIMCurveAlgorithm.h"

using ZKIM::ALGORITHM::CZKIMCurveAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;

namespace ZKSmartUnigine {

namespace {

constexpr double kNearPath = 0.2;
constexpr double kOnSegment = 0.1;
constexpr double kAtEnd = 0.001;

CZKIMPosition Flat(const CZKIMPosition& p) { return CZKIMPosition(p.GetX(), p.GetY(), 0.0); }

double DistanceToSegment(const CZKIMLineSegment& segment, const CZKIMPosition& p) {
    double param = 0.0;
    if (!segment.GetParamOfPt(p, param)) return p.DistToPt(segment.GetBeginPoint());
    return p.DistToPt(segment.GetPtAtParam(param));
}

}  // namespace

// The lookup fills a local first, so a failed one leaves the old segment whole. The four members
// set here describe the same segment and have to change together.
bool CZKUNPathWalker::SelectSegment(int i) {
    CZKIMLineSegment selected;
    if (!path.GetSegByIndex(i, selected)) return false;
    segment = selected;
    flatSegment = CZKIMLineSegment(Flat(selected.GetBeginPoint()), Flat(selected.GetEndPoint()));
    flatLength = flatSegment.GetLength();
    index = i;
    return true;
}

CZKUNPathWalker::CZKIMVector CZKUNPathWalker::FlatDirection() const {
    CZKIMVector direction = flatSegment.GetEndPoint() - flatSegment.GetBeginPoint();
    direction.Normalise();
    return reverse ? -direction : direction;
}

CZKUNPathWalker::CZKIMVector CZKUNPathWalker::SegmentDirection() const {
    CZKIMVector direction = segment.GetEndPoint() - segment.GetBeginPoint();
    direction.Normalise();
    return direction;
}

// In reverse the walk begins at the end of the last segment: four points give index 2.
CZKUNPathWalker::Start CZKUNPathWalker::StartOfPath() {
    SelectSegment(reverse ? path.CountOfPoint() - 2 : 0);
    return {reverse ? segment.GetEndPoint() : segment.GetBeginPoint(), FlatDirection()};
}

// At a shared corner the lower index wins, since the first segment within the tolerance returns at
// once.
int CZKUNPathWalker::SegmentAt(const CZKIMPosition& pos) const {
    int nearest = 0;
    double nearestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < path.CountOfSeg(); ++i) {
        CZKIMLineSegment candidate;
        if (!path.GetSegByIndex(i, candidate)) continue;
        if (candidate.IsPtOnCurve(pos, kOnSegment)) return i;
        const double distance = DistanceToSegment(candidate, pos);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The walk starts at pos itself only if pos is within 0.2 of the path and more than 0.2 from the
// far end of its segment.
CZKUNPathWalker::Start CZKUNPathWalker::StartAt(const CZKIMPosition& pos) {
    CZKIMPosition closest;
    if (!CZKIMCurveAlgorithm::GetClosePtOnCurve(pos, path, closest) || closest.DistToPt(pos) > kNearPath)
        return StartOfPath();
    SelectSegment(SegmentAt(pos));
    const CZKIMPosition& farEnd = reverse ? segment.GetBeginPoint() : segment.GetEndPoint();
    if (pos.DistToPt(farEnd) <= kNearPath) return StartOfPath();
    return {pos, FlatDirection()};
}

CZKUNPathWalker::Step CZKUNPathWalker::StepFrom(const CZKIMPosition& pos) {
    Step step;
    double t = 0.0;
    const bool located = flatSegment.GetParamOfPt(Flat(pos), t);
    // On a flat length of 10 the end is reached at t = 9.999, in reverse at t = 0.001. A pos
    // without a parameter on the segment counts as at the end too.
    const bool atEnd = !located || (reverse ? std::fabs(t) <= kAtEnd : std::fabs(t - flatLength) <= kAtEnd);
    if (atEnd) {
        int next = reverse ? index - 1 : index + 1;
        const int lastOpen = path.CountOfPoint() - 2;
        // With four points lastOpen is 2: a looping walk goes from there back to 0, and in reverse
        // from 0 to 2.
        if (next > lastOpen || next < 0) {
            if (!loop) {
                step.pathEnd = true;
                return step;
            }
            next = reverse ? lastOpen : 0;
        }
        SelectSegment(next);
        CZKIMPosition start = reverse ? segment.GetEndPoint() : segment.GetBeginPoint();
        if (!followHeight) start.SetZ(pos.GetZ());
        step.segmentChanged = true;
        step.position = start;
        step.direction = FlatDirection();
        return step;
    }
    if (!followHeight) return step;
    const CZKIMPosition& begin = segment.GetBeginPoint();
    const CZKIMPosition& end = segment.GetEndPoint();
    // Halfway, at t = 5 of 10, between heights 2 and 4 the actor belongs at 3.
    const double z = begin.GetZ() + (t / flatLength) * (end.GetZ() - begin.GetZ());
    if (std::fabs(z - pos.GetZ()) >= kAtEnd) {
        const CZKIMPosition q = flatSegment.GetPtAtParam(t);
        step.position = CZKIMPosition(q.GetX(), q.GetY(), z);
    }
    return step;
}

}  // namespace ZKSmartUnigine
