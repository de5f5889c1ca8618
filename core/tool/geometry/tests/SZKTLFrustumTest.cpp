#include <gtest/gtest.h>

#include <cmath>

#include "core/tool/geometry/CameraRecords.h"
#include "core/tool/geometry/PyramidRecords.h"

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLCamera;
using ZKSmartTool::SZKTLFrustum;

namespace {

// At the origin, looking along +y with +z up, 90 degrees square, near 1, far 100.
SZKTLCamera AlongY()
{
    SZKTLCamera camera;
    camera.position = CZKIMPosition(0, 0, 0);
    camera.direction = CZKIMVector(0, 1, 0);
    camera.up = CZKIMVector(0, 0, 1);
    camera.nearPlane = 1.0;
    camera.farPlane = 100.0;
    camera.fov = M_PI / 2.0;
    camera.aspect = 1.0;
    return camera;
}

}  // namespace

TEST(SZKTLFrustum, TellsBoxesInsideCrossingAndOutside)
{
    const SZKTLFrustum frustum = SZKTLFrustum::FromCamera(AlongY());
    struct Case
    {
        double low[3];
        double high[3];
        bool inside;
    };
    const Case cases[] = {
        {{-1, 50, -1}, {1, 51, 1}, true},       // in the middle
        {{200, 50, -1}, {201, 51, 1}, false},   // right of the right plane
        {{-60, 50, -1}, {-40, 51, 1}, true},    // across the left plane (x = -50 at y = 50)
        {{-1, 0.2, -1}, {1, 0.5, 1}, false},    // between the eye and the near plane
        {{-1, 150, -1}, {1, 160, 1}, false},    // beyond the far plane
        {{-1, 99, -1}, {1, 120, 1}, true},      // across the far plane
        {{-1, 10, 20}, {1, 11, 21}, false},     // above the top plane (z = 10 at y = 10)
        {{-5, -5, -5}, {5, 5, 5}, true},        // around the eye, across the near plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.IntersectsBox(c.low, c.high), c.inside)
            << c.low[0] << " " << c.low[1] << " " << c.low[2];
}

TEST(SZKTLFrustum, NormalsPointInsideWithTheirSignMasks)
{
    const SZKTLFrustum frustum = SZKTLFrustum::FromCamera(AlongY());
    const double point[3] = {0, 50, 0};
    for (const auto& plane : frustum.planes) {
        EXPECT_GT(plane.Distance(point[0], point[1], point[2]), 0.0);
        EXPECT_EQ(plane.positiveMask | plane.negativeMask, 7u);
        EXPECT_EQ(plane.positiveMask & plane.negativeMask, 0u);
    }
    const auto& left = frustum.planes[SZKTLFrustum::kLeft];
    EXPECT_NEAR(left.nx, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(left.ny, std::sqrt(0.5), 1e-12);
    EXPECT_EQ(left.positiveMask, 7u);
    const auto& far = frustum.planes[SZKTLFrustum::kFar];
    EXPECT_EQ(far.negativeMask, 2u);
    EXPECT_DOUBLE_EQ(far.d, 100.0);
}

TEST(SZKTLBorderInfo, BoxSpansTheFootprintFromBottomToTop)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKIMBoundingBox box;
    EXPECT_FALSE(border.GetBox(box));
    EXPECT_TRUE(box.IsEmpty());
    border.border = {CZKIMPosition(0, 0, 7), CZKIMPosition(2, 0, 7), CZKIMPosition(2, 3, 7)};
    border.bottom = 5;
    border.height = -1;
    ASSERT_TRUE(border.GetBox(box));
    EXPECT_EQ(box.LowPt(), CZKIMPosition(0, 0, 4));
    EXPECT_EQ(box.HighPt(), CZKIMPosition(2, 3, 5));
}
