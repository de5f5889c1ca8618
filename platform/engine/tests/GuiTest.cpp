#include <gtest/gtest.h>

#include "platform/engine/Gui.h"
#include "platform/engine/tests/LogCapture.h"

using namespace Unigine;
using Math::vec3;

namespace {

// A square of the given corners, clockwise on screen unless reversed.
int addSquare(WidgetCanvas& canvas, int order, float x0, float y0, float x1, float y1,
              bool reversed = false) {
    const int id = canvas.addPolygon(order);
    const vec3 corners[] = {vec3(x0, y0, 0), vec3(x1, y0, 0), vec3(x1, y1, 0), vec3(x0, y1, 0)};
    for (int i = 0; i < 4; ++i) canvas.addPolygonPoint(id, corners[reversed ? 3 - i : i]);
    return id;
}

}  // namespace

TEST(EngineGui, PolygonHitsFollowCullingOrderAndAge) {
    LogCapture log;
    const auto canvas = WidgetCanvas::create(Gui::get());
    const int base = addSquare(*canvas, 0, 0, 0, 100, 100);
    const int back = addSquare(*canvas, 5, 10, 10, 30, 30, true);
    const int top = addSquare(*canvas, 2, 50, 50, 90, 90);
    const int newer = addSquare(*canvas, 2, 60, 60, 70, 70);
    const int indexed = canvas->addPolygon(9);
    for (const vec3& p : {vec3(0, 200, 0), vec3(20, 200, 0), vec3(20, 220, 0), vec3(0, 220, 0)})
        canvas->addPolygonPoint(indexed, p);
    for (int index : {0, 1, 2}) canvas->addPolygonIndex(indexed, index);

    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {5, 5, base},   {20, 20, base},     {55, 55, top}, {65, 65, newer},
        {150, 150, -1}, {15, 205, indexed}, {2, 218, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas->getPolygonIntersection(c.x, c.y), c.expected) << c.x << "," << c.y;

    canvas->setPolygonTwoSided(back, 1);
    EXPECT_EQ(canvas->getPolygonIntersection(20, 20), back);
    canvas->setPolygonOrder(back, -1);
    EXPECT_EQ(canvas->getPolygonIntersection(20, 20), base);
    canvas->removePolygon(newer);
    EXPECT_EQ(canvas->getPolygonIntersection(65, 65), top);

    canvas->setTransform(Math::translate(vec3(1000, 0, 0)));
    EXPECT_EQ(canvas->getPolygonIntersection(5, 5), -1);
    EXPECT_EQ(canvas->getPolygonIntersection(1005, 5), base);
    EXPECT_EQ(canvas->getNumPolygons(), 4);
    EXPECT_TRUE(log.errors.empty());
    canvas->setPolygonColor(newer, Math::vec4());
    EXPECT_EQ(log.errors.size(), 1u);
}
