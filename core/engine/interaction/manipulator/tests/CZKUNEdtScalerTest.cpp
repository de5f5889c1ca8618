/*
 * Checks how the scale gizmo turns mouse travel on screen into scale factors, for a single axis
 * and for all three at once, and how it behaves in views where an axis or plane degenerates. The
 * drag tests create a gizmo on an object of known centre and scale, hover a handle, press, move
 * and compare the whole transform with one built by Scaled(). Other tests tie picking to what is
 * drawn, to the axis mask and to the labels.
 */
#include "core/engine/interaction/manipulator/CZKUNEdtScaler.h"

#include "core/engine/interaction/manipulator/tests/GizmoFixture.h"

using ZKSmartUnigine::CZKUNEdtScaler;

namespace {

// The object stands off the origin and has unequal scales, so a drag that shifted it or added to
// the scales instead of multiplying them would show in the comparison.
class ScaleGizmo : public GizmoTest {
protected:
    dmat4 Scaled(const dvec3& factors) const {
        return Unigine::Math::translate(m_centre) * Unigine::Math::scale(factors);
    }
    // The unit direction on screen of the world direction at the centre.
    dvec3 ScreenDirection(const dvec3& direction) const {
        // A straight line stays straight in perspective, so the direction found at the centre also
        // holds for a press further out on the axis. A direction along the view ray has no length
        // on screen and cannot be used here.
        return Unigine::Math::normalize(PixelOf(m_centre + direction) - PixelOf(m_centre));
    }
    const dvec3 m_centre{0.05, 0, 0};
    const dvec3 m_startScale{2, 1, 1};
};

}  // namespace

// Seen from (4, -5, 3) the Y axis is flipped to -Y, toward the camera.
TEST_F(ScaleGizmo, DragsScaleByTheScreenTravelOverTheSize) {
    // Y names the arm as it is shown, so positive travel along it leads outward and enlarges.
    const dvec3 X(1, 0, 0), Y(0, -1, 0), Z(0, 0, 1);
    const double rootHalf = std::sqrt(0.5);
    struct Case {
        const char* name;
        // Press point in multiples of the world scale from the centre.
        dvec3 press;
        // Travel: pixels along the axis on screen, or a pixel vector for uniform scaling.
        dvec3 axis;
        // Nonzero selects travel along the axis; with 0 the travel vector is used as it stands.
        double pixels;
        dvec3 travel;
        dvec3 expected;
        // One pixel along X changes its scale by 2 * 0.1 / 128 = 0.0016, so 2e-3 leaves room for
        // about a pixel of error.
        double tolerance;
    };
    // A scale is multiplied by 1 + 0.1 * travel / size, with size 128: 128 pixels take X from 2 to
    // 2.2, and -1280 would give 0, which is held at 0.001. Uniform travel counts along the
    // up-right diagonal, and screen y grows downward: (64, -64) has length 90.5 there, a factor of
    // 1.0707, while (50, 50) is perpendicular and changes nothing.
    const Case cases[] = {
        {"X outward by one size", X * 0.5, X, 128, {}, {2.2, 1, 1}, 2e-3},
        {"X inward by ten sizes", X * 0.5, X, -1280, {}, {0.001, 1, 1}, 1e-6},
        {"Y outward by half a size", Y * 0.5, Y, 64, {}, {2, 1.05, 1}, 2e-3},
        {"Z outward by one size", Z * 0.5, Z, 128, {}, {2, 1, 1.1}, 2e-3},
        {"uniform up and right",
         (Y + Z) * 0.15,
         {},
         0,
         {64, -64, 0},
         m_startScale * (1 + 0.1 * rootHalf),
         1e-5},
        {"uniform down and left",
         (Y + Z) * 0.15,
         {},
         0,
         {-64, 64, 0},
         m_startScale * (1 - 0.1 * rootHalf),
         1e-5},
        {"uniform along the down-right diagonal", (Y + Z) * 0.15, {}, 0, {50, 50, 0}, m_startScale, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make<CZKUNEdtScaler>(Scaled(m_startScale));
        const dvec3 press = PixelOf(m_centre + c.press * WorldScaleAt(m_centre));
        MoveTo(press);
        // Stops here if the handle was missed, which would otherwise look like a wrong factor.
        ASSERT_TRUE(m_gizmo->IsActive());
        Press();
        const dvec3 travel = c.pixels != 0 ? ScreenDirection(c.axis) * c.pixels : c.travel;
        MoveTo(press + travel);
        ExpectNear(ObjectTransform(), Scaled(c.expected), c.tolerance, c.name);
        Release();
    }
}

// A frame in which the dragged axis points along the view ray has no screen
// direction and is skipped; uniform scaling does not depend on the planes, so
// a plane seen edge-on changes nothing of it.
TEST_F(ScaleGizmo, DegenerateViewsGiveNoNonFiniteFactors) {
    // The factor for the full (64, -64) travel, 1.0707.
    const double grown = 1 + 0.1 * std::sqrt(0.5);
    struct Case {
        const char* name;
        dvec3 press;
        // Pixel travel in the middle frame, seen from eye.
        dvec3 travel;
        dvec3 eye;
        bool skipped;
    };
    const Case cases[] = {
        {"X axis seen end-on", {0.5, 0, 0}, {64, -64, 0}, {8.05, 0, 0}, true},
        {"uniform with the XY plane edge-on", {0, -0.15, 0.15}, {64, -64, 0}, {EyeX, EyeY, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookFrom(dvec3(EyeX, EyeY, EyeZ));
        Make<CZKUNEdtScaler>(Scaled(m_startScale));
        const dvec3 press = PixelOf(m_centre + c.press * WorldScaleAt(m_centre));
        MoveTo(press);
        ASSERT_TRUE(m_gizmo->IsActive());
        Press();
        // Half the travel scales the object first, so a skipped frame must keep this intermediate
        // state and not fall back to the start scale.
        MoveTo(press + c.travel * 0.5);
        const dmat4 before = ObjectTransform();
        EXPECT_NE(before.m00, 2.0) << "the first half of the drag scaled";

        // The camera moves in the middle of the drag, with the button still down. From (8.05, 0,
        // 0) it looks straight along X at the centre.
        LookFrom(c.eye, m_centre);
        MoveTo(press + c.travel);
        EXPECT_TRUE(IsFiniteTransform(ObjectTransform()));
        // Uniform scaling counts the whole travel since the press, so the new view still yields
        // the full factor.
        ExpectNear(ObjectTransform(), c.skipped ? before : Scaled(m_startScale * grown), 1e-5, c.name);
        Release();
    }
}

TEST_F(ScaleGizmo, UniformRegionOnlyWithAllAxes) {
    auto& gizmo = Make<CZKUNEdtScaler>(Scaled(m_startScale));
    // Between the Y and Z arms, with y negative because the Y arm is shown flipped.
    const dvec3 inside = PixelOf(m_centre + dvec3(0, -0.15, 0.15) * WorldScaleAt(m_centre));
    MoveTo(inside);
    EXPECT_TRUE(gizmo.IsActive());
    EXPECT_EQ(Canvas()->getPolygonColor(0), Unigine::Math::vec4(1, 1, 0, 0.25f))
        << "the triangle is drawn first";
    // Leaves X and Y; without Z the uniform region is neither drawn nor picked.
    gizmo.SetAxisMask(3);
    MoveTo(inside + dvec3(1, 0, 0));
    EXPECT_FALSE(gizmo.IsActive());
    // Looks for the grey fill colour among the polygons, since other parts of the gizmo may be
    // polygons too.
    for (int i = 0; i < Canvas()->getNumPolygons(); ++i)
        EXPECT_NE(Canvas()->getPolygonColor(i), Unigine::Math::vec4(0.5f, 0.5f, 0.5f, 0.25f))
            << "no triangle";
}

TEST_F(ScaleGizmo, AxesAreHitWhereTheyAreDrawn) {
    Make<CZKUNEdtScaler>(Scaled(m_startScale));
    MoveTo(dvec3(5, 5, 0));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Unigine::Math::vec4 colour(k == 0, k == 1, k == 2, 1);
        // Off the screen, so if no line has the axis colour the mouse hits nothing and the check
        // for a yellow line fails.
        dvec3 middle(-1, -1, 0);
        for (const DrawnLine& line : DrawnLines())
            if (line.colour == colour) middle = (line.a + line.b) * 0.5;
        MoveTo(middle);
        EXPECT_EQ(YellowLines(), 1) << "the hovered axis line turns yellow";
        // Leaves the axis so that the next pass reads lines drawn with nothing hovered.
        MoveTo(dvec3(5, 5, 0));
    }
}

TEST_F(ScaleGizmo, LabelsShowTheFactorsWhileDragging) {
    Make<CZKUNEdtScaler>(Scaled(m_startScale));
    const dvec3 press = PixelOf(m_centre + dvec3(0, -0.15, 0.15) * WorldScaleAt(m_centre));
    MoveTo(press);
    EXPECT_TRUE(Labels().empty());
    Press();
    MoveTo(press + dvec3(64, -64, 0));
    // The factor 1.0707 applied to 2, 1 and 1: the labels show the resulting scales, not the ratio
    // to the start.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"2.141", "1.071", "1.071"}));
    Release();
    EXPECT_TRUE(Labels().empty());
}
