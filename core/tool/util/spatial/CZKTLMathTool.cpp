#include "core/tool/util/spatial/CZKTLMathTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/tool/util/spatial/SpatialFactory.h"
#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/SpatialScene.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"

namespace ZKSmartTool {

using ZKIM::ALGORITHM::CZKIMCurveAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

using Spatial = glm::PrimitiveSpatial<double, 0>;

// Geometry whose box extent stays within this is stored in the 16-bit packed form.
constexpr double kMaxPackedExtent = 327.0;
// Half-size of the first search box before it is doubled.
constexpr double kInitialHalfSize = 1.0;
// Below this a search box has too small a diagonal to find anything.
constexpr double kSmallestSeed = 1e-7;
// Relative slack for the float boxes of the index, which may round inward by half a unit in the last place.
constexpr double kFloatSlack = 2.5e-7;

struct Candidate {
    int32_t segmentIndex = 0;
    CZKIMLineSegment segment;
    CZKIMPosition closest;
    double distance = 0;
};

// Segment k of the polyline is element k: points p0, p1, p1, p2, ... welded into indices.
std::unique_ptr<Spatial> buildSegmentIndex(const std::vector<CZKIMPosition>& points) {
    const uint32_t segments = uint32_t(points.size() - 1);
    auto primitive = std::make_unique<glm::FloatPrimitive>();
    primitive->ResizeVertices(segments * 6, false);
    float* xyz = primitive->VertexData();
    for (uint32_t k = 0; k < segments; ++k) {
        for (int end = 0; end < 2; ++end) {
            const CZKIMPosition& p = points[k + end];
            float* vertex = xyz + (size_t(k) * 2 + end) * 3;
            vertex[0] = float(p.GetX());
            vertex[1] = float(p.GetY());
            vertex[2] = float(p.GetZ());
        }
    }
    primitive->WeldVertices();
    primitive->UpdateBox();

    const glm::Box3<double>& box = primitive->GetBox();
    const double extent =
        std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]});
    if (extent <= kMaxPackedExtent) return glm::CreateSegmentSpatial(*primitive);
    auto spatial = std::make_unique<glm::FloatSegmentSpatial>(std::move(primitive));
    spatial->BuildTree();
    return spatial;
}

Candidate measure(const glm::Primitive<double, 0>& primitive, uint32_t element, const CZKIMPosition& q) {
    const glm::Vec3<double> a = primitive.GetVertex(primitive.GetIndex(2 * element));
    const glm::Vec3<double> b = primitive.GetVertex(primitive.GetIndex(2 * element + 1));
    Candidate candidate;
    candidate.segmentIndex = int32_t(element);
    candidate.segment.SetBeginPoint(CZKIMPosition(a.x, a.y, a.z));
    candidate.segment.SetEndPoint(CZKIMPosition(b.x, b.y, b.z));
    candidate.closest = CZKIMCurveAlgorithm::GetClosePtOnCurveByEx(q, candidate.segment, 0);
    candidate.distance = q.DistToPt(candidate.closest);
    return candidate;
}

// The segments whose boxes meet the box of half-size `halfSize` around q, in hit order.
std::vector<uint32_t> segmentsNear(const SpatialScene& scene, const CZKIMPosition& q, double halfSize) {
    SpatialQuery query;
    query.boxMode = true;
    query.triangles = false;
    const CZKIMVector half(halfSize, halfSize, halfSize);
    const CZKIMPosition lo = q - half;
    const CZKIMPosition hi = q + half;
    query.box = glm::Box3<double>({lo.GetX(), lo.GetY(), lo.GetZ()}, {hi.GetX(), hi.GetY(), hi.GetZ()});
    SpatialQueryResult result;
    scene.Query(query, result);
    std::vector<uint32_t> elements;
    for (const SpatialHit& hit : result.hits)
        elements.insert(elements.end(), hit.elements.begin(), hit.elements.end());
    return elements;
}

// The first candidate at the smallest distance.
Candidate nearestOf(const glm::Primitive<double, 0>& primitive, const std::vector<uint32_t>& elements,
                    const CZKIMPosition& q) {
    Candidate best = measure(primitive, elements.front(), q);
    for (size_t i = 1; i < elements.size(); ++i) {
        Candidate candidate = measure(primitive, elements[i], q);
        if (candidate.distance < best.distance) best = candidate;
    }
    return best;
}

std::vector<uint32_t> allSegments(const glm::Primitive<double, 0>& primitive) {
    std::vector<uint32_t> elements(primitive.GetIndexCount() / 2);
    for (uint32_t k = 0; k < elements.size(); ++k) elements[k] = k;
    return elements;
}

double magnitudeOf(const glm::Box3<double>& box, const CZKIMPosition& q) {
    double magnitude = std::max({std::fabs(q.GetX()), std::fabs(q.GetY()), std::fabs(q.GetZ())});
    for (int axis = 0; axis < 3; ++axis)
        magnitude = std::max({magnitude, std::fabs(box.min[axis]), std::fabs(box.max[axis])});
    return magnitude;
}

// Doubles the search box until it meets a segment; then, when the nearest candidate
// lies farther than the box reaches, searches again with a box that holds every
// segment that could be nearer, so the result is the nearest segment.
Candidate nearestSegment(const SpatialScene& scene, const glm::Primitive<double, 0>& primitive,
                         const CZKIMPosition& q, double& halfSize) {
    std::vector<uint32_t> elements;
    while (elements.empty()) {
        halfSize *= 2;
        if (!std::isfinite(halfSize)) {
            elements = allSegments(primitive);  // non-finite input meets no box
            break;
        }
        elements = segmentsNear(scene, q, halfSize);
    }
    Candidate best = nearestOf(primitive, elements, q);
    if (!std::isfinite(halfSize) || !std::isfinite(best.distance)) return best;

    const double slack = kFloatSlack * (magnitudeOf(primitive.GetBox(), q) + best.distance) + 1e-9;
    if (best.distance + slack <= halfSize) return best;
    const std::vector<uint32_t> closer = segmentsNear(scene, q, best.distance + slack);
    return closer.empty() ? best : nearestOf(primitive, closer, q);
}

}  // namespace

bool CZKTLMathTool::GetClosestPointsOnPolyline3D(const CZKIMPolyline3D& polyline,
                                                 const std::vector<CZKIMPosition>& points,
                                                 std::vector<SZKTLSearchClosest>& results) {
    if (polyline.CountOfPoint() < 2) return false;
    SpatialScene scene;
    const Spatial* index = scene.AddSpatial(buildSegmentIndex(polyline.GetPoints()));
    const glm::Primitive<double, 0>& primitive = *index->GetPrimitive();

    double seed = kInitialHalfSize;
    for (const CZKIMPosition& q : points) {
        double halfSize = seed;
        const Candidate best = nearestSegment(scene, primitive, q, halfSize);
        SZKTLSearchClosest record;
        record.segmentIndex = best.segmentIndex;
        record.closestPoint = best.closest;
        record.segment = best.segment;
        results.push_back(record);
        // The next point starts from this distance, but never from 0: a point on the
        // polyline would leave nothing to double.
        seed = std::isfinite(best.distance) ? std::max(best.distance, kSmallestSeed) : kInitialHalfSize;
    }
    return true;
}

}  // namespace ZKSmartTool
