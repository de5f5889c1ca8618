#include "core/engine/interaction/manipulator/CZKUNEdtRotator.h"

#include "core/engine/interaction/manipulator/tests/GizmoFixture.h"

using Unigine::Math::vec3;
using ZKSmartUnigine::CZKUNEdtRotator;

namespace {

class RotateGizmo : public GizmoTest {
protected:
    dmat4 Start() const { return Unigine::Math::translate(m_centre) * Unigine::Math::scale(dvec3(2, 1, 1)); }
    // The start turned in world space about axis by angle degrees, in place.
    dmat4 Turned(const dvec3& axis, double angle) const {
        return Unigine::Math::translate(m_centre) * dmat4(Unigine::Math::rotate(vec3(axis), float(angle))) *
               Unigine::Math::scale(dvec3(2, 1, 1));
    }
    // The point of the ring about axis nearest the camera, and the unit
    // direction on screen in which a drag there turns it positively.
    struct RingFront {
        dvec3 point;
        dvec3 screenTangent;
    };
    RingFront FrontOf(const dvec3& axis) const {
        const double r = WorldScaleAt(m_centre);
        const dvec3 toCamera = dvec3(EyeX, EyeY, EyeZ) - m_centre;
        const dvec3 radial = Unigine::Math::normalize(toCamera - axis * Unigine::Math::dot(axis, toCamera));
        const dvec3 tangent = Unigine::Math::normalize(Unigine::Math::cross(axis, radial));
        const dvec3 from = PixelOf(m_centre + radial * r), to = PixelOf(m_centre + (radial + tangent) * r);
        return {m_centre + radial * r, Unigine::Math::normalize(to - from)};
    }
    // The mouse pixel travel pixels along the ring's tangent from its front point.
    static dvec3 Along(const RingFront& front, const dvec3& pressPixel, double pixels) {
        return pressPixel + front.screenTangent * pixels;
    }

    const dvec3 m_centre{0.05, 0, 0};
};

}  // namespace

TEST_F(RotateGizmo, RingDragsTurnByHalfADegreePerPixelOfTangentialTravel) {
    const dvec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        const char* name;
        dvec3 axis;
        float step;
        double pixels;
        double angle;
        const char* label;
    };
    const Case cases[] = {
        {"Z ring", Z, 5, 40, 20, "0.0 0.0 20.0"},
        {"Z ring backwards", Z, 5, -40, -20, "0.0 0.0 -20.0"},
        {"Y ring", Y, 5, 40, 20, "0.0 20.0 0.0"},
        {"X ring", X, 5, 60, 30, "30.0 0.0 0.0"},
        // 200 degrees wrap to -160.
        {"X ring past a half turn", X, 5, 400, -160, "-160.0 0.0 0.0"},
        // 20 degrees in steps of 15.
        {"Z ring in steps of 15", Z, 15, 40, 15, "0.0 0.0 15.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& gizmo = Make<CZKUNEdtRotator>(Start());
        gizmo.SetStep(c.step);
        const RingFront front = FrontOf(c.axis);
        const dvec3 press = PixelOf(front.point);
        MoveTo(press);
        ASSERT_TRUE(gizmo.IsActive());
        Press();
        MoveTo(Along(front, press, c.pixels));
        ExpectNear(ObjectTransform(), Turned(c.axis, c.angle), 1e-5, c.name);
        EXPECT_EQ(Labels(), std::vector<std::string>{c.label});
        Release();
    }
}

// Free rotation: half a degree per pixel since the press, about the camera's
// up axis for horizontal and its right axis for vertical travel; a half step
// rounds towards zero.
TEST_F(RotateGizmo, FreeRotationTurnsAboutTheCameraAxes) {
    const dvec3 up(m_player->getUp()), right(m_player->getRight());
    struct Case {
        float step;
        int dx, dy;
        double aboutUp, aboutRight;
    };
    const Case cases[] = {
        {1e-6f, 20, 0, 10, 0}, {1e-6f, 0, 20, 0, 10}, {1e-6f, -7, 9, -3.5, 4.5},
        {15, 15, 0, 0, 0},     {15, 16, 0, 15, 0},    {15, 0, -16, 0, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.dx << "," << c.dy);
        auto& gizmo = Make<CZKUNEdtRotator>(Start());
        gizmo.SetStep(c.step);
        const dvec3 press = PixelOf(m_centre);
        MoveTo(press);
        Press();
        MoveTo(press + dvec3(c.dx, c.dy, 0));
        const dmat4 expected = Unigine::Math::translate(m_centre) *
                               dmat4(Unigine::Math::rotate(vec3(right), float(c.aboutRight))) *
                               dmat4(Unigine::Math::rotate(vec3(up), float(c.aboutUp))) *
                               Unigine::Math::scale(dvec3(2, 1, 1));
        ExpectNear(ObjectTransform(), expected, 1e-5, "free rotation");
        EXPECT_TRUE(Labels().empty());
        Release();
    }
}

// A drag frame with the ring seen edge-on (the camera in its plane) has no
// hit on the ring's plane and is skipped.
TEST_F(RotateGizmo, EdgeOnRingLeavesTheTransformAsItStood) {
    Make<CZKUNEdtRotator>(Start()).SetStep(5);
    const RingFront front = FrontOf(dvec3(0, 0, 1));
    const dvec3 press = PixelOf(front.point);
    MoveTo(press);
    Press();
    MoveTo(Along(front, press, 20));
    const dmat4 before = ObjectTransform();
    ExpectNear(before, Turned(dvec3(0, 0, 1), 10), 1e-5, "before");

    LookFrom(dvec3(EyeX, EyeY, 0), m_centre);
    MoveTo(dvec3(Width / 2 + 50, Height / 2, 0));
    EXPECT_TRUE(IsFiniteTransform(ObjectTransform()));
    ExpectNear(ObjectTransform(), before, 0.0, "edge-on frame");

    LookFrom(dvec3(EyeX, EyeY, EyeZ));
    MoveTo(Along(front, press, 40));
    ExpectNear(ObjectTransform(), Turned(dvec3(0, 0, 1), 20), 1e-5, "after");
}

TEST_F(RotateGizmo, OnlyTheHalfOfARingFacingTheCameraIsPicked) {
    auto& gizmo = Make<CZKUNEdtRotator>(Start());
    gizmo.SetAxisMask(4);
    const RingFront front = FrontOf(dvec3(0, 0, 1));
    MoveTo(PixelOf(m_centre * 2.0 - front.point));
    EXPECT_FALSE(gizmo.IsActive());
    MoveTo(PixelOf(front.point));
    EXPECT_TRUE(gizmo.IsActive());
    // Free rotation needs all three axes.
    MoveTo(PixelOf(m_centre));
    EXPECT_FALSE(gizmo.IsActive());
    gizmo.SetAxisMask(7);
    MoveTo(PixelOf(m_centre) + dvec3(1, 0, 0));
    EXPECT_TRUE(gizmo.IsActive());
}

TEST_F(RotateGizmo, RingsAreHitWhereTheyAreDrawn) {
    Make<CZKUNEdtRotator>(Start());
    MoveTo(dvec3(5, 5, 0));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Unigine::Math::vec4 colour(k == 0, k == 1, k == 2, 1);
        std::vector<DrawnLine> segments;
        for (const DrawnLine& line : DrawnLines())
            if (line.order == 1 && line.colour == colour) segments.push_back(line);
        ASSERT_FALSE(segments.empty());
        const DrawnLine& segment = segments[segments.size() / 2];
        MoveTo((segment.a + segment.b) * 0.5);
        EXPECT_EQ(YellowLines(1), int(segments.size())) << "the hovered ring turns yellow";
        MoveTo(dvec3(5, 5, 0));
    }
}
