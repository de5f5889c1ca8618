/*
 * Checks the depth remap, the angle conversions, the plane distances and the box extents with
 * numbers that can be followed by hand. Exact comparison is used where the arithmetic must match
 * to the last bit, and a tolerance where rounding is expected.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/wrap/value/SmallMath.h"

using namespace ZKSmartUnigine;
using namespace Unigine::Math;

namespace {

// Projects a point on the view axis and divides by w, which gives the normalised depth. Points in
// front of the eye have negative eyeZ.
double clipDepth(const mat4& projection, float eyeZ) {
    const vec4 clip = projection * vec4(0, 0, eyeZ, 1);
    return clip.z / clip.w;
}

}  // namespace

TEST(SmallMath, RemappedProjectionsGiveDepthsFromZeroToOne) {
    // Both projections have near 1 and far 100, so eye depths -1 and -100 are the two ends of the
    // range.
    const mat4 projections[] = {perspective(60.0f, 1.0f, 1.0f, 100.0f), ortho(-5, 5, -10, 10, 1.0f, 100.0f)};
    for (const mat4& p : projections) {
        EXPECT_NEAR(clipDepth(p, -1.0f), -1.0, 1e-5);
        const mat4 remapped = RemapProjectionDepth(p);
        EXPECT_NEAR(clipDepth(remapped, -1.0f), 0.0, 1e-5);
        EXPECT_NEAR(clipDepth(remapped, -100.0f), 1.0, 1e-5);
        // The remap may change only the depth row; the x row and the w row must stay bit for bit
        // the same.
        EXPECT_EQ(remapped.getRow(0), p.getRow(0));
        EXPECT_EQ(remapped.getRow(3), p.getRow(3));
    }
}

TEST(SmallMath, DirectionsAndAnglesUseTheSinglePrecisionFactors) {
    struct Case {
        dvec3 direction;
        dvec3 angles;
    };
    // The expected angles repeat the factor literally so that they can be compared exactly; an
    // exact 180 / pi would fail. In the last case the horizontal length is 3 and the height -4,
    // which gives length 5.
    const Case cases[] = {
        {dvec3(0, 0, 0), dvec3(0, 0, 0)},
        {dvec3(0, 0, 5), dvec3(0, std::atan2(5.0, 0.0) * 57.2957763671875, 5)},
        {dvec3(0, 2, 0), dvec3(std::atan2(2.0, 0.0) * 57.2957763671875, 0, 2)},
        {dvec3(-3, 0, -4),
         dvec3(std::atan2(0.0, -3.0) * 57.2957763671875, std::atan2(-4.0, 3.0) * 57.2957763671875, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CvtDirectionToAngles(c.direction), c.angles);
    }
    // With the narrower factor, straight up is about 89.999995 degrees, not exactly 90.
    EXPECT_NEAR(CvtDirectionToAngles(dvec3(0, 0, 5)).y, 90.0, 1e-5);

    const dvec3 directions[] = {dvec3(1, 2, 3), dvec3(-4, 0.5, -2), dvec3(0, -7, 0)};
    // The two factors are not exact inverses of each other, so a round trip is off by a few parts
    // in 1e8; the tolerance grows with the length.
    for (const dvec3& d : directions) {
        const dvec3 back = CvtAnglesToDirection(CvtDirectionToAngles(d));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], d[i], 1e-6 * length(d));
    }
    const dvec3 east = CvtAnglesToDirection(dvec3(90, 0, 2));
    // Elevation 0 makes its cosine 1, leaving distance times the sine of the azimuth.
    EXPECT_NEAR(east.y, 2 * std::sin(90 * 0.01745329238474369), 1e-15);
}

TEST(SmallMath, PlaneDistancesAreSignedAlongTheNormalisedNormal) {
    const SZKUNPlane plane = MakePlane(dvec3(0, 0, 10), dvec3(1, 1, 2));
    // The length 10 of the given normal must not scale the distances: 7 - 2 = 5 above the plane
    // and 0 - 2 = -2 below it.
    EXPECT_EQ(plane.normal, dvec3(0, 0, 1));
    EXPECT_EQ(GetPlaneDistance(plane, dvec3(5, -3, 7)), 5.0);
    EXPECT_EQ(GetPlaneDistance(plane, dvec3(0, 0, 0)), -2.0);

    const SZKUNPlane degenerate = MakePlane(dvec3(0, 0, 0), dvec3(1, 1, 2));
    EXPECT_EQ(degenerate.normal, dvec3(0, 0, 0));
    EXPECT_EQ(GetPlaneDistance(degenerate, dvec3(9, 9, 9)), 0.0);
}

TEST(SmallMath, BoxExtentsAlwaysContainTheViewPoint) {
    // Looking along y with z up, the up distances are the box's z values and the side distances
    // its x values; its y range plays no part.
    const SZKUNPlane view = MakePlane(dvec3(0, 1, 0), dvec3(0, 0, 0));
    const dvec3 up(0, 0, 1);
    struct Case {
        const char* name;
        WorldBoundBox box;
        SZKUNBoxPlaneExtents expected;
    };
    const Case cases[] = {
        // side = view normal x up = (1, 0, 0).
        {"around the view point", WorldBoundBox(dvec3(-2, 5, -1), dvec3(3, 6, 4)), {4, -1, 3, -2}},
        {"wholly above", WorldBoundBox(dvec3(1, 5, 10), dvec3(2, 6, 20)), {20, 0, 2, 0}},
        {"empty", WorldBoundBox(), {0, 0, 0, 0}},
        {"inverted", WorldBoundBox(dvec3(1, 1, 1), dvec3(0, 0, 0)), {0, 0, 0, 0}},
    };
    // The expected values are in the order maxUp, minUp, maxSide, minSide. For the box wholly
    // above, z runs from 10 to 20, yet minUp stays 0 because the view point counts as part of the
    // range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SZKUNBoxPlaneExtents e = GetBoxPlaneExtents(view, c.box, up);
        EXPECT_EQ(e.maxUp, c.expected.maxUp);
        EXPECT_EQ(e.minUp, c.expected.minUp);
        EXPECT_EQ(e.maxSide, c.expected.maxSide);
        EXPECT_EQ(e.minSide, c.expected.minSide);
    }

    // Up along the view normal leaves no side direction: the side range is 0.
    const SZKUNBoxPlaneExtents parallel =
        GetBoxPlaneExtents(view, WorldBoundBox(dvec3(-2, 5, -1), dvec3(3, 6, 4)), dvec3(0, 1, 0));
    // Up is now y, so the greatest distance is the box's maximum y, 6.
    EXPECT_EQ(parallel.maxUp, 6.0);
    EXPECT_EQ(parallel.maxSide, 0.0);
    EXPECT_EQ(parallel.minSide, 0.0);
}
