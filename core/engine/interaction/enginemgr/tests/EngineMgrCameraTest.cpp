/*
 * Checks the engine manager's camera calls against a started engine: position, direction and
 * projection, the view matrix, flights, player modes and focusing on the object layer. Most tests
 * set a value through the manager and read it back through another of its calls. One calls Reset
 * first and checks what is still answered without a controller. The flight test counts frames, so
 * it depends on the fixture's fixed step of 1/60 s.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/interaction/enginemgr/tests/EngineMgrFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

using namespace ZKSmartUnigine;
using Position = IZKUNEngineMgr::CZKIMPosition;
using Vector = IZKUNEngineMgr::CZKIMVector;
using Unigine::Math::dvec3;

namespace {

using EngineMgrCamera = EngineMgrTest;

// Vectors get a wider tolerance than positions do by default, 1e-5 against 1e-6.
void ExpectNear(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.GetX(), expected.GetX(), 1e-5);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), 1e-5);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), 1e-5);
}

void ExpectNear(const Position& actual, const Position& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

}  // namespace

TEST_F(EngineMgrCamera, PositionDirectionAndProjectionRoundTrip) {
    m_mgr->SetCameraPosition(Position(10, -20, 30));
    ExpectNear(m_mgr->GetCameraPosition(), Position(10, -20, 30));

    // The direction goes in with length 2 and must come back as a unit vector.
    m_mgr->SetCameraDirection(Vector(0, 2, 0), Vector(0, 0, 1));
    Vector direction, up;
    m_mgr->GetCameraDirection(direction, up);
    ExpectNear(direction, Vector(0, 1, 0));
    ExpectNear(up, Vector(0, 0, 1));

    m_mgr->SetCameraProjection(45.0f, 0.5f, 2000.0f);
    float fov = 0, znear = 0, zfar = 0, aspect = 0;
    m_mgr->GetCameraProjection(fov, znear, zfar, aspect);
    EXPECT_FLOAT_EQ(fov, 45.0f);
    EXPECT_FLOAT_EQ(znear, 0.5f);
    EXPECT_FLOAT_EQ(zfar, 2000.0f);

    SZKUNCameraInfo info;
    m_mgr->GetCameraInfo(info);
    // The projection call works in degrees, while the camera info carries radians: 45 degrees
    // becomes pi / 4, about 0.785.
    EXPECT_NEAR(info.fov, M_PI / 4.0, 1e-6);
    EXPECT_DOUBLE_EQ(info.nearPlane, 0.5);
    EXPECT_DOUBLE_EQ(info.farPlane, 2000.0);
    EXPECT_DOUBLE_EQ(info.aspect, double(aspect));
    ExpectNear(info.position, Position(10, -20, 30));
    ExpectNear(info.direction, Vector(0, 1, 0));

    double width = 0, height = 0;
    m_mgr->GetViewSize(width, height);
    // The view's size is that of the application window.
    EXPECT_EQ(width, double(Unigine::App::get()->getWidth()));
    EXPECT_EQ(height, double(Unigine::App::get()->getHeight()));
}

TEST_F(EngineMgrCamera, ViewMatrixLooksFromTheCameraAlongItsDirection) {
    m_mgr->SetCameraPosition(Position(1, 2, 3));
    m_mgr->SetCameraDirection(Vector(1, 0, 0), Vector(0, 0, 1));
    const IZKUNEngineMgr::CZKIMMatrix4 view = m_mgr->GetViewMatrix();
    // The second argument is the direction just set, not a point to look at, which would be (2, 2,
    // 3) for this camera. The comparison is exact.
    EXPECT_EQ(view, IZKUNEngineMgr::CZKIMMatrix4::LookAtMatrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 0, 1)));
    const std::array<double, 16> transform = m_mgr->GetCameraTransform().GetData();
    // The matrix data lies row by row, so the last column, at elements 3, 7 and 11, holds the
    // camera's position.
    ExpectNear(Position(transform[3], transform[7], transform[11]), Position(1, 2, 3), 1e-5);
}

TEST_F(EngineMgrCamera, WithoutAControllerTheEnginePlayerAnswersAndOthersDoNothing) {
    const Unigine::Ptr<Unigine::Player> player = GetCurrentPlayer();
    ASSERT_TRUE(player);
    // The engine's player is placed directly, past the manager, so the values read after Reset can
    // only come from that player.
    player->setWorldPosition(dvec3(5, 6, 7));
    player->setViewDirection(Unigine::Math::vec3(0, 3, 0));
    m_mgr->Reset();
    ExpectNear(m_mgr->GetCameraPosition(), Position(5, 6, 7));
    // The nines differ from the expected result in each component, so outputs left unwritten would
    // fail the checks below.
    Vector direction(9, 9, 9), up(9, 9, 9);
    m_mgr->GetCameraDirection(direction, up);
    ExpectNear(direction, Vector(0, 1, 0));
    ExpectNear(up, Vector(0, 0, 1));
    EXPECT_FALSE(m_mgr->SetPlayerMode(1, CZKUNGraph()));
    EXPECT_EQ(m_mgr->GetMoveSpeed(), 0.0f);
    // Without a controller the setter has no effect: the position read next is still the player's
    // (5, 6, 7) and not (1, 1, 1).
    m_mgr->SetCameraPosition(Position(1, 1, 1));
    ExpectNear(m_mgr->GetCameraPosition(), Position(5, 6, 7));
    EXPECT_EQ(m_mgr->CreateTracker(), nullptr);
}

TEST_F(EngineMgrCamera, FlightEndsAtTheTargetAfterItsFrames) {
    auto* earth = dynamic_cast<CZKUNEarth*>(m_context->GetEarth());
    ASSERT_TRUE(earth);
    // The jump puts the camera at a low point near the target, so that the flight below starts and
    // ends low and has the short duration.
    m_mgr->JumpToPosition(Position(), Position(121.4, 31.1, 100), 0.0, 30.0, L"");
    // The earth model converts longitude, latitude and height to world coordinates, which gives
    // the end point independently of the flight.
    const dvec3 target = earth->CvtGeoToWorld(dvec3(121.5, 31.3, 50));
    // A flight between two low points takes 4 s, 240 frames at 60 a second.
    m_mgr->FlyToPosition(Position(), Position(121.5, 31.3, 50), 30.0, 45.0, L"");
    // After 239 frames 239 / 60, about 3.98 s, have passed and the flight must still be running.
    // One more frame completes the 4 s.
    Frames(239);
    EXPECT_TRUE(m_mgr->GetPlayerController()->IsFlying());
    Frame();
    EXPECT_FALSE(m_mgr->GetPlayerController()->IsFlying());
    ExpectNear(m_mgr->GetCameraPosition(), Position(target.x, target.y, target.z), 1e-6);
    EXPECT_FLOAT_EQ(m_mgr->GetCameraHeading(), 30.0f);
    EXPECT_FLOAT_EQ(m_mgr->GetCameraPitch(), 45.0f);
}

TEST_F(EngineMgrCamera, PlayerModeEnablesTheTargetItIsGiven) {
    const Unigine::Ptr<Unigine::Node> target = Unigine::NodeDummy::create();
    target->addChild(Unigine::NodeDummy::create());
    // The node starts disabled, so finding it enabled afterwards shows that setting the mode did
    // it.
    target->setEnabled(0);
    ASSERT_TRUE(m_mgr->SetPlayerMode(2, CZKUNGraph(target)));
    EXPECT_EQ(target->isEnabled(), 1);
    EXPECT_EQ(m_mgr->GetPlayerController()->GetPlayerMode(), 2);
    // The current mode and a mode outside 0 to 5 are refused.
    EXPECT_FALSE(m_mgr->SetPlayerMode(2, CZKUNGraph()));
    EXPECT_FALSE(m_mgr->SetPlayerMode(6, CZKUNGraph()));
    EXPECT_TRUE(m_mgr->SetPlayerMode(0, CZKUNGraph()));
}

TEST_F(EngineMgrCamera, FocusAllObjectsMovesTheCameraToTheMiddleOfTheLayer) {
    const auto box = Box(dvec3(100, 200, 300), Unigine::Math::vec3(1, 2, 3));
    // Focusing looks at the object manager's layer, so the box has to hang below that node to
    // count.
    GetObjMgrNode()->addChild(box);
    m_mgr->FocusAllObjects();
    // The camera lands on the box's centre itself, not at a distance from it.
    ExpectNear(m_mgr->GetCameraPosition(), Position(100, 200, 300), 1e-4);
    GetObjMgrNode()->removeChild(box);
}
