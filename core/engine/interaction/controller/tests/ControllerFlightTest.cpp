/*
 * Checks the controller's jumps, timed flights and box framing against exact end positions, frame
 * counts and screen positions. The tests place the camera first, give one command, then step
 * engine frames and controller updates together, so durations can be counted in frames. World
 * positions are compared through the same earth conversion the controller uses, which allows exact
 * equality at the end of a flight.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/interaction/controller/tests/ControllerFixture.h"
#include "platform/engine/Gui.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::ivec2;
using Unigine::Math::vec3;
using Unigine::Math::WorldBoundBox;

namespace {

using Position = CZKUNPlayerController::CZKIMPosition;

class ControllerFlight : public ControllerTest {
protected:
    void JumpTo(const dvec3& geo, float heading = 0.0f, float pitch = 30.0f) {
        m_controller->JumpToPosition(Position(), geo, heading, pitch, L"");
    }
    dvec3 World(const dvec3& geo) { return m_earth->CvtGeoToWorld(geo); }
};

}  // namespace

TEST_F(ControllerFlight, JumpPlacesTheCameraAtOnceAndTargetsIt) {
    JumpTo(dvec3(121.5, 31.2, 300), 45.0f, 60.0f);
    const auto spectator = Spectator();
    EXPECT_EQ(spectator->getWorldPosition(), World(dvec3(121.5, 31.2, 300)));
    EXPECT_EQ(spectator->getPhiAngle(), 45.0f);
    EXPECT_EQ(spectator->getThetaAngle(), 60.0f);
    EXPECT_EQ(m_controller->GetCameraTarget(), spectator->getWorldPosition());
    EXPECT_FALSE(m_controller->IsFlying());
}

TEST_F(ControllerFlight, FlightsEndExactlyAtTheTargetAfterTheirFrames) {
    // Heights: "high" is at least 1.5 times the switch height (2400 unless set).
    // At 60 frames a second a segment of d seconds takes 60 d frames; a staged
    // flight adds one frame to start each of its three segments.
    struct Case {
        const char* name;
        double switchHeight;
        dvec3 from, to;
        int frames;
    };
    // With the switch height at 100 the high limit is 150 m, so 100 to 200 m is a low-to-high
    // flight of 10 s. In the staged case the descent takes 8 - 0.6 = 7.4 s, or 444 frames.
    const Case cases[] = {
        {"low to low, 4 s", 2400, dvec3(121.4, 31.1, 100), dvec3(121.5, 31.3, 50), 240},
        {"low to high, 10 s", 2400, dvec3(121.4, 31.1, 100), dvec3(110, 30, 100000), 600},
        {"high to high, 2 s", 2400, dvec3(121.4, 31.1, 5000), dvec3(100, 20, 200000), 120},
        {"switch height 100: 200 m is high", 100, dvec3(121.4, 31.1, 100), dvec3(121.5, 31.3, 200), 600},
        {"high to low through the overview, 2 + 5 + 7.4 s", 2400, dvec3(100, 20, 200000), dvec3(121.5, 31.3, 50),
         3 + 120 + 300 + 444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_controller->SetGlobeSwitchHeight(c.switchHeight);
        JumpTo(c.from);
        m_controller->FlyToPosition(Position(), c.to, 30.0f, 45.0f, L"");
        ASSERT_TRUE(m_controller->IsFlying());
        // One frame short of the end the flight must still run and be off its target, so the next
        // step pins the duration to the exact frame.
        Step(c.frames - 1);
        EXPECT_TRUE(m_controller->IsFlying());
        EXPECT_NE(Spectator()->getWorldPosition(), World(c.to));
        Step();
        EXPECT_FALSE(m_controller->IsFlying());
        EXPECT_EQ(Spectator()->getWorldPosition(), World(c.to));
        // Up to the limit the requested heading and pitch must hold exactly; above it they are not
        // applied.
        if (std::fabs(c.to.z) <= 1.5 * c.switchHeight) {
            EXPECT_EQ(Spectator()->getPhiAngle(), 30.0f);
            EXPECT_EQ(Spectator()->getThetaAngle(), 45.0f);
        } else {  // over the globe the camera looks at its centre
            const vec3 down(-Unigine::Math::normalize(World(c.to)));
            EXPECT_LT(Unigine::Math::length(Spectator()->getViewDirection() - down), 1e-4f);
        }
    }
}

TEST_F(ControllerFlight, TheCameraReportedAfterAFlightIsWhereTheFlightEnded) {
    JumpTo(dvec3(121.4, 31.1, 100));
    m_controller->FlyToPosition(Position(), dvec3(121.5, 31.3, 50), 30.0f, 45.0f, L"");
    // Four seconds at 60 frames a second, the whole of a low-to-low flight.
    Step(240);
    ASSERT_FALSE(m_controller->IsFlying());
    EXPECT_EQ(m_controller->GetCameraPosition(), World(dvec3(121.5, 31.3, 50)));
    EXPECT_EQ(m_controller->GetCameraPosition(), Spectator()->getWorldPosition());
}

TEST_F(ControllerFlight, AStagedFlightPassesTheHomeOverviewAndEasesInAndOut) {
    const dvec3 from(100, 20, 200000), to(121.5, 31.3, 50);
    JumpTo(from);
    m_controller->FlyToPosition(Position(), to, 30.0f, 45.0f, L"");
    // One frame starts the segment and 120 play its 2 s.
    Step(1 + 120);  // to the overview at half the earth's radius
    EXPECT_EQ(Spectator()->getWorldPosition(), World(dvec3(121.48, 31.22, 3185696.5)));
    // One starting frame again, then 150 of the 300 frames of the 5 s segment.
    Step(1 + 150);  // half way down to 1.2 times the switch height: smoothstep gives a half
    const dvec3 geo = m_earth->CvtWorldToGeo(Spectator()->getWorldPosition());
    // The expected height is about 1594288 m. The camera falls by about 955 km a second here, so
    // 50 m stands for only some 52 microseconds of clock error.
    EXPECT_NEAR(geo.z, (3185696.5 + 1.2 * 2400) / 2, 50.0);
    EXPECT_TRUE(m_controller->IsFlying());
}

TEST_F(ControllerFlight, OnlyTheSpectatorModesFly) {
    ASSERT_TRUE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    m_controller->FlyToPosition(Position(), dvec3(121, 31, 100), 0, 45, L"");
    EXPECT_FALSE(m_controller->IsFlying());
    const dvec3 before = m_controller->GetCameraPosition();
    // The jump has no mode test of its own; it leaves the camera alone because the current player
    // is no spectator.
    m_controller->JumpToPosition(Position(), dvec3(121, 31, 100), 0, 45, L"");
    EXPECT_EQ(m_controller->GetCameraPosition(), before);
}

TEST_F(ControllerFlight, AFlightIgnoresMouseAndKeysUntilItEnds) {
    JumpTo(dvec3(121.4, 31.1, 100));
    m_controller->FlyToPosition(Position(), dvec3(121.5, 31.3, 50), 30.0f, 45.0f, L"");
    MouseAt(100, 100);
    // The right button goes down after the flight has begun, and the mouse then moves 200 pixels.
    // Any rotation from it would show in the final heading, which must be exactly 30.
    m_controller->OnKeyPress(4);
    MouseAt(300, 100);
    Step(240);
    EXPECT_EQ(Spectator()->getPhiAngle(), 30.0f);
    m_controller->OnKeyRelease(4);
}

TEST_F(ControllerFlight, FlyToBoxFramesTheBoxUnderTheScreenPoint) {
    // Looking along +x: the box's half height limits at factor 1 (vertical fov
    // 60, horizontal 60 x 16/9 degrees as the controller takes it).
    const WorldBoundBox box(dvec3(99, 3, 2), dvec3(101, 7, 4));
    const dvec3 centre(100, 5, 3);
    // Half the box is 2 wide and 1 high across the view, giving about 1.49 and 1.73, so the height
    // decides; the depth along x plays no part.
    const double distance = std::max(2.0 / std::tan(60.0 * 1280 / 720 * 0.017453292 / 2), 1.0 / std::tan(0.5235987756));
    struct Case {
        int x, y;
        float factor;
    };
    for (const Case& c : {Case{640, 360, 1.0f}, Case{640, 360, 2.5f}, Case{200, 500, 1.0f}, Case{1000, 100, 3.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.factor);
        // Each case starts from the same place and view, because the framing before it moved the
        // camera.
        Place(dvec3(0, 0, 0), 0.0f, 0.0f);
        m_controller->FlyToBox(box, c.x, c.y, c.factor);
        const ivec2 screen = ScreenOf(centre);
        // Screen positions are whole pixels, so one pixel of rounding is allowed.
        EXPECT_NEAR(screen.x, c.x, 1);
        EXPECT_NEAR(screen.y, c.y, 1);
        // Along the view the camera stands the framing distance back.
        EXPECT_NEAR(centre.x - m_controller->GetCameraPosition().x, distance * c.factor, 1e-4);
    }
}

// Covers both ways to lose the extent: a zero field of view makes both tangents 0, and a zero
// window height makes the aspect, and with it the horizontal one, 0.
TEST_F(ControllerFlight, FlyToBoxWithoutAViewExtentLeavesTheCamera) {
    const WorldBoundBox box(dvec3(99, 3, 2), dvec3(101, 7, 4));
    Place(dvec3(1, 2, 3), 0.0f, 0.0f);
    Current()->setFov(0.0f);
    m_controller->FlyToBox(box, 640, 360, 1.0f);
    EXPECT_EQ(m_controller->GetCameraPosition(), dvec3(1, 2, 3));
    // Restored so that in the second half only the window height can stop the framing.
    Current()->setFov(60.0f);

    Unigine::App* app = Unigine::App::get();
    const int height = app->getHeight();
    app->setHeight(0);
    m_controller->FlyToBox(box, 640, 360, 1.0f);
    app->setHeight(height);
    EXPECT_EQ(m_controller->GetCameraPosition(), dvec3(1, 2, 3));
}
