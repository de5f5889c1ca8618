/*
 * Tests the player controller from outside: which player each mode installs, what carries over a
 * switch, which switches are refused, and how the tracker and the camera settings reach the
 * current player. Checks compare the controller's own getters with the engine player behind
 * Current(), so a mode that is recorded but not installed would show. The tests start in mode 0 on
 * the fixture's m_controller; two build a further controller on the same earth to see it in its
 * fresh state.
 */
#include <gtest/gtest.h>

#include "core/engine/interaction/actor/CZKUNActorPlayer.h"
#include "core/engine/interaction/controller/tests/ControllerFixture.h"
#include "core/engine/interaction/player/CZKUNFreeFollowPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorRoamPlayer.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

using ControllerModes = ControllerTest;

TEST_F(ControllerModes, StartsWithTheWorldsSpectatorAtSpeedFour) {
    // Read before the controller is built, so the later comparison shows that construction takes
    // over the game's current player and does not put another in its place.
    const auto worldPlayer = Unigine::Game::get()->getPlayer();
    CZKUNPlayerController controller(m_earth);
    EXPECT_EQ(controller.GetPlayerMode(), 0);
    EXPECT_TRUE(dynamic_cast<CZKUNSpectorPlayer*>(controller.GetPlayer()));
    EXPECT_EQ(Current(), worldPlayer);
    EXPECT_FLOAT_EQ(controller.GetMoveSpeed(), 4.0f);
    // The spectator's top velocity is ten times the move speed: 4 gives 40.
    EXPECT_FLOAT_EQ(Spectator()->getMaxVelocity(), 40.0f);
}

// Each round starts in mode 0, sets a known speed and camera, enters the mode, checks it and goes
// back to mode 0. The engine player depends on the target as well as on the mode: mode 2 is a
// spectator alone but a persecutor with a target, mode 5 an actor alone but a persecutor with one.
TEST_F(ControllerModes, EachModeHasItsPlayerAndCarriesTheCameraOver) {
    LogCapture log;  // the character's animations are not in the data folder
    Box(dvec3(0, 0, 0.5), vec3(20, 20, 0.5));  // ground at z = 1 below the camera
    // The sizes are half extents: the ground ends at x = 20 and the body starts at x = 29.5, so
    // the body is clear of the slab and of the start point (3, 4).
    const auto body = Box(dvec3(30, 0, 1), vec3(0.5, 0.5, 1));
    struct Case {
        int mode;
        bool withTarget;
        int engineType;  // of the current engine player
        float minFactor, maxFactor;
        float followDistance;  // 0: no follow camera
    };
    const Case cases[] = {
        {1, false, Unigine::Node::PLAYER_SPECTATOR, 60, 150, 0},
        {2, false, Unigine::Node::PLAYER_SPECTATOR, 20, 60, 0},
        {2, true, Unigine::Node::PLAYER_PERSECUTOR, 20, 60, 4},
        {3, true, Unigine::Node::PLAYER_ACTOR, 2, 4, 0},
        {4, false, Unigine::Node::PLAYER_ACTOR, 6, 8, 0},
        {4, true, Unigine::Node::PLAYER_ACTOR, 6, 8, 0},
        {5, false, Unigine::Node::PLAYER_ACTOR, 2, 4, 0},
        {5, true, Unigine::Node::PLAYER_PERSECUTOR, 2, 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.withTarget ? " with target" : ""));
        // Differs from the initial speed of 4, so finding 0.5 after the switch proves that it was
        // carried over and not set afresh.
        m_controller->SetMoveSpeed(0.5f);
        m_controller->SetCameraPosition(CZKUNPlayerController::CZKIMPosition(3, 4, 10));
        m_controller->SetCameraDirection(CZKUNPlayerController::CZKIMVector(0, 1, 0),
                                         CZKUNPlayerController::CZKIMVector(0, 0, 1));
        ASSERT_TRUE(m_controller->SetPlayerMode(c.mode, c.withTarget ? CZKUNGraph(body) : CZKUNGraph()));
        EXPECT_EQ(m_controller->GetPlayerMode(), c.mode);
        CZKUNPlayer* player = m_controller->GetPlayer();
        switch (c.mode) {
            case 1: EXPECT_TRUE(dynamic_cast<CZKUNSpectorRoamPlayer*>(player)); break;
            case 2: EXPECT_TRUE(dynamic_cast<CZKUNFreeFollowPlayer*>(player)); break;
            default: EXPECT_TRUE(dynamic_cast<CZKUNActorPlayer*>(player));
        }
        EXPECT_EQ(Current()->getType(), c.engineType);
        EXPECT_FLOAT_EQ(m_controller->GetMoveSpeed(), 0.5f);
        // Null unless the current player is a persecutor; the checks below use it as the sign of a
        // follow camera.
        const auto follow = Unigine::PlayerPersecutor::cast(Current());
        if (c.followDistance > 0) {
            ASSERT_TRUE(follow);
            EXPECT_EQ(follow->getDistance(), c.followDistance);
        }
        // The walker of mode 5 is dropped onto the ground below; the others start where the camera was.
        const dvec3 start = c.mode == 5 ? dvec3(3, 4, 1) : dvec3(3, 4, 10);
        // The start point is read where each kind of player keeps it: the actor for modes 3 to 5,
        // the followed node for mode 2 with a target, the camera itself otherwise. The mode is
        // tested first, so mode 5 with a target is read from its actor although it has a follow
        // camera.
        const dvec3 position = c.mode >= 3 ? player->GetActorPosition()
                               : follow    ? follow->getTarget()->getWorldPosition()
                                           : player->GetCameraPosition();
        EXPECT_LT(Unigine::Math::length(position - start), 1e-6);
        EXPECT_LT(Unigine::Math::length(player->GetCameraTarget() - start), 1e-6);
        // The carried direction is compared only without a follow camera, which leaves out modes 2
        // and 5 with a target.
        if (!follow) {
            EXPECT_LT(Unigine::Math::length(player->GetCameraDirection() - vec3(0, 1, 0)), 1e-5f);
        }
        EXPECT_EQ(body->isEnabled(), 1);

        // Mode 0 is accepted here because another mode is active; the next case needs it as its
        // starting point.
        ASSERT_TRUE(m_controller->SetPlayerMode(0, CZKUNGraph()));
        EXPECT_TRUE(dynamic_cast<CZKUNSpectorPlayer*>(m_controller->GetPlayer()));
        EXPECT_EQ(Current()->getType(), Unigine::Node::PLAYER_SPECTATOR);
        // A node skin is hidden with the player that wore it.
        EXPECT_EQ(body->isEnabled(), c.withTarget && (c.mode == 2 || c.mode == 4) ? 0 : 1);
        // Modes 2 and 4 leave the body disabled when they had it as target, so it is enabled again
        // for the next case.
        body->setEnabled(1);
    }
}

TEST_F(ControllerModes, RefusedModesKeepThePlayer) {
    CZKUNPlayer* const player = m_controller->GetPlayer();
    // Mode 0 is refused because it is already active, the other numbers because no player belongs
    // to them. A refusal must leave the player object, the mode number and the engine spectator as
    // they were.
    for (int mode : {0, 6, 7, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(m_controller->SetPlayerMode(mode, CZKUNGraph()));
        EXPECT_EQ(m_controller->GetPlayer(), player);
        EXPECT_EQ(m_controller->GetPlayerMode(), 0);
        EXPECT_TRUE(Spectator());
    }
    // Nor during a flight.
    m_controller->FlyToPosition(CZKUNPlayerController::CZKIMPosition(), dvec3(121, 31, 100), 0, 45, L"");
    // Without a flight under way mode 3 would be accepted, so the refusal below would prove
    // nothing.
    ASSERT_TRUE(m_controller->IsFlying());
    EXPECT_FALSE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    EXPECT_EQ(m_controller->GetPlayer(), player);
}

// One tracker outlives the switches: creating it again returns the same object, and each switch
// points it at the new player. A switch stops a running walk but leaves an idle tracker's state
// alone.
TEST_F(ControllerModes, AModeSwitchHandsTheTrackerToTheNewPlayer) {
    IZKUNTracker* tracker = m_controller->CreateTracker();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(m_controller->CreateTracker(), tracker);
    ASSERT_TRUE(m_controller->SetPlayerMode(3, CZKUNGraph()));
    EXPECT_EQ(m_tracker->player, m_controller->GetPlayer());
    EXPECT_TRUE(m_tracker->states.empty());  // an idle tracker is left as it is

    // State 1 walks by holding control state 0 on the current player.
    tracker->SetState(1);
    EXPECT_TRUE(m_controller->GetPlayer()->GetControlState(0));
    // The running walk is stopped on the old player before it goes.
    ASSERT_TRUE(m_controller->SetPlayerMode(5, CZKUNGraph()));
    // The 1 came from the test, the 3 from the switch. The new player then has control state 0
    // off, so the walk does not go on by itself.
    EXPECT_EQ(m_tracker->states, (std::vector<int>{1, 3}));
    EXPECT_EQ(m_tracker->player, m_controller->GetPlayer());
    EXPECT_FALSE(m_controller->GetPlayer()->GetControlState(0));

    Step();
    // Exactly one update after one step: the two switches before it did not update the tracker
    // themselves.
    EXPECT_EQ(m_tracker->updates, 1);
    m_controller->DeleteTracker();
    EXPECT_NE(m_controller->CreateTracker(), nullptr);
}

TEST_F(ControllerModes, WithoutATrackerFactoryThereIsNoTracker) {
    // Built without the second constructor argument, the factory that makes trackers.
    CZKUNPlayerController controller(m_earth);
    EXPECT_EQ(controller.CreateTracker(), nullptr);
}

TEST_F(ControllerModes, VRCannotStartWithoutARuntime) {
    LogCapture log;
    // Switching on fails, switching off succeeds even though VR never ran, and rendering and
    // stepping must still work afterwards.
    EXPECT_FALSE(m_controller->EnableVR(true));
    EXPECT_TRUE(m_controller->EnableVR(false));
    m_controller->RenderVR();
    Step();
}

TEST_F(ControllerModes, CameraOperationsReachThePlayer) {
    m_controller->SetCameraProjection(50.0f, 0.2f, 5000.0f);
    float fov = 0, znear = 0, zfar = 0, aspect = 0;
    m_controller->GetCameraProjection(fov, znear, zfar, aspect);
    EXPECT_EQ(fov, 50.0f);
    EXPECT_EQ(znear, 0.2f);
    EXPECT_EQ(zfar, 5000.0f);
    // The direction is not of unit length: (0, 3, -3) has length 4.243, and 3 / 4.243 = 0.7071 =
    // sqrt(0.5). Looking along +y gives heading -90, and looking down gives a positive pitch.
    m_controller->SetCameraDirection(CZKUNPlayerController::CZKIMVector(0, 3, -3),
                                     CZKUNPlayerController::CZKIMVector(0, 0, 1));
    CZKUNPlayerController::CZKIMVector direction, up;
    m_controller->GetCameraDirection(direction, up);
    EXPECT_NEAR(direction.GetY(), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(direction.GetZ(), -std::sqrt(0.5), 1e-6);
    // Up has length 1 within the y-z plane, so it has no sideways part and the camera does not
    // roll.
    EXPECT_NEAR(up.GetY() * up.GetY() + up.GetZ() * up.GetZ(), 1.0, 1e-6);
    EXPECT_NEAR(m_controller->GetCameraHeading(), -90.0f, 1e-4);
    EXPECT_NEAR(m_controller->GetCameraPitch(), 45.0f, 1e-4);
    m_controller->SetCameraTarget(dvec3(1, 2, 3));
    EXPECT_EQ(m_controller->GetCameraTarget(), dvec3(1, 2, 3));
    // Other players than the walking actor have no actor position or direction.
    EXPECT_EQ(m_controller->GetActorPosition().GetZ(), 0.0);
    EXPECT_EQ(m_controller->GetActorDirection().GetX(), 0.0);
    // Without a walking actor the actor heading falls back to the camera's, while the position and
    // direction above read as zero.
    EXPECT_FLOAT_EQ(m_controller->GetActorHeading(), m_controller->GetCameraHeading());
}
