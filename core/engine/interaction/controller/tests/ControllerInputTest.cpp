#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/interaction/controller/tests/ControllerFixture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::ivec2;
using Unigine::Math::vec3;

namespace {

class ControllerInput : public ControllerTest {
protected:
    // Ground at z = 0 seen from 20 above, looking straight down (north up).
    void OverGround() {
        Box(dvec3(0, 0, -0.5), vec3(500, 500, 0.5));
        Place(dvec3(0, 0, 20), 90.0f, 89.9f);
    }
    // Where the ray through the pixel meets the plane through the point facing the view.
    static dvec3 PlanePoint(int x, int y, const dvec3& point) {
        dvec3 p0, p1;
        Current()->getDirectionFromScreen(p0, p1, x, y);
        const dvec3 normal(Current()->getViewDirection());
        return p0 + (p1 - p0) * (Unigine::Math::dot(point - p0, normal) / Unigine::Math::dot(p1 - p0, normal));
    }
};

void ExpectOnScreenAt(const ivec2& actual, int x, int y) {
    EXPECT_NEAR(actual.x, x, 1);
    EXPECT_NEAR(actual.y, y, 1);
}

}  // namespace

TEST_F(ControllerInput, KeysHoldTheirControlStates) {
    ASSERT_TRUE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    CZKUNPlayer* player = m_controller->GetPlayer();
    struct Case {
        int code, state;
    };
    const Case cases[] = {{'a', 2}, {'d', 3}, {'e', 9}, {'q', 8}, {'s', 1}, {'w', 0}, {268, 0}, {269, 1}, {270, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_controller->OnKeyPress(c.code);
        EXPECT_TRUE(player->GetControlState(c.state));
        m_controller->OnKeyRelease(c.code);
        EXPECT_FALSE(player->GetControlState(c.state));
    }
    // Other codes hold nothing.
    m_controller->OnKeyPress('x');
    for (int state = 0; state < 16; ++state) EXPECT_FALSE(player->GetControlState(state));
}

TEST_F(ControllerInput, ArrowKeysTurnByATenthOfADegree) {
    ASSERT_TRUE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    const Ptr<Unigine::Controls> controls = Current()->getControls();
    m_controller->OnKeyPress(266);
    EXPECT_FLOAT_EQ(controls->getMouseDX(), -0.1f);
    m_controller->OnKeyRelease(266);
    EXPECT_EQ(controls->getMouseDX(), 0.0f);
    m_controller->OnKeyPress(267);
    EXPECT_FLOAT_EQ(controls->getMouseDX(), 0.1f);
}

TEST_F(ControllerInput, AnActiveTrackerTakesOnlyTheRightButton) {
    ASSERT_TRUE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    m_controller->CreateTracker()->SetState(2);  // paused: the walk keeps state 0 off
    CZKUNPlayer* player = m_controller->GetPlayer();
    for (int code : {int('w'), int('s'), 268, 269}) {
        m_controller->OnKeyPress(code);
        EXPECT_FALSE(player->GetControlState(0));
        EXPECT_FALSE(player->GetControlState(1));
    }
    // The right button still rotates: a drag of 30 pixels turns by 3 degrees.
    MouseAt(100, 100);
    m_controller->OnKeyPress(4);
    MouseAt(130, 100);
    Step();
    EXPECT_FLOAT_EQ(Current()->getControls()->getMouseDX(), 3.0f);
    m_controller->OnKeyRelease(4);
}

TEST_F(ControllerInput, RightDragRotatesByATenthOfADegreePerPixel) {
    struct Case {
        int dx, dy;
    };
    for (const Case& c : {Case{50, 0}, Case{-30, 20}, Case{0, -15}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        Place(dvec3(10, 0, 0), 180.0f, 30.0f);
        m_controller->SetCameraTarget(dvec3(0, 0, 0));
        MouseAt(600, 300);
        m_controller->OnKeyPress(4);
        MouseAt(600 + c.dx, 300 + c.dy);
        Step();
        m_controller->OnKeyRelease(4);
        EXPECT_NEAR(std::remainder(m_controller->GetCameraHeading() - (180.0f - c.dx / 10.0f), 360.0f), 0.0f, 1e-3);
        EXPECT_NEAR(m_controller->GetCameraPitch(), 30.0f + c.dy / 10.0f, 1e-3);
        // Rotation orbits the target.
        EXPECT_NEAR(Unigine::Math::length(m_controller->GetCameraPosition()), 10.0, 1e-4);
    }
}

TEST_F(ControllerInput, MiddleDragKeepsTheGrabbedPointUnderTheCursor) {
    OverGround();
    Box(dvec3(0, 0, 5), vec3(1, 1, 5));  // a tower up to z = 10 under the screen centre
    MouseAt(640, 360);
    m_controller->OnKeyPress(2);  // grabs the tower's top
    const dvec3 pivot = PlanePoint(640, 360, dvec3(0, 0, 10));
    // A second press over the ground keeps the first pivot: the camera-facing
    // plane through it slides under the cursor.
    MouseAt(900, 600);
    m_controller->OnKeyPress(2);
    const dvec3 grabbed = PlanePoint(900, 600, pivot);
    struct Move {
        int x, y;
    };
    for (const Move& move : {Move{700, 400}, Move{500, 200}, Move{520, 210}}) {
        MouseAt(move.x, move.y);
        Step();
        ExpectOnScreenAt(ScreenOf(grabbed), move.x, move.y);
    }
    // The release makes the point under the cursor the new target; the camera then stays.
    MouseAt(200, 600);
    m_controller->OnKeyRelease(2);
    EXPECT_NEAR(m_controller->GetCameraTarget().z, 0.0, 1e-6);
    MouseAt(300, 300);
    Step();
    ExpectOnScreenAt(ScreenOf(grabbed), 520, 210);
}

TEST_F(ControllerInput, PanByScreenMovesThePlanePointFromOnePixelToTheOther) {
    OverGround();
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{640, 360, 700, 360}, {100, 100, 1200, 700}, {640, 360, 640, 360}, {800, 500, 300, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        Place(dvec3(0, 0, 20), 90.0f, 89.9f);
        const dvec3 grabbed = PlanePoint(c.x0, c.y0, dvec3(0, 0, 0));  // no pivot grabbed yet
        m_controller->PanByScreen(c.x0, c.y0, c.x1, c.y1);
        ExpectOnScreenAt(ScreenOf(grabbed), c.x1, c.y1);
        // The camera slides within its view plane.
        const dvec3 moved = m_controller->GetCameraPosition() - dvec3(0, 0, 20);
        EXPECT_NEAR(Unigine::Math::dot(moved, dvec3(Current()->getViewDirection())), 0.0, 1e-6);
    }
}

TEST_F(ControllerInput, TheWheelZoomsTowardsThePointUnderTheCursor) {
    OverGround();
    m_controller->SetCameraTarget(dvec3(0, 0, 0));
    // 2 notches over the ground: 12 % of the way to the point picked.
    MouseAt(640, 360);
    dvec3 p0, p1;
    Current()->getDirectionFromScreen(p0, p1, 640, 360);
    const dvec3 picked = p0 + (p1 - p0) * (-p0.z / (p1.z - p0.z));
    const dvec3 before = m_controller->GetCameraPosition();
    Unigine::App::get()->setMouseAxis(1, 2);
    Step();
    Unigine::App::get()->clearMouseAxis(1);
    EXPECT_LT(Unigine::Math::length(m_controller->GetCameraTarget() - picked), 1e-5);
    EXPECT_LT(Unigine::Math::length(m_controller->GetCameraPosition() - (before + (picked - before) * 0.12)), 1e-4);
}

TEST_F(ControllerInput, WithNothingUnderTheCursorTheWheelZoomsAlongTheCursorsRay) {
    Place(dvec3(0, 0, 20), 90.0f, 0.0f);
    m_controller->SetCameraTarget(dvec3(0, 0, 10));
    MouseAt(900, 200);
    dvec3 p0, p1;
    Current()->getDirectionFromScreen(p0, p1, 900, 200);
    const dvec3 ray = Unigine::Math::normalize(p1 - p0);
    // The pivot lies on the ray as far away as the target was.
    const dvec3 pivot = p0 + ray * Unigine::Math::length(dvec3(0, 0, 10) - p0);
    const dvec3 before = m_controller->GetCameraPosition();
    Unigine::App::get()->setMouseAxis(1, -1);
    Step();
    Unigine::App::get()->clearMouseAxis(1);
    EXPECT_LT(Unigine::Math::length(m_controller->GetCameraTarget() - pivot), 1e-5);
    // One notch back: 6 % of the way to the pivot, away from it.
    EXPECT_LT(Unigine::Math::length(m_controller->GetCameraPosition() - (before - (pivot - before) * 0.06)), 1e-4);
}

TEST_F(ControllerInput, ZoomForwardsAHundredTimesTheFactor) {
    Place(dvec3(0, 0, 20), 90.0f, 89.9f);
    m_controller->SetCameraTarget(dvec3(0, 0, 0));
    m_controller->ZoomCamera(0.05f);  // 5 % closer
    EXPECT_NEAR(m_controller->GetCameraPosition().z, 19.0, 1e-4);
}
