/*
 * Checks the cameras that players give the engine: how angles become view directions, how controls
 * and frame time become movement, how screen pixels become rays and back, and how players survive
 * being saved and loaded. The earlier tests call a spectator directly, with updateMotion taking
 * the frame time as its argument. The later ones go through the Game singleton, where stepPlayers
 * fixes the frame time, runs a number of frames and moves the players in the scene. Angles share
 * one convention throughout: phi 0 looks along +x, positive phi turns right, and positive theta
 * looks down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/tests/SceneFixture.h"
#include "testing/FuzzSeeds.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;

using EnginePlayers = SceneTest;

// One player goes through the table, so each case also shows that the setters replace the earlier
// angles instead of adding to them.
TEST_F(EnginePlayers, AnglesGiveTheViewDirection) {
    struct Case {
        float phi, theta;
        vec3 direction;
    };
    // Phi 90 gives -y, a clockwise turn seen from above. At theta 89.9 the direction still has a
    // horizontal part of cos(89.9°), about 0.0017, which is why the tolerance below is 2e-3 and
    // not tighter.
    const Case cases[] = {
        {0, 0, vec3(1, 0, 0)},      {90, 0, vec3(0, -1, 0)},  {-90, 0, vec3(0, 1, 0)},
        {0, 89.9f, vec3(0, 0, -1)}, {0, 200, vec3(0, 0, -1)},  // clamped below 90
    };
    const auto player = PlayerSpectator::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phi << " " << c.theta);
        player->setPhiAngle(c.phi);
        player->setThetaAngle(c.theta);
        EXPECT_LT(Math::length(player->getViewDirection() - c.direction), 2e-3f);
        // Because theta stops short of the vertical, the camera can't tip over backwards, and its
        // up vector keeps a z of zero or more even when 200 degrees is asked for.
        EXPECT_GE(player->getUp().z, 0.0f);
    }
    // The reverse path: a direction that isn't of unit length is turned back into angles. Looking
    // towards +y is phi -90, and one unit down for one unit along is theta 45.
    player->setViewDirection(vec3(0, 1, -1));
    EXPECT_NEAR(player->getPhiAngle(), -90.0f, 1e-3f);
    EXPECT_NEAR(player->getThetaAngle(), 45.0f, 1e-3f);
}

// Without STATE_RUN the player moves at the minimum velocity, with it at the maximum. Both are
// reached at once, with no ramp, or the distances below would fall short.
TEST_F(EnginePlayers, SixtyFramesOfForwardMoveTheVelocityForOneSecond) {
    const auto player = PlayerSpectator::create();
    const auto controls = Controls::create(1);
    player->setControls(controls);
    player->setWorldPosition(dvec3(1, 2, 3));
    player->setPhiAngle(-90.0f);
    player->setMinVelocity(3.0f);
    controls->setState(Controls::STATE_FORWARD, 1);
    for (int frame = 0; frame < 60; ++frame) player->updateMotion(1.0f / 60.0f);
    // Phi -90 faces +y, so 60 frames of 1/60 s at 3 units/s take y from 2 to 5.
    EXPECT_LT(Math::length(player->getWorldPosition() - dvec3(1, 5, 3)), 1e-4);

    controls->setState(Controls::STATE_FORWARD, 0);
    controls->setState(Controls::STATE_MOVE_RIGHT, 1);
    controls->setState(Controls::STATE_RUN, 1);
    player->setMaxVelocity(6.0f);
    for (int frame = 0; frame < 30; ++frame) player->updateMotion(1.0f / 60.0f);
    // Facing +y, right is +x. Thirty frames are half a second, and at the run velocity of 6 that
    // is 3 units, from x = 1 to x = 4.
    EXPECT_LT(Math::length(player->getWorldPosition() - dvec3(4, 5, 3)), 1e-4);
}

// The far plane is about 1e13 times as far as the near one, a ratio well beyond the seven or so
// digits of a float. A ray end worked out carelessly in single precision would come out infinite
// or not a number.
TEST_F(EnginePlayers, ScreenRaysStayFiniteWithAFarClipOf1e10) {
    const auto player = PlayerSpectator::create();
    player->setZNear(0.001f);
    player->setZFar(10033132544.0f);
    player->setWorldPosition(dvec3(0, 0, 10));
    player->setThetaAngle(89.9f);
    dvec3 p0, p1;
    player->getDirectionFromScreen(p0, p1, 100, 600);
    // The ray through an off-centre pixel is longer than the far distance, so only its part along
    // the view axis is compared with the far clip.
    const double along = Math::dot(p1 - p0, dvec3(player->getViewDirection()));
    EXPECT_NEAR(along / 10033132544.0, 1.0, 1e-4);
    int x = 0, y = 0;
    // Takes a point 25 units along the ray and projects it back, which has to give the pixel the
    // ray was made from, to within one pixel.
    ASSERT_EQ(player->getScreenPosition(x, y, p0 + Math::normalize(p1 - p0) * 25.0), 1);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 600, 1);
}

TEST_F(EnginePlayers, ScreenRaysAndScreenPositionsAgree) {
    const auto player = PlayerSpectator::create();
    player->setWorldPosition(dvec3(0, 0, 10));
    player->setThetaAngle(89.9f);
    const int width = App::get()->getWidth(), height = App::get()->getHeight();
    dvec3 p0, p1;
    // The ray runs from the near plane (p0) to the far plane (p1). At the middle of the window it
    // follows the view axis, so p0 lies just the near distance from the player.
    player->getDirectionFromScreen(p0, p1, width / 2, height / 2);
    const dvec3 axis = dvec3(player->getViewDirection());
    EXPECT_LT(Math::length(Math::normalize(p1 - p0) - axis), 1e-4);
    EXPECT_NEAR(Math::length(p0 - dvec3(0, 0, 10)), player->getZNear(), 1e-3);

    const auto square = squareAt(dvec3(0.3, 0.2, 0));
    player->getDirectionFromScreen(p0, p1, 100, 50);
    const auto hit = WorldIntersection::create();
    if (World::get()->getIntersection(p0, p1, 1, hit)) {
        int x = 0, y = 0;
        ASSERT_EQ(player->getScreenPosition(x, y, hit->getPoint()), 1);
        EXPECT_NEAR(x, 100, 1);
        EXPECT_NEAR(y, 50, 1);
    }
    int x = 0, y = 0;
    // The player is at z = 10 looking down, so a point at z = 20 is behind it and the call returns
    // 0. The origin is ahead: at theta 89.9 it lies about 0.017 units off the axis, which stays
    // within the one pixel allowed.
    EXPECT_EQ(player->getScreenPosition(x, y, dvec3(0, 0, 20)), 0);
    EXPECT_EQ(player->getScreenPosition(x, y, dvec3(0, 0, 0)), 1);
    EXPECT_NEAR(x, width / 2, 1);
    EXPECT_NEAR(y, height / 2, 1);
}

// A rectangle of the screen is blown up to fill the whole view. Its corners are passed as upper
// right and lower left, yet the picture isn't mirrored: the left edge still maps to -1 and the top
// edge to 1.
TEST_F(EnginePlayers, ProjectionFromScreenFillsTheViewWithTheRectangle) {
    const auto player = PlayerSpectator::create();
    player->setWorldPosition(dvec3(3, 4, 5));
    player->setPhiAngle(30.0f);
    const int width = App::get()->getWidth(), height = App::get()->getHeight();
    const Math::mat4 projection = player->getProjectionFromScreen(width / 2, 0, 0, height / 2);
    const Math::dmat4 view = Math::inverse(player->getWorldTransform());
    struct Case {
        int x, y;
        float ndcX, ndcY;
    };
    const Case cases[] = {{width / 4, height / 4, 0, 0}, {0, 0, -1, 1}, {width / 2, height / 2, 1, -1}};
    for (const Case& c : cases) {
        dvec3 p0, p1;
        player->getDirectionFromScreen(p0, p1, c.x, c.y);
        // Every point of a pixel's ray projects to the same place, so the middle of the ray will
        // do. The move into eye space is made in doubles, and the result is narrowed to float only
        // afterwards.
        const dvec3 eye = view * ((p0 + p1) * 0.5);
        const Math::vec4 clip = projection * Math::vec4(float(eye.x), float(eye.y), float(eye.z), 1.0f);
        EXPECT_NEAR(clip.x / clip.w, c.ndcX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(clip.y / clip.w, c.ndcY, 1e-3) << c.x << "," << c.y;
    }
}

namespace {

constexpr float STEP = 1.0f / 60.0f;

// Runs the game loop for the given number of frames of STEP seconds, so 60 frames are one second.
// The fixed frame time is set back to 0 at the end so that it doesn't stay on after the call.
void stepPlayers(int frames) {
    Game::get()->setIFps(STEP);
    for (int frame = 0; frame < frames; ++frame) {
        Game::get()->advance(0.0f);
        Game::get()->movePlayers();
    }
    Game::get()->setIFps(0.0f);
}

// A square wall of side 2 standing in the plane x = x0 from z = 0 to 2, facing -x.
Ptr<ObjectMeshStatic> wallAt(const Ptr<Mesh>& square, double x0) {
    const auto wall = ObjectMeshStatic::create(square);
    // The rotation applies first and turns the square's normal from +z to -x. The translation then
    // lifts its centre to z = 1, so that it stands on z = 0.
    wall->setWorldTransform(Math::translate(dvec3(x0, 0, 1)) * Math::dmat4(Math::rotateY(-90.0f)));
    return wall;
}

}  // namespace

using EnginePlayerMotion = SceneTest;

// Collision needs both sides to agree: the player's own flag and the flag of the surface. With
// either one off, the player flies through and ends at 2 - 3 = -1. With both on, its centre stops
// 0.5 above the ground, the radius it has without being given one.
TEST_F(EnginePlayerMotion, SpectatorCollisionStopsItsRadiusBeforeCollisionSurfaces) {
    struct Case {
        int collision, surfaceCollision;
        double z;
    };
    // Flying down from z = 2 at 3 units/s for one second.
    const Case cases[] = {{1, 1, 0.5}, {0, 1, -1.0}, {1, 0, -1.0}};
    const auto ground = squareAt(dvec3(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.collision << " " << c.surfaceCollision);
        ground->setCollision(c.surfaceCollision, 0);
        auto player = PlayerSpectator::create();
        const auto controls = Controls::create(1);
        player->setControls(controls);
        player->setWorldPosition(dvec3(0.2, 0.1, 2));
        player->setThetaAngle(89.9999f);
        player->setMinVelocity(3.0f);
        player->setCollision(c.collision);
        controls->setState(Controls::STATE_FORWARD, 1);
        stepPlayers(60);
        EXPECT_NEAR(player->getWorldPosition().z, c.z, 1e-3);
        // stepPlayers moves the game's players and not a chosen one, so each case removes its
        // player before the next begins.
        player.destroy();
    }
}

// The camera looks at a pivot, the target's position plus the anchor, here (1, 2, 4), and sits at
// the pivot minus the view direction times the distance. Phi 90 looks along -y, which puts it at y
// = 2 + 4 = 6.
TEST_F(EnginePlayerMotion, PersecutorSitsBehindItsTargetAndFollowsIt) {
    const auto target = NodeDummy::create();
    target->setWorldPosition(dvec3(1, 2, 3));
    const auto camera = PlayerPersecutor::create();
    camera->setCollision(0);
    camera->setTarget(target);
    camera->setAnchor(Math::vec3(0, 0, 1));
    camera->setMinDistance(1.0f);
    camera->setMaxDistance(10.0f);
    camera->setMinThetaAngle(-90.0f);
    struct Case {
        float phi, theta, distance;
        dvec3 position;
    };
    // At theta 45 a distance of 4 splits into equal horizontal and vertical parts of 4 *
    // sqrt(0.5), about 2.83.
    const double h = 4.0 * std::sqrt(0.5);
    const Case cases[] = {
        {0, 0, 4, dvec3(-3, 2, 4)},         {90, 0, 4, dvec3(1, 6, 4)},
        {0, 45, 4, dvec3(1 - h, 2, 4 + h)}, {0, -90, 4, dvec3(1, 2, 0)},
        {0, 0, 20, dvec3(-9, 2, 4)},        {0, 0, 0.5f, dvec3(0, 2, 4)},  // kept within 1..10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phi << " " << c.theta << " " << c.distance);
        camera->setPhiAngle(c.phi);
        camera->setThetaAngle(c.theta);
        camera->setDistance(c.distance);
        // No frame is stepped here: the position already follows the angles and the distance when
        // it is read.
        EXPECT_LT(Math::length(camera->getWorldPosition() - c.position), 1e-4);
        EXPECT_LT(Math::length(dvec3(camera->getViewDirection()) - Math::normalize(dvec3(1, 2, 4) - c.position)),
                  1e-4);
    }

    camera->setThetaAngle(0);
    camera->setDistance(4);
    const auto controls = Controls::create(1);
    camera->setControls(controls);
    // A fixed camera still follows its target, from x = 11 back to 11 - 4 = 7, but doesn't turn
    // with the mouse. The movement is used up all the same, so it can't build up and turn the
    // camera later.
    camera->setFixed(1);
    controls->setMouseDX(30.0f);
    target->setWorldPosition(dvec3(11, 2, 3));
    stepPlayers(1);
    EXPECT_LT(Math::length(camera->getWorldPosition() - dvec3(7, 2, 4)), 1e-4);
    EXPECT_FLOAT_EQ(controls->getMouseDX(), 0.0f);
    camera->setFixed(0);
    controls->setMouseDX(30.0f);
    stepPlayers(1);
    // Only the second movement of 30 counts. Had the one made while fixed been kept, phi would be
    // -60.
    EXPECT_FLOAT_EQ(camera->getPhiAngle(), -30.0f);
}

TEST_F(EnginePlayerMotion, PersecutorCollisionKeepsItOnTheTargetsSideOfASurface) {
    const auto ground = squareAt(dvec3(0, 0, 0));
    const auto target = NodeDummy::create();
    target->setWorldPosition(dvec3(0, 0, 1));
    const auto camera = PlayerPersecutor::create();
    camera->setTarget(target);
    camera->setCollisionRadius(0.25f);
    camera->setMinThetaAngle(-90.0f);
    camera->setThetaAngle(-90.0f);  // looking up from below the target
    camera->setDistance(4.0f);
    // Four units below the target would be z = 1 - 4 = -3, on the far side of the ground.
    // Collision, on without being asked for, pulls the camera in until it is one radius, 0.25,
    // above the surface.
    EXPECT_NEAR(camera->getWorldPosition().z, 0.25, 1e-4);
    camera->setCollision(0);
    EXPECT_NEAR(camera->getWorldPosition().z, -3.0, 1e-4);
}

TEST_F(EnginePlayerMotion, ActorFallsOntoABoxWalksAndJumps) {
    const auto box = squareAt(dvec3(0, 0, 1));
    const auto actor = PlayerActor::create();
    const auto controls = Controls::create(1);
    actor->setControls(controls);
    actor->setCollisionHeight(1.5f);
    actor->setWorldPosition(dvec3(-0.5, 0, 4));
    stepPlayers(120);
    // The actor's position is at its feet, so it rests at the height of the surface, and its
    // camera sits the collision height above: 1 + 1.5 = 2.5.
    EXPECT_NEAR(actor->getWorldPosition().z, 1.0, 1e-4);
    EXPECT_NEAR(actor->getCamera()->getPosition().z, 2.5, 1e-4);

    controls->setState(Controls::STATE_FORWARD, 1);
    actor->setMinVelocity(0.6f);
    actor->setThetaAngle(60.0f);  // looking down does not slow the walk
    stepPlayers(60);
    // One second at 0.6 units/s goes from x = -0.5 to 0.1. If the walk followed the view
    // direction, cos 60° would halve it and end at -0.2.
    EXPECT_LT(Math::length(actor->getWorldPosition() - dvec3(0.1, 0, 1)), 1e-3);

    controls->setState(Controls::STATE_FORWARD, 0);
    controls->setState(Controls::STATE_JUMP, 1);
    stepPlayers(10);
    EXPECT_GT(actor->getWorldPosition().z, 1.2);
    controls->setState(Controls::STATE_JUMP, 0);
    stepPlayers(120);
    EXPECT_NEAR(actor->getWorldPosition().z, 1.0, 1e-4);

    controls->setState(Controls::STATE_FORWARD, 1);
    // Four seconds at 0.6 are enough for 2.4 units. The edge is 0.9 away, so the actor leaves it
    // after about 1.5 seconds and falls for the rest.
    stepPlayers(240);  // walks off the box's edge at x = 1 and falls
    EXPECT_LT(actor->getWorldPosition().z, 0.0);

    // Gravity acts through the body. With it disabled the actor hangs where it is, to the last
    // bit, hence the exact comparison.
    actor->getBody()->setEnabled(0);
    controls->setState(Controls::STATE_FORWARD, 0);
    const double floating = actor->getWorldPosition().z;
    stepPlayers(30);
    EXPECT_EQ(actor->getWorldPosition().z, floating);
}

TEST_F(EnginePlayerMotion, ActorStopsAtWallsAndTurnsByKeysAtItsTurningRate) {
    const auto wall = wallAt(squareMesh(), 2.0);
    const auto actor = PlayerActor::create();
    const auto controls = Controls::create(1);
    actor->setControls(controls);
    // There is no floor here, and the disabled body keeps the actor from falling. Walls still stop
    // it: x = 2 less the radius of 0.5 gives 1.5.
    actor->getBody()->setEnabled(0);
    actor->setCollisionRadius(0.5f);
    actor->setCollisionHeight(1.0f);
    controls->setState(Controls::STATE_FORWARD, 1);
    controls->setState(Controls::STATE_RUN, 1);
    stepPlayers(120);
    EXPECT_NEAR(actor->getWorldPosition().x, 1.5, 1e-3);

    controls->setState(Controls::STATE_FORWARD, 0);
    controls->setState(Controls::STATE_TURN_LEFT, 1);
    actor->setTurning(45.0f);
    stepPlayers(60);
    // A left turn lowers phi, so one second at 45 degrees a second ends at -45.
    EXPECT_NEAR(actor->getPhiAngle(), -45.0f, 1e-3f);
}

TEST_F(EnginePlayerMotion, PlayersKeepTheirSettingsInNodeFiles) {
    const std::string path = folder.file("players.node");
    int targetId = 0;
    {
        const auto root = NodeDummy::create();
        const auto target = NodeDummy::create();
        target->setWorldPosition(dvec3(5, 0, 0));
        const auto camera = PlayerPersecutor::create();
        camera->setTarget(target);
        camera->setAnchor(vec3(0, 0, 2));
        camera->setFixed(1);
        // The maximum comes before the distance, since a distance is kept within the limits in
        // force.
        camera->setMaxDistance(20.0f);
        camera->setDistance(12.5f);
        camera->setFov(45.0f);
        camera->setPostMaterials("post_filter_skyline");
        const auto actor = PlayerActor::create();
        actor->setCollisionHeight(1.25f);
        actor->setTurning(10000.0f);
        actor->getBody()->setEnabled(0);
        actor->setThetaAngle(30.0f);
        const auto spectator = PlayerSpectator::create();
        spectator->setCollision(0);
        spectator->setMaxVelocity(150.0f);
        // The camera is written before its target, so while loading, its reference points to a
        // node that comes later in the file.
        for (const Ptr<Node>& child : std::initializer_list<Ptr<Node>>{camera, target, actor, spectator})
            root->addChild(child);
        targetId = target->getID();
        ASSERT_EQ(World::get()->saveNode(path.c_str(), root), 1);
        keepAsFuzzSeed(path, "engine_node_fuzz", "players.node");
        // The originals go before the file is loaded, so what is found afterwards, the target's ID
        // included, comes from the file.
        for (Ptr<Node> node : std::initializer_list<Ptr<Node>>{root, camera, target, actor, spectator}) node.destroy();
    }
    const Ptr<Node> root = World::get()->loadNode(path.c_str());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getNumChildren(), 4);
    const auto camera = PlayerPersecutor::cast(root->getChild(0));
    const auto actor = PlayerActor::cast(root->getChild(2));
    const auto spectator = PlayerSpectator::cast(root->getChild(3));
    ASSERT_TRUE(camera && actor && spectator);
    ASSERT_TRUE(camera->getTarget());
    EXPECT_EQ(camera->getTarget()->getID(), targetId);
    EXPECT_EQ(camera->isFixed(), 1);
    EXPECT_FLOAT_EQ(camera->getDistance(), 12.5f);
    EXPECT_FLOAT_EQ(camera->getFov(), 45.0f);
    EXPECT_STREQ(camera->getPostMaterials(), "post_filter_skyline");
    // The position isn't set anywhere; it follows from the loaded target, anchor and distance: 5 -
    // 12.5 = -7.5 along x, and 2 up.
    EXPECT_LT(Math::length(camera->getWorldPosition() - dvec3(-7.5, 0, 2)), 1e-4);
    EXPECT_FLOAT_EQ(actor->getCollisionHeight(), 1.25f);
    EXPECT_FLOAT_EQ(actor->getTurning(), 10000.0f);
    EXPECT_EQ(actor->getBody()->isEnabled(), 0);
    EXPECT_FLOAT_EQ(actor->getThetaAngle(), 30.0f);
    EXPECT_EQ(spectator->getCollision(), 0);
    EXPECT_FLOAT_EQ(spectator->getMaxVelocity(), 150.0f);
    EXPECT_TRUE(log.warnings.empty());
}

// A player nested below another node is still found and made the game's player. A world with none
// gets a spectator named default_player. That world is loaded second, so the walker of the first
// must not linger.
TEST_F(EnginePlayerMotion, AWorldFilesPlayerBecomesTheGamePlayer) {
    std::ofstream(folder.file("walk.world")) << R"(<world version="2.5.0.2">
  <node type="NodeDummy" name="site"><node type="PlayerActor" name="walker"><player collision_height="2"/></node></node>
</world>)";
    std::ofstream(folder.file("empty.world")) << R"(<world version="2.5.0.2"/>)";
    struct Case {
        const char* world;
        const char* player;
        int type;
    };
    const Case cases[] = {{"walk", "walker", Node::PLAYER_ACTOR}, {"empty", "default_player", Node::PLAYER_SPECTATOR}};
    for (const Case& c : cases) {
        detail::WorldLoader::unload();
        detail::WorldLoader::load(c.world);
        const Ptr<Player> player = Game::get()->getPlayer();
        ASSERT_TRUE(player) << c.world;
        EXPECT_STREQ(player->getName(), c.player);
        EXPECT_EQ(player->getType(), c.type);
    }
}
