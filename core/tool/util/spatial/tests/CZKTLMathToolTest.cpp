/*
 * Checks the closest-point search on 3D polylines through its public call. Hand-made cases fix the
 * segment choice, ties and the effect of one search on the next, and random walks are compared
 * with a direct measurement of every segment. Both the packed and the float storage of the
 * polyline are covered, which is why tolerances differ between cases. Other tests pin down what
 * the call does to a result list that already has entries.
 */
#include "core/tool/util/spatial/CZKTLMathTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLMathTool;
using ZKSmartTool::SZKTLSearchClosest;

// Uses EXPECT because the ASSERT macros need a function returning void. The list starts empty, so
// its size must equal the number of points.
std::vector<SZKTLSearchClosest> closest(const std::vector<CZKIMPosition>& polyline,
                                        const std::vector<CZKIMPosition>& points) {
    std::vector<SZKTLSearchClosest> results;
    EXPECT_TRUE(CZKTLMathTool::GetClosestPointsOnPolyline3D(CZKIMPolyline3D(polyline), points, results));
    EXPECT_EQ(results.size(), points.size());
    return results;
}

// The tolerance applies to each axis, not to the distance between the positions.
void expectNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance) {
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

TEST(CZKTLMathToolTest, NeedsTwoPoints) {
    // The one entry put in beforehand shows that a refused polyline leaves the list as it was.
    std::vector<SZKTLSearchClosest> results(1);
    EXPECT_FALSE(
        CZKTLMathTool::GetClosestPointsOnPolyline3D(CZKIMPolyline3D({{1, 2, 3}}), {{0, 0, 0}}, results));
    EXPECT_FALSE(CZKTLMathTool::GetClosestPointsOnPolyline3D(CZKIMPolyline3D(), {{0, 0, 0}}, results));
    EXPECT_EQ(results.size(), 1u);
    // Having no points to search is a success that adds nothing.
    EXPECT_TRUE(
        CZKTLMathTool::GetClosestPointsOnPolyline3D(CZKIMPolyline3D({{0, 0, 0}, {1, 0, 0}}), {}, results));
    EXPECT_EQ(results.size(), 1u);
}

TEST(CZKTLMathToolTest, SmallPolylinesAreStoredAtSixteenBitPrecision) {
    // 100.123 lies between two quantization steps of the packed form; floats keep it.
    const CZKIMPosition middle(100.123, 0, 0);
    const auto packed = closest({{0, 0, 0}, middle, {327, 0, 0}}, {{50, 5, 0}});
    // Only the last x differs: an extent of 327 is expected in packed form, 327.5 in float form.
    const auto full = closest({{0, 0, 0}, middle, {327.5, 0, 0}}, {{50, 5, 0}});
    ASSERT_EQ(packed[0].segmentIndex, 0);
    ASSERT_EQ(full[0].segmentIndex, 0);
    // Segment 0 ends at the middle vertex, so its end point reads back the coordinate as stored.
    // The bound 327 / 32767 is about 0.01.
    const double packedX = packed[0].segment.GetEndPoint().GetX();
    EXPECT_NE(packedX, double(float(100.123)));
    EXPECT_NEAR(packedX, 100.123, 327.0 / 32767);
    EXPECT_EQ(full[0].segment.GetEndPoint().GetX(), double(float(100.123)));
}

TEST(CZKTLMathToolTest, FindsTheNearestSegmentOfEachPoint) {
    struct Expected {
        int segment;
        // Left out where only the segment number matters.
        std::optional<CZKIMPosition> closest;
        double tolerance = 1e-3;
        std::optional<CZKIMPosition> segmentEnd = std::nullopt;
    };
    struct Case {
        const char* name;
        std::vector<CZKIMPosition> polyline;
        std::vector<CZKIMPosition> points;  // searched in this order
        std::vector<Expected> expected;
    };
    // In the tie case (999, 1, 0) is exactly 1 away from both (999, 0, 0) and (1000, 1, 0). In the
    // case with points on the polyline, (10, 0, 0) is the corner shared by both segments and must
    // go to segment 0.
    const Case cases[] = {
        {"two points always give segment zero",
         {{0, 0, 0}, {10, 0, 0}},
         {{-5, 3, 0}, {5, 1, 1}, {50, -2, 0}},
         {{0, CZKIMPosition(0, 0, 0), 1e-9}, {0, CZKIMPosition(5, 0, 0), 0.01}, {0, CZKIMPosition(10, 0, 0), 0.01}}},
        {"equal distances go to the earlier segment",
         {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}},
         {{999, 1, 0}},
         {{0, CZKIMPosition(999, 0, 0), 1e-3, CZKIMPosition(1000, 0, 0)}}},
        {"far points still find the nearest segment",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         {{1001, 0.5, 0}, {0.5, -1000, 0}},
         {{1, CZKIMPosition(1, 0.5, 0)}, {0, CZKIMPosition(0.5, 0, 0)}}},
        {"points on the polyline do not stall the next search",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {{4, 0, 0}, {6, 0, 0}, {10, 0, 0}, {10, 5, 0}, {3, 0.5, 0}},
         {{0, std::nullopt}, {0, CZKIMPosition(6, 0, 0)}, {0, std::nullopt}, {1, CZKIMPosition(10, 5, 0)},
          {0, std::nullopt}}},
        // Segment 0 runs diagonally past the first search box (half-size 2 about
        // the origin) at about 72 units; segment 2 lies 3 units away, outside it.
        {"the nearest segment, not the first met",
         {{1.9, 0, 100}, {100, 0, 1.9}, {3, -10, 0}, {3, 10, 0}},
         {{0, 0, 0}},
         {{2, CZKIMPosition(3, 0, 0), 0.01}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All points of a case go into one call, so a search that depended on the previous point's
        // outcome would show up here.
        const auto results = closest(c.polyline, c.points);
        ASSERT_EQ(results.size(), c.expected.size());
        for (size_t i = 0; i < results.size(); ++i) {
            const Expected& e = c.expected[i];
            EXPECT_EQ(results[i].segmentIndex, e.segment) << i;
            if (e.closest) expectNear(results[i].closestPoint, *e.closest, e.tolerance);
            if (e.segmentEnd) expectNear(results[i].segment.GetEndPoint(), *e.segmentEnd, 1e-9);
        }
    }
}

TEST(CZKTLMathToolTest, MatchesMeasuringEverySegment) {
    struct Case {
        const char* name;
        double step;       // of the random walk
        double tolerance;  // rounding of the stored vertices
    };
    // A walk of 300 steps of at most 0.5 spans no more than 150 on an axis, well below the 327
    // that the precision test expects to be packed.
    const Case cases[] = {{"float form", 50, 1e-3}, {"packed form", 0.5, 2e-3}};
    for (const Case& c : cases) {
        // The fixed seed repeats the same walk on every run with a given standard library.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> step(-c.step, c.step);
        std::vector<CZKIMPosition> polyline = {{0, 0, 0}};
        for (int i = 0; i < 300; ++i) {
            // Taken anew on each pass, because push_back may reallocate and leave an older
            // reference dangling.
            const CZKIMPosition& last = polyline.back();
            polyline.push_back(
                {last.GetX() + step(random), last.GetY() + step(random), last.GetZ() + step(random) / 4});
        }
        std::vector<CZKIMPosition> points;
        for (int i = 0; i < 200; ++i) points.push_back({step(random) * 10, step(random) * 10, step(random)});
        const auto results = closest(polyline, points);
        for (size_t i = 0; i < points.size(); ++i) {
            double best = INFINITY;
            for (size_t k = 0; k + 1 < polyline.size(); ++k) {
                const CZKIMPosition& a = polyline[k];
                const auto ab = polyline[k + 1] - a;
                // Projects the point on the segment and clamps to its ends. From (0, 0, 0) to (10,
                // 0, 0), the point (-5, 3, 0) gives -50 / 100 = -0.5, which becomes 0, the start.
                const double t = std::clamp(((points[i] - a) % ab) / (ab % ab), 0.0, 1.0);
                best = std::min(best, points[i].DistToPt(a + ab * t));
            }
            // Compares distances rather than segment numbers, since rounding of the stored
            // vertices may favour a neighbour that is practically as near.
            EXPECT_NEAR(points[i].DistToPt(results[i].closestPoint), best, c.tolerance) << c.name << " " << i;
        }
    }
}

TEST(CZKTLMathToolTest, AppendsAfterEarlierResults) {
    std::vector<SZKTLSearchClosest> results(2);
    // Marks an earlier entry, so that overwriting it would be noticed.
    results[1].segmentIndex = 77;
    ASSERT_TRUE(CZKTLMathTool::GetClosestPointsOnPolyline3D(
        CZKIMPolyline3D({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), {{1.5, 0.5, 0}}, results));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].segmentIndex, 77);
    // The point lies 0.5 from segment 1 and about 0.71 from segment 0; the number counts within
    // this polyline, not within the list.
    EXPECT_EQ(results[2].segmentIndex, 1);
}

}  // namespace
