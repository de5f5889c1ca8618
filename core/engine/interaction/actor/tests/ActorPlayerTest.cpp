/*
 * Drives a CZKUNActorPlayer through simulated frames and compares its answers with the engine
 * actor behind it. The tests cover falling, jumping, walking into a wall, turning, collision
 * sizing and the trailing skin and follow camera. Control states are written first and take effect
 * in the frames that follow, at 60 frames a second. Boxes are given by centre and half extents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/interaction/actor/CZKUNActorPlayer.h"
#include "core/engine/interaction/actor/CZKUNNodeSkind.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

class ActorPlayer : public NavigationTest {
protected:
    // Reaches the engine actor through the game's current player, so it has to be fetched before a
    // follow camera is set up; tests that need it later keep the pointer.
    static Ptr<Unigine::PlayerActor> Actor() { return Unigine::PlayerActor::cast(Unigine::Game::get()->getPlayer()); }
    // A floor of 10 x 10 whose top is at z = 1.
    void Floor() { Box(dvec3(0, 0, 0.5), vec3(5, 5, 0.5)); }
};

}  // namespace

TEST_F(ActorPlayer, StartsAsTheGamePlayerWithItsSettings) {
    CZKUNActorPlayer player;
    const auto actor = Actor();
    ASSERT_TRUE(actor);
    EXPECT_EQ(actor->getControls()->getState(0), 0);
    EXPECT_EQ(actor->getZFar(), 10033132544.0f);
    EXPECT_EQ(player.GetActorParam(), 10000.0f);
    EXPECT_EQ(actor->getDamping(), 1.0f);
    player.SetActorParam(100000.0f);
    // Read from the engine actor itself, which shows that the value reached it and was not just
    // stored in the wrapper.
    EXPECT_EQ(actor->getTurning(), 100000.0f);
}

TEST_F(ActorPlayer, DroppedAboveABoxItStandsOnItAndJumps) {
    Floor();
    CZKUNActorPlayer player;
    player.SetActorPosition(dvec3(1, 2, 4));
    Frames(90);  // 1.5 s: a fall of 3 takes 0.8 s
    EXPECT_NEAR(player.GetActorPosition().z, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(player.GetActorPosition().x, 1.0);

    // State 9 is jump. It is held for a single frame, so the actor leaves the floor once and has
    // landed again by the end of the 60 frames below.
    player.SetControlState(9, true);
    Frames(1);
    player.SetControlState(9, false);
    Frames(10);
    EXPECT_GT(player.GetActorPosition().z, 1.3);
    Frames(60);
    EXPECT_NEAR(player.GetActorPosition().z, 1.0, 1e-6);
}

TEST_F(ActorPlayer, WalksOnTheSurfaceAtItsVelocityAndStopsBeforeAWall) {
    Floor();
    Box(dvec3(4, 0, 2), vec3(0.5, 5, 1));  // a wall whose face is at x = 3.5
    CZKUNActorPlayer player;
    player.SetVelocityRange(2.0f, 4.0f);
    player.SetMoveSpeed(1.0f);
    player.SetActorPosition(dvec3(-2, 0, 1.5));
    player.SetCameraHeading(0.0f);  // along +x
    // Lets the actor drop the half unit to the floor, so that the distances below measure walking
    // only.
    Frames(60);
    const dvec3 start = player.GetActorPosition();
    ASSERT_NEAR(start.z, 1.0, 1e-6);

    // State 0 is forward and state 10, added below, is run. Half a second at 2 covers 1 unit; a
    // further quarter second at 4 covers another, making 2 in total.
    player.SetControlState(0, true);
    Frames(30);
    EXPECT_NEAR(player.GetActorPosition().x - start.x, 1.0, 1e-3);  // 2 units a second
    player.SetControlState(10, true);
    Frames(15);
    EXPECT_NEAR(player.GetActorPosition().x - start.x, 2.0, 1e-3);  // 4 while running
    EXPECT_NEAR(player.GetActorPosition().z, 1.0, 1e-6);

    // Two more seconds at 4 would cover 8 units, well past the wall, so only the collision can
    // hold the actor. Its centre must stop one radius before the face, with up to 0.1 of slack.
    Frames(120);
    const double radius = Actor()->getCollisionRadius();
    EXPECT_LE(player.GetActorPosition().x, 3.5 - radius + 1e-3);
    EXPECT_GT(player.GetActorPosition().x, 3.5 - radius - 0.1);
}

TEST_F(ActorPlayer, WithTheBodyOffItDoesNotFall) {
    CZKUNActorPlayer player;
    EXPECT_TRUE(player.IsActorFlag());
    player.SetActorFlag(false);
    EXPECT_FALSE(player.IsActorFlag());
    player.SetActorPosition(dvec3(0, 0, 5));
    Frames(30);
    // There is no floor in this test, so any pull of gravity would show as a change in z.
    EXPECT_EQ(player.GetActorPosition(), dvec3(0, 0, 5));
}

TEST_F(ActorPlayer, PositionAndDirectionKeepTheWalkersTurn) {
    CZKUNActorPlayer player;
    player.SetCameraHeading(33.0f);
    player.SetCameraPitch(-12.0f);
    player.SetActorPosition(dvec3(7, 8, 9));
    EXPECT_EQ(player.GetActorPosition(), dvec3(7, 8, 9));
    EXPECT_EQ(player.GetActorHeading(), 33.0f);
    EXPECT_EQ(player.GetActorPitch(), -12.0f);
    // The position is the feet, so the camera stands higher by exactly the collision height.
    EXPECT_EQ(player.GetCameraPosition(), dvec3(7, 8, 9.0 + double(Actor()->getCollisionHeight())));

    const vec3 before = player.GetActorDirection();
    // A direction about 1.4e-7 long counts as zero and must leave the current one exactly
    // unchanged.
    player.SetActorDirection(vec3(1e-7f, 0, -1e-7f), false);
    EXPECT_EQ(player.GetActorDirection(), before);
    player.SetActorDirection(vec3(0, 1, 0), false);
    EXPECT_LT(Unigine::Math::length(player.GetActorDirection() - vec3(0, 1, 0)), 1e-5f);
}

TEST_F(ActorPlayer, CollisionSizesFromTheSkinOnlyWithAFollowCamera) {
    CZKUNActorPlayer player;
    const auto actor = Actor();
    player.SetActorPosition(dvec3(1, 1, 1));
    // Known sizes are written directly to the engine actor, so that any change made by
    // SetCollision can be seen.
    actor->setCollisionRadius(0.3f);
    actor->setCollisionHeight(1.7f);
    player.SetCollision(false);
    EXPECT_FALSE(player.IsCollision());
    EXPECT_EQ(actor->getCollisionRadius(), 0.0f);
    EXPECT_EQ(player.GetActorPosition(), dvec3(1, 1, 1));
    // Switching off has set the radius to 0. A fresh value shows that switching on without a skin
    // leaves it alone.
    actor->setCollisionRadius(0.3f);
    player.SetCollision(true);  // no skin, no follow camera
    EXPECT_TRUE(player.IsCollision());
    EXPECT_EQ(actor->getCollisionRadius(), 0.3f);

    // A skin box of 2 x 4 x 3 with the follow camera: a quarter of the
    // horizontal diagonal and the box's height.
    auto* skin = new CZKUNNodeSkind;
    skin->Attach(CZKUNGraph(Box(dvec3(0, 0, 0), vec3(1, 2, 1.5))));
    player.SetSkin(skin, dmat4::IDENTITY);
    // Setting a skin does not resize the actor by itself; the sizes change only at the
    // SetCollision call after the follow distance is set.
    EXPECT_EQ(actor->getCollisionRadius(), 0.3f);
    player.SetFollowDistance(10.0f);
    player.SetCollision(true);
    // The horizontal diagonal is sqrt(2 * 2 + 4 * 4) = sqrt(20), so the radius is about 1.118.
    EXPECT_NEAR(actor->getCollisionRadius(), std::sqrt(20.0f) / 4.0f, 1e-5);
    EXPECT_NEAR(actor->getCollisionHeight(), 3.0f, 1e-5);
    EXPECT_EQ(player.GetActorPosition(), dvec3(1, 1, 1));
}

TEST_F(ActorPlayer, TheSkinAndFollowCameraTrailTheActor) {
    CZKUNActorPlayer player;
    const auto actor = Actor();
    auto* skin = new CZKUNNodeSkind;
    const auto body = Box(dvec3(0, 0, 0), vec3(0.5, 0.5, 1));
    skin->Attach(CZKUNGraph(body));
    // The box reaches 1 below its centre, so lifting it by 1 puts its base at the actor's feet.
    const dmat4 offset = Unigine::Math::translate(dvec3(0, 0, 1));
    player.SetSkin(skin, offset);
    player.SetFollowDistance(10.0f);
    const auto follow = Unigine::PlayerPersecutor::cast(GetCurrentPlayer());
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->getTarget(), actor);
    EXPECT_EQ(follow->getDistance(), 10.0f);

    player.SetActorPosition(dvec3(3, 4, 5));
    player.SetCameraHeading(40.0f);
    player.Update();
    // The offset is on the right of the product, so it is applied in the actor's own space and
    // turns with it.
    EXPECT_EQ(body->getWorldTransform(), actor->getWorldTransform() * offset);
    EXPECT_EQ(follow->getPhiAngle(), 40.0f);

    // A fixed follow camera keeps its own angles.
    player.SetFollowView(false);
    player.SetCameraHeading(80.0f);
    player.Update();
    // The heading went on to 80, but the angle from the last following update has to remain.
    EXPECT_EQ(follow->getPhiAngle(), 40.0f);
}
