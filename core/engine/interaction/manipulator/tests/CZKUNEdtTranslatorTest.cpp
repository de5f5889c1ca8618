#include "core/engine/interaction/manipulator/CZKUNEdtTranslator.h"

#include "core/engine/interaction/manipulator/tests/GizmoFixture.h"

using ZKSmartUnigine::CZKUNEdtTranslator;

namespace {

class MoveGizmo : public GizmoTest {
protected:
    // The object starts off the 0.1 lattice in x.
    const dvec3 m_start{0.05, 0, 0};
};

}  // namespace

// Seen from (4, -5, 3) the squares lie on the camera's side: X+, Y-, Z+.
TEST_F(MoveGizmo, DragsMoveByTheSnappedProjectionOfTheScreenDelta) {
    const dvec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        const char* name;
        // Press point: the centre plus these multiples of the world scale.
        dvec3 press;
        // World travel on the drag plane, and the position it must give.
        dvec3 travel;
        int handle;
        dvec3 expected;
        const char* label;
    };
    const Case cases[] = {
        {"X arrow", X * 0.5, X * 0.12, CZKUNEdtTranslator::HandleX, {0.2, 0, 0}, "+0.150"},
        {"X arrow back", X * 0.5, X * -0.27, CZKUNEdtTranslator::HandleX, {-0.2, 0, 0}, "-0.250"},
        {"Y arrow", Y * 0.5, Y * -0.3, CZKUNEdtTranslator::HandleY, {0.05, -0.3, 0}, "-0.300"},
        {"Z arrow", Z * 0.5, Z * 0.4, CZKUNEdtTranslator::HandleZ, {0.05, 0, 0.4}, "+0.400"},
        {"XY square",
         (X - Y) * 0.15,
         dvec3(0.25, -0.2, 0),
         CZKUNEdtTranslator::HandleXY,
         {0.3, -0.2, 0},
         nullptr},
        {"XZ square",
         (X + Z) * 0.15,
         dvec3(0.35, 0, 0.1),
         CZKUNEdtTranslator::HandleXZ,
         {0.4, 0, 0.1},
         nullptr},
        // x is not dragged and keeps its value off the lattice.
        {"YZ square",
         (Z - Y) * 0.15,
         dvec3(0, 0.2, -0.3),
         CZKUNEdtTranslator::HandleYZ,
         {0.05, 0.2, -0.3},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make<CZKUNEdtTranslator>(Unigine::Math::translate(m_start));
        MoveTo(dvec3(5, 5, 0));
        const dvec3 press = m_start + c.press * WorldScaleAt(m_start);
        MoveTo(PixelOf(press));
        ASSERT_TRUE(m_gizmo->IsActive());
        Press();
        MoveTo(PixelOf(press + c.travel));
        ExpectNear(ObjectTransform(), Unigine::Math::translate(c.expected), 1e-6, c.name);
        if (c.label) {
            EXPECT_EQ(Labels(), std::vector<std::string>{c.label});
        }
        // The arrows of the handle's axes are drawn yellow while it is dragged.
        EXPECT_EQ(YellowLines(1), c.handle <= CZKUNEdtTranslator::HandleZ ? 1 : 2);
        Release();
    }
}

// A drag frame in which the drag plane has no usable hit is skipped; the drag
// goes on from where it stood once the view allows it again.
TEST_F(MoveGizmo, DegenerateViewsLeaveTheTransformAsItStood) {
    struct Case {
        const char* name;
        dvec3 press;
        dvec3 travel;
        // The camera of the middle frame, and the mouse there.
        dvec3 eye;
        dvec3 mouse;
        dvec3 expected;
    };
    const dvec3 centreRow(Width / 2 + 37, Height / 2, 0);
    const Case cases[] = {
        // Looking along the X axis: the arrow's drag plane has no normal.
        {"X arrow seen end-on", {0.5, 0, 0}, {0.15, 0, 0}, {8.05, 0, 0}, centreRow, {0.2, 0, 0}},
        // The camera in the XY plane sees the square edge-on.
        {"XY square edge-on", {0.15, -0.15, 0}, {0.25, -0.2, 0}, {4, -5, 0}, centreRow, {0.3, -0.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make<CZKUNEdtTranslator>(Unigine::Math::translate(m_start));
        MoveTo(dvec3(5, 5, 0));
        const dvec3 press = m_start + c.press * WorldScaleAt(m_start);
        MoveTo(PixelOf(press));
        Press();
        MoveTo(PixelOf(press + c.travel * 0.5));
        const dmat4 before = ObjectTransform();
        EXPECT_NE(before.m03, m_start.x + 0.0) << "the first half of the drag moved nothing";

        LookFrom(c.eye, m_start);
        MoveTo(c.mouse);
        EXPECT_TRUE(IsFiniteTransform(ObjectTransform()));
        ExpectNear(ObjectTransform(), before, 0.0, "degenerate frame");

        LookFrom(dvec3(EyeX, EyeY, EyeZ));
        MoveTo(PixelOf(press + c.travel));
        ExpectNear(ObjectTransform(), Unigine::Math::translate(c.expected), 1e-6,
                   "after the degenerate frame");
        Release();
    }
}

TEST_F(MoveGizmo, HandlesAreHitWhereTheyAreDrawn) {
    Make<CZKUNEdtTranslator>(Unigine::Math::translate(m_start));
    MoveTo(dvec3(5, 5, 0));
    ASSERT_FALSE(m_gizmo->IsActive());
    // The arrow shafts, X, Y and Z, are the lines drawn over the rest.
    std::vector<DrawnLine> shafts;
    for (const DrawnLine& line : DrawnLines())
        if (line.order == 1) shafts.push_back(line);
    ASSERT_EQ(shafts.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        MoveTo((shafts[k].a + shafts[k].b) * 0.5);
        EXPECT_TRUE(m_gizmo->IsActive());
        EXPECT_EQ(YellowLines(1), 1);
    }
    // Each square fill, drawn as a polygon, is hovered at its middle.
    const auto canvas = Canvas();
    MoveTo(dvec3(5, 5, 0));
    for (int square = 0; square < 3; ++square) {
        dvec3 middle;
        for (int i = 0; i < 4; ++i) middle = middle + dvec3(canvas->getPolygonPoint(square, i)) * 0.25;
        MoveTo(middle);
        EXPECT_TRUE(m_gizmo->IsActive()) << square;
        EXPECT_EQ(canvas->getPolygonColor(square), Unigine::Math::vec4(1, 1, 0, 0.25f)) << square;
    }
}

TEST_F(MoveGizmo, AxisMaskLimitsTheHandlesDrawnAndPicked) {
    auto& gizmo = Make<CZKUNEdtTranslator>(Unigine::Math::translate(m_start));
    gizmo.SetAxisMask(3);
    MoveTo(dvec3(5, 5, 0));
    int shafts = 0;
    for (const DrawnLine& line : DrawnLines()) shafts += line.order == 1 ? 1 : 0;
    EXPECT_EQ(shafts, 2);
    const double s = WorldScaleAt(m_start);
    MoveTo(PixelOf(m_start + dvec3(0, 0, 0.5 * s)));
    EXPECT_FALSE(gizmo.IsActive()) << "the Z arrow is off";
    MoveTo(PixelOf(m_start + dvec3(0, 0.15 * s, 0.15 * s) * -1.0 + dvec3(0, 0, 0.3 * s)));
    EXPECT_FALSE(gizmo.IsActive()) << "the YZ square is off";
    MoveTo(PixelOf(m_start + dvec3(0.15 * s, -0.15 * s, 0)));
    EXPECT_TRUE(gizmo.IsActive());
}

// From the negative side of X the squares move to x < 0, but not while a
// handle is active: the side signs are taken in frames with no active handle.
TEST_F(MoveGizmo, SquaresFaceTheCameraOnlyBetweenDrags) {
    Make<CZKUNEdtTranslator>(Unigine::Math::translate(m_start));
    MoveTo(dvec3(5, 5, 0));
    const double s = WorldScaleAt(m_start);
    const dvec3 square = m_start + dvec3(0.15, -0.15, 0) * s;
    MoveTo(PixelOf(square));
    Press();
    ASSERT_TRUE(m_gizmo->IsActive());
    LookFrom(dvec3(-4, -5, 3), m_start);
    Frame();
    const auto canvas = Canvas();
    EXPECT_GT(canvas->getPolygonPoint(0, 1).x, canvas->getPolygonPoint(0, 0).x)
        << "still on x > 0 while dragged";
    Release();
    MoveTo(dvec3(5, 5, 0));
    EXPECT_LT(canvas->getPolygonPoint(0, 1).x, canvas->getPolygonPoint(0, 0).x);
}
