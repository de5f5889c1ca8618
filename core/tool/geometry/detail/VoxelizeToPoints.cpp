/*
 * Turns a triangle mesh into the centres of the grid voxels it touches. For each usable triangle a
 * range of grid centres around its bounding box is tried, triangleOverlapsBox decides on each, and
 * addCentre drops those its bucket already holds. The centres lie on whole multiples of the voxel
 * size, whatever the triangle, so neighbouring triangles propose the same voxels.
 */
#include "core/tool/geometry/detail/VoxelizeToPoints.h"

#include <algorithm>
#include <cmath>

namespace ZKSmartTool::detail {

namespace {

// Must stay a power of two: bucketOf uses the count minus one as a bit mask.
constexpr std::size_t kBucketCount = 4096;
constexpr float kMinTriangleArea = 1e-7f;
constexpr float kSameCentre = 1e-7f;

Float3 sub(const Float3& a, const Float3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Float3 cross(const Float3& a, const Float3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Float3& a, const Float3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Separating-axis test of a triangle (relative to the box centre) against a box of half-extents h
// (Akenine-Möller): nine edge cross axes, the three box axes, then the triangle's plane.
bool triangleOverlapsBox(const Float3 v[3], const Float3& h)
{
    const Float3 edges[3] = {sub(v[1], v[0]), sub(v[2], v[1]), sub(v[0], v[2])};
    for (const Float3& e : edges)
        for (int axis = 0; axis < 3; ++axis) {
            Float3 unit = {0.0f, 0.0f, 0.0f};
            unit[axis] = 1.0f;
            // An edge parallel to the unit axis gives a zero vector here; the projections and the
            // radius are then 0, and the strict comparisons below do not separate on it.
            const Float3 a = cross(unit, e);
            const float p0 = dot(a, v[0]);
            const float p1 = dot(a, v[1]);
            const float p2 = dot(a, v[2]);
            const float radius = h[0] * std::abs(a[0]) + h[1] * std::abs(a[1]) + h[2] * std::abs(a[2]);
            if (std::min({p0, p1, p2}) > radius || std::max({p0, p1, p2}) < -radius)
                return false;
        }
    for (int axis = 0; axis < 3; ++axis) {
        const float low = std::min({v[0][axis], v[1][axis], v[2][axis]});
        const float high = std::max({v[0][axis], v[1][axis], v[2][axis]});
        if (low > h[axis] || high < -h[axis])
            return false;
    }
    const Float3 normal = cross(edges[0], edges[1]);
    Float3 vmin;
    Float3 vmax;
    // Of the box corners, vmax is the one farthest along the normal and vmin the opposite one,
    // both taken relative to a point of the plane. The plane misses the box when vmin is already
    // in front of it or vmax still behind it; touching counts as overlap.
    for (int axis = 0; axis < 3; ++axis) {
        const float reach = normal[axis] > 0.0f ? h[axis] : -h[axis];
        vmin[axis] = -reach - v[0][axis];
        vmax[axis] = reach - v[0][axis];
    }
    if (dot(normal, vmin) > 0.0f)
        return false;
    return dot(normal, vmax) >= 0.0f;
}

float sign(float p)
{
    return p < 0.0f ? -1.0f : 1.0f;
}

// Spatial hash of Teschner et al.; the products are single precision.
std::size_t bucketOf(const Float3& p)
{
    const auto x = static_cast<std::int64_t>(p[0] * 73856093.0f);
    const auto y = static_cast<std::int64_t>(p[1] * 19349663.0f);
    const auto z = static_cast<std::int64_t>(p[2] * 83492791.0f);
    // The mask keeps the low 12 bits, so negative coordinates also land in 0 to 4095.
    return static_cast<std::size_t>((x ^ y ^ z) & static_cast<std::int64_t>(kBucketCount - 1));
}

void addCentre(std::vector<std::vector<Float3>>& buckets, const Float3& centre)
{
    auto& bucket = buckets[bucketOf(centre)];
    for (const Float3& known : bucket)
        if (std::abs(known[0] - centre[0]) < kSameCentre && std::abs(known[1] - centre[1]) < kSameCentre &&
            std::abs(known[2] - centre[2]) < kSameCentre)
            return;
    bucket.push_back(centre);
}

}  // namespace

std::vector<Float3> VoxelizeToPoints(const std::vector<Float3>& positions, const std::vector<std::int32_t>& indices,
                                     const Float3& voxelSize, float precision)
{
    std::vector<Float3> centres;
    // Written as a negation so that a NaN size is refused as well.
    if (!(voxelSize[0] > 0.0f && voxelSize[1] > 0.0f && voxelSize[2] > 0.0f))
        return centres;
    const Float3 half = {voxelSize[0] / 2.0f + precision, voxelSize[1] / 2.0f + precision,
                         voxelSize[2] / 2.0f + precision};
    std::vector<std::vector<Float3>> buckets(kBucketCount);
    const auto n = static_cast<std::int64_t>(positions.size());
    // A trailing group of fewer than three indices is left out.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (std::any_of(indices.begin() + t, indices.begin() + t + 3,
                        [n](std::int32_t id) { return id < 0 || id >= n; }))
            continue;
        const Float3 corners[3] = {positions[indices[t]], positions[indices[t + 1]], positions[indices[t + 2]]};
        const Float3 normal = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]));
        if (0.5f * std::sqrt(dot(normal, normal)) < kMinTriangleArea)
            continue;

        float low[3];
        long steps[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float s = voxelSize[axis];
            const float lo = std::min({corners[0][axis], corners[1][axis], corners[2][axis]});
            const float hi = std::max({corners[0][axis], corners[1][axis], corners[2][axis]});
            // Half a voxel is added away from zero before rounding outwards. With s = 1, lo = 0.2
            // gives floor(0.7) = 0 and hi = 1.3 gives ceil(1.8) = 2, so the centres 0, 1 and 2 are
            // tried; lo = -0.2 gives floor(-0.7) = -1. Surplus centres are weeded out by the
            // overlap test.
            low[axis] = std::floor((lo + sign(lo) * s / 2.0f) / s) * s;
            const float high = std::ceil((hi + sign(hi) * s / 2.0f) / s) * s;
            // Whole steps from low to high, both included, free of accumulated rounding.
            steps[axis] = std::lround((high - low[axis]) / s);
        }
        for (long i = 0; i <= steps[0]; ++i)
            for (long j = 0; j <= steps[1]; ++j)
                for (long k = 0; k <= steps[2]; ++k) {
                    const Float3 centre = {low[0] + static_cast<float>(i) * voxelSize[0],
                                           low[1] + static_cast<float>(j) * voxelSize[1],
                                           low[2] + static_cast<float>(k) * voxelSize[2]};
                    // The overlap test takes the box as centred on the origin, so the triangle is
                    // moved instead.
                    const Float3 relative[3] = {sub(corners[0], centre), sub(corners[1], centre),
                                                sub(corners[2], centre)};
                    if (triangleOverlapsBox(relative, half))
                        addCentre(buckets, centre);
                }
    }
    for (const auto& bucket : buckets)
        centres.insert(centres.end(), bucket.begin(), bucket.end());
    return centres;
}

}  // namespace ZKSmartTool::detail
