/*
 * Checks the view that looks straight down on a box, first as plain values from GetTopView and
 * then as applied to a camera by CreateTopViewCamera. The expected numbers are worked out by hand
 * from the box corners. Boxes without width or depth get their own cases, because an orthographic
 * projection divides by both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/wrap/util/TopViewCamera.h"

using namespace ZKSmartUnigine;
using namespace Unigine::Math;

namespace {

bool allFinite(const mat4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.get()[i])) return false;
    return true;
}

}  // namespace

TEST(TopViewCamera, StandsAboveTheBoxAndReachesJustBelowIt) {
    const SZKUNTopView view = GetTopView(WorldBoundBox(dvec3(0, 0, 0), dvec3(10, 20, 5)));
    // The eye is over the middle of the box, 2000 above its top: 5 + 2000 = 2005.
    EXPECT_EQ(view.position, dvec3(5, 10, 2005));
    // The half sizes 5 and 10 bound the view; the far distance 2006 is the 2005 down to the box's
    // bottom at 0 plus 1.
    EXPECT_EQ(view.projection, ortho(-5, 5, -10, 10, 0, 2006));
    EXPECT_EQ(view.modelview, dmat4::IDENTITY);

    // The box's corners land on the edges of clip space.
    const vec4 corner = view.projection * vec4(5, 10, -2006, 1);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.z, 1.0f);
}

TEST(TopViewCamera, DegenerateBoxesGiveFiniteValues) {
    struct Case {
        const char* name;
        WorldBoundBox box;
        dvec3 position;
    };
    // One flat side is enough: the wall is 10 long in x but has no extent in y, so it too must get
    // the identity projection. Its eye height is 30 + 2000.
    const Case cases[] = {
        {"empty", WorldBoundBox(), dvec3(0, 0, 2000)},
        {"a point", WorldBoundBox(dvec3(1, 2, 3), dvec3(1, 2, 3)), dvec3(1, 2, 2003)},
        {"a wall along x", WorldBoundBox(dvec3(0, 4, 0), dvec3(10, 4, 30)), dvec3(5, 4, 2030)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SZKUNTopView view = GetTopView(c.box);
        EXPECT_TRUE(allFinite(view.projection));
        EXPECT_EQ(view.projection, mat4::IDENTITY);
        EXPECT_EQ(view.position, c.position);
    }
}

TEST(TopViewCamera, CameraTakesTheValues) {
    const WorldBoundBox box(dvec3(0, 0, 0), dvec3(10, 20, 5));
    const Unigine::Ptr<Unigine::Camera> camera = CreateTopViewCamera(box);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->getProjection(), GetTopView(box).projection);
    EXPECT_EQ(camera->getPosition(), dvec3(5, 10, 2005));
    // Looking straight down: a point below the eye lies on the view axis.
    const dvec3 seen = camera->getModelview() * dvec3(5, 10, 0);
    EXPECT_DOUBLE_EQ(seen.x, 0.0);
    EXPECT_DOUBLE_EQ(seen.y, 0.0);
    // The depth is negative because the view looks along negative z: 0 - 2005.
    EXPECT_DOUBLE_EQ(seen.z, -2005.0);
}
