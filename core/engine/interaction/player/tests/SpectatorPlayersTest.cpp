/*
 * Checks three players built on an engine spectator by driving their public calls and reading back
 * the engine's own players. Constructing a player makes its spectator the engine's current player.
 * A follow distance then replaces that with a persecutor aimed at the spectator, so a test that
 * needs the spectator fetches it first. The table-driven tests place the camera or build a player
 * anew for each case, so no case depends on the one before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/engine/interaction/actor/CZKUNNodeSkind.h"
#include "core/engine/interaction/player/CZKUNFreeFollowPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorRoamPlayer.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

// Has to match the fixture's frame length, since the expected roaming steps are a velocity times
// this.
constexpr float kFrame = 1.0f / 60.0f;

class SpectatorPlayers : public NavigationTest {
protected:
    // A node skin over a box of side 2 at the origin.
    IZKUNMeshSkind* BoxSkin() {
        // The box is also the last entry of m_boxes, which lets a test see where the skin went.
        // The raw pointer goes on to SetSkin, and the tests do not delete it.
        auto* skin = new CZKUNNodeSkind;
        skin->Attach(CZKUNGraph(Box(dvec3(0, 0, 0), vec3(1, 1, 1))));
        return skin;
    }
    // Yields a spectator only while the current player is one: call it after constructing a player
    // and before SetFollowDistance makes a persecutor current.
    static Ptr<Unigine::PlayerSpectator> Spectator() { return Unigine::PlayerSpectator::cast(GetCurrentPlayer()); }
};

}  // namespace

// One unit is a hundredth of the distance, positive towards the target. From 10, factor -10 moves
// 1.0 out to 11. From 0.5, factor -1 would move only 0.005, so the step is raised to 0.01.
TEST_F(SpectatorPlayers, ZoomMovesByAHundredthOfTheTargetDistancePerUnit) {
    struct Case {
        double distance;
        float factor;
        double after;
    };
    const Case cases[] = {
        {0.5, -1.0f, 0.51},   // zooming out moves at least 0.01
        {0.5, 1.0f, 0.495},   // zooming in may creep closer
        {10.0, 1.0f, 9.9},
        {10.0, -10.0f, 11.0},
        {0.0, 1.0f, 0.0},     // at the target nothing moves
    };
    CZKUNSpectorPlayer player;
    player.SetCameraTarget(dvec3(1, 2, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " zoom " << c.factor);
        player.SetCameraPosition(dvec3(1 + c.distance, 2, 3));
        player.ZoomCamera(c.factor);
        const dvec3 position = player.GetCameraPosition();
        EXPECT_NEAR(position.x - 1.0, c.after, 1e-6);
        EXPECT_EQ(position.y, 2.0);
        EXPECT_EQ(position.z, 3.0);
    }
}

// The heading falls by dPhi and the pitch grows by dTheta: 180 + 45 gives 225, 30 + 10 gives 40. A
// pitch past the limit, such as 30 + 70 = 100, is dropped as a whole and not clamped.
TEST_F(SpectatorPlayers, OrbitKeepsTheTargetInViewAndItsDistance) {
    struct Case {
        float dPhi, dTheta;
        float heading, pitch;  // after the step
    };
    // From heading 180, pitch 30: the camera east of the target, looking west and down.
    const Case cases[] = {
        {90.0f, 0.0f, 90.0f, 30.0f},
        {-45.0f, 10.0f, 225.0f, 40.0f},
        {10.0f, 70.0f, 170.0f, 30.0f},   // past 89.9999: the pitch stays, the heading turns
        {0.0f, -130.0f, 180.0f, 30.0f},  // past -89.9999
    };
    const dvec3 target(5, -3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dPhi << " " << c.dTheta);
        CZKUNSpectorPlayer player;
        player.SetCameraTarget(target);
        player.SetCameraHeading(180.0f);
        player.SetCameraPitch(30.0f);
        // Stepping back 20 units against the view direction centres the target. Heading and pitch
        // have to be set first, because the direction comes from them.
        player.SetCameraPosition(target - dvec3(player.GetCameraDirection()) * 20.0);
        player.RotateCamera(c.dPhi, c.dTheta);
        // remainder folds full turns away, so a heading reported as -135 equals the expected 225.
        EXPECT_NEAR(std::remainder(player.GetCameraHeading() - c.heading, 360.0f), 0.0f, 1e-3);
        EXPECT_NEAR(player.GetCameraPitch(), c.pitch, 1e-3);
        const dvec3 offset = target - player.GetCameraPosition();
        EXPECT_NEAR(Unigine::Math::length(offset), 20.0, 1e-4);
        // Fails if the camera moves around the target without turning with it.
        EXPECT_LT(Unigine::Math::length(Unigine::Math::normalize(offset) - dvec3(player.GetCameraDirection())), 1e-4);
    }
}

TEST_F(SpectatorPlayers, PanMovesTheCameraByTheOffset) {
    CZKUNSpectorPlayer player;
    player.SetCameraPosition(dvec3(1, 2, 3));
    player.PanCamera(dvec3(0.5, -1, 2));
    EXPECT_EQ(player.GetCameraPosition(), dvec3(1.5, 1, 5));
}

// The range holds factors, not velocities: 60 to 150 at a speed of 4 gives the spectator 240 to
// 600.
TEST_F(SpectatorPlayers, MoveSpeedIsAFactorOnTheVelocityRange) {
    struct Case {
        std::function<std::unique_ptr<CZKUNPlayer>()> make;
        float minFactor, maxFactor;
    };
    const Case cases[] = {
        {[] { return std::make_unique<CZKUNSpectorPlayer>(); }, 1, 10},
        {[] { return std::make_unique<CZKUNSpectorRoamPlayer>(); }, 60, 150},
        {[] { return std::make_unique<CZKUNFreeFollowPlayer>(); }, 20, 60},
    };
    for (const Case& c : cases) {
        // Made inside the loop because Spectator() has to find this case's player as the current
        // one.
        const std::unique_ptr<CZKUNPlayer> player = c.make();
        const auto spectator = Spectator();
        ASSERT_TRUE(spectator);
        player->SetVelocityRange(c.minFactor, c.maxFactor);
        player->SetMoveSpeed(4.0f);
        EXPECT_FLOAT_EQ(player->GetMoveSpeed(), 4.0f);
        EXPECT_FLOAT_EQ(spectator->getMinVelocity(), 4.0f * c.minFactor);
        EXPECT_FLOAT_EQ(spectator->getMaxVelocity(), 4.0f * c.maxFactor);
    }
}

// The key is ignored, not stored: it reads back false at once, and neither engine frames nor
// Update move the camera.
TEST_F(SpectatorPlayers, TheFreeFlyCameraIgnoresMovementKeys) {
    CZKUNSpectorPlayer player;
    player.SetCameraPosition(dvec3(1, 2, 3));
    player.SetControlState(0, true);
    EXPECT_FALSE(player.GetControlState(0));
    Frames(10);
    player.Update();
    EXPECT_EQ(player.GetCameraPosition(), dvec3(1, 2, 3));
}

// Each held key adds its axis and the sum is not normalised. At factor 60 and speed 0.5 one frame
// covers 30 / 60 = 0.5 units per axis, so forward and up together cover about 0.707.
TEST_F(SpectatorPlayers, RoamingFliesAlongTheCameraAxesWhileKeysAreHeld) {
    struct Case {
        std::vector<int> states;
        dvec3 move;  // per frame, in units of the step, for heading 90 (looking along -y), pitch 0
    };
    const double root2 = std::sqrt(2.0);
    const Case cases[] = {
        {{}, dvec3(0, 0, 0)},
        {{0}, dvec3(0, -1, 0)},
        {{0, 1}, dvec3(0, 0, 0)},             // opposite keys cancel
        {{0, 9}, dvec3(0, -1, 1)},            // forward and up: s * sqrt(2) in all
        {{3}, dvec3(-1, 0, 0)},               // right of -y is -x
        {{8, 2}, dvec3(1, 0, -1)},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.states.size() << " keys");
        // A new player has no key held, so the keys of one case cannot carry over into the next.
        CZKUNSpectorRoamPlayer player;
        player.SetVelocityRange(60.0f, 150.0f);
        player.SetMoveSpeed(0.5f);  // 30 units a second, 75 running
        player.SetCameraHeading(90.0f);
        player.SetCameraPitch(0.0f);
        player.SetCameraPosition(dvec3(10, 20, 30));
        for (int state : c.states) player.SetControlState(state, true);
        player.Update();
        const dvec3 moved = player.GetCameraPosition() - dvec3(10, 20, 30);
        EXPECT_LT(Unigine::Math::length(moved - c.move * (30.0 * kFrame)), 1e-4);
        // Picks out the forward and up case, the one with two keys and a rise.
        if (c.states.size() == 2 && c.move.z > 0) {
            EXPECT_NEAR(Unigine::Math::length(moved), root2 * 30.0 * kFrame, 1e-4);
        }
    }
}

TEST_F(SpectatorPlayers, RoamingRunsAtTheMaximumVelocity) {
    Frames(1);
    CZKUNSpectorRoamPlayer player;
    player.SetVelocityRange(60.0f, 150.0f);
    player.SetMoveSpeed(0.5f);
    player.SetCameraHeading(0.0f);
    player.SetCameraPitch(0.0f);
    player.SetCameraPosition(dvec3(0, 0, 0));
    player.SetControlState(0, true);
    player.SetControlState(10, true);
    player.Update();
    EXPECT_NEAR(player.GetCameraPosition().x, 75.0 * kFrame, 1e-4);
}

// Without a skin, or at distance 0, the spectator stays the current player. With both given a
// persecutor takes over, free at first and fixed after SetFollowView(false).
TEST_F(SpectatorPlayers, FollowCameraNeedsASkinAndAPositiveDistance) {
    CZKUNFreeFollowPlayer player;
    const Ptr<Unigine::Player> own = GetCurrentPlayer();
    player.SetFollowDistance(4.0f);  // no skin yet
    EXPECT_EQ(GetCurrentPlayer(), own);
    player.SetSkin(BoxSkin(), dmat4::IDENTITY);
    player.SetFollowDistance(0.0f);
    EXPECT_EQ(GetCurrentPlayer(), own);
    player.SetFollowDistance(4.0f);
    const auto follow = Unigine::PlayerPersecutor::cast(GetCurrentPlayer());
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->getTarget(), own);
    EXPECT_FLOAT_EQ(follow->getDistance(), 4.0f);
    EXPECT_EQ(follow->isFixed(), 0);
    player.SetFollowView(false);
    EXPECT_EQ(follow->isFixed(), 1);
}

// The new distance is 4 * (1 - factor / 100), so 10 gives 3.6. Factor -200 would give 12 and is
// cut to 10, 150 would give -2 and is raised to 0.01, while 100 gives exactly 0 and stays.
TEST_F(SpectatorPlayers, FollowZoomScalesTheDistanceWithinItsBounds) {
    struct Case {
        float factor;
        float distance;
    };
    const Case cases[] = {{10.0f, 3.6f}, {-10.0f, 4.4f}, {-200.0f, 10.0f}, {150.0f, 0.01f}, {100.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        CZKUNFreeFollowPlayer player;
        player.SetSkin(BoxSkin(), dmat4::IDENTITY);
        player.SetFollowDistance(4.0f);
        const auto follow = Unigine::PlayerPersecutor::cast(GetCurrentPlayer());
        ASSERT_TRUE(follow);
        player.ZoomCamera(c.factor);
        EXPECT_NEAR(follow->getDistance(), c.distance, 1e-6);
        // Both limits move with the distance, which leaves the persecutor no range of its own.
        EXPECT_NEAR(follow->getMinDistance(), c.distance, 1e-6);
        EXPECT_NEAR(follow->getMaxDistance(), c.distance, 1e-6);
        // With the skin hidden the zoom does nothing.
        player.SetSkinVisible(false);
        player.ZoomCamera(c.factor);
        EXPECT_NEAR(follow->getDistance(), c.distance, 1e-6);
    }
}

// Without a follow camera the deltas arrive as mouse deltas at the current player's controls. A
// fixed persecutor is turned directly: phi 10 - 3 = 7, theta 20 - 2 = 18.
TEST_F(SpectatorPlayers, RotationTurnsAFixedFollowCameraElseGoesToTheControls) {
    CZKUNFreeFollowPlayer player;
    player.RotateCamera(3.0f, -2.0f);
    EXPECT_EQ(GetCurrentPlayer()->getControls()->getMouseDX(), 3.0f);
    EXPECT_EQ(GetCurrentPlayer()->getControls()->getMouseDY(), -2.0f);

    player.SetSkin(BoxSkin(), dmat4::IDENTITY);
    player.SetFollowDistance(4.0f);
    player.SetFollowView(false);
    const auto follow = Unigine::PlayerPersecutor::cast(GetCurrentPlayer());
    ASSERT_TRUE(follow);
    follow->setPhiAngle(10.0f);
    follow->setThetaAngle(20.0f);
    player.RotateCamera(3.0f, -2.0f);
    EXPECT_FLOAT_EQ(follow->getPhiAngle(), 7.0f);
    EXPECT_FLOAT_EQ(follow->getThetaAngle(), 18.0f);
}

// The diagonal is divided by 2 for the roaming player and by 4 for the free follow player, about
// 1.732 and 0.866. The radius 0.7 is a marker: reading it back shows that the call left the radius
// alone.
TEST_F(SpectatorPlayers, CollisionRadiusFollowsTheSkinBox) {
    // The box skin of side 2 has a diagonal of sqrt(12).
    const float diagonal = std::sqrt(12.0f);
    CZKUNSpectorRoamPlayer roam;
    const auto roamSpectator = Spectator();
    roamSpectator->setCollisionRadius(0.7f);
    roam.SetCollision(true);  // without a skin the radius stays
    EXPECT_TRUE(roam.IsCollision());
    EXPECT_FLOAT_EQ(roamSpectator->getCollisionRadius(), 0.7f);
    roam.SetSkin(BoxSkin(), dmat4::IDENTITY);
    roam.SetCollision(true);
    EXPECT_NEAR(roamSpectator->getCollisionRadius(), diagonal / 2.0f, 1e-5);
    roam.SetCollision(false);
    EXPECT_FALSE(roam.IsCollision());
    EXPECT_EQ(roamSpectator->getCollisionRadius(), 0.0f);

    CZKUNFreeFollowPlayer follow;
    const auto followSpectator = Spectator();
    EXPECT_TRUE(follow.IsCollision());
    followSpectator->setCollisionRadius(0.7f);
    follow.SetCollision(true);
    EXPECT_FLOAT_EQ(followSpectator->getCollisionRadius(), 0.7f);
    // A new skin transform sizes the radius again from the placed skin.
    follow.SetSkin(BoxSkin(), dmat4::IDENTITY);
    EXPECT_NEAR(followSpectator->getCollisionRadius(), diagonal / 4.0f, 1e-5);
}

// The spectator is moved directly through the engine, so the skin and the follow camera have to
// catch up in Update.
TEST_F(SpectatorPlayers, TheSkinAndFollowCameraTrailTheSpectator) {
    CZKUNSpectorRoamPlayer player;
    const auto spectator = Spectator();
    auto* skin = BoxSkin();
    player.SetSkin(skin, dmat4::IDENTITY);
    player.SetFollowDistance(4.0f);
    const auto follow = Unigine::PlayerPersecutor::cast(GetCurrentPlayer());
    ASSERT_TRUE(follow);
    spectator->setWorldPosition(dvec3(3, 4, 5));
    spectator->setPhiAngle(30.0f);
    spectator->setThetaAngle(15.0f);
    player.Update();
    EXPECT_EQ(m_boxes.back()->getWorldPosition(), dvec3(3, 4, 5));
    EXPECT_FLOAT_EQ(follow->getPhiAngle(), 30.0f);
    EXPECT_FLOAT_EQ(follow->getThetaAngle(), 15.0f);
}

// The aspect is the app's width over its height, here about 1.778, and falls back to 1 where a
// zero height would mean a division by zero.
TEST_F(SpectatorPlayers, ProjectionAspectIsDefinedForAZeroHeight) {
    CZKUNSpectorPlayer player;
    player.SetCameraProjection(45.0f, 0.5f, 2000.0f);
    float fov = 0, znear = 0, zfar = 0, aspect = 0;
    player.GetCameraProjection(fov, znear, zfar, aspect);
    EXPECT_EQ(fov, 45.0f);
    EXPECT_EQ(znear, 0.5f);
    EXPECT_EQ(zfar, 2000.0f);
    EXPECT_FLOAT_EQ(aspect, 1280.0f / 720.0f);
    Unigine::App* app = Unigine::App::get();
    const int height = app->getHeight();
    app->setHeight(0);
    player.GetCameraProjection(fov, znear, zfar, aspect);
    // The app is a singleton, so its height is put back before the result is checked.
    app->setHeight(height);
    EXPECT_EQ(aspect, 1.0f);
}
