#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;

using EnginePlayers = SceneTest;

TEST_F(EnginePlayers, AnglesGiveTheViewDirection) {
    struct Case {
        float phi, theta;
        vec3 direction;
    };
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
        EXPECT_GE(player->getUp().z, 0.0f);
    }
    player->setViewDirection(vec3(0, 1, -1));
    EXPECT_NEAR(player->getPhiAngle(), -90.0f, 1e-3f);
    EXPECT_NEAR(player->getThetaAngle(), 45.0f, 1e-3f);
}

TEST_F(EnginePlayers, SixtyFramesOfForwardMoveTheVelocityForOneSecond) {
    const auto player = PlayerSpectator::create();
    const auto controls = Controls::create(1);
    player->setControls(controls);
    player->setWorldPosition(dvec3(1, 2, 3));
    player->setPhiAngle(-90.0f);
    player->setMinVelocity(3.0f);
    controls->setState(Controls::STATE_FORWARD, 1);
    for (int frame = 0; frame < 60; ++frame) player->updateMotion(1.0f / 60.0f);
    EXPECT_LT(Math::length(player->getWorldPosition() - dvec3(1, 5, 3)), 1e-4);

    controls->setState(Controls::STATE_FORWARD, 0);
    controls->setState(Controls::STATE_MOVE_RIGHT, 1);
    controls->setState(Controls::STATE_RUN, 1);
    player->setMaxVelocity(6.0f);
    for (int frame = 0; frame < 30; ++frame) player->updateMotion(1.0f / 60.0f);
    EXPECT_LT(Math::length(player->getWorldPosition() - dvec3(4, 5, 3)), 1e-4);
}

TEST_F(EnginePlayers, ScreenRaysAndScreenPositionsAgree) {
    const auto player = PlayerSpectator::create();
    player->setWorldPosition(dvec3(0, 0, 10));
    player->setThetaAngle(89.9f);
    const int width = App::get()->getWidth(), height = App::get()->getHeight();
    dvec3 p0, p1;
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
    EXPECT_EQ(player->getScreenPosition(x, y, dvec3(0, 0, 20)), 0);
    EXPECT_EQ(player->getScreenPosition(x, y, dvec3(0, 0, 0)), 1);
    EXPECT_NEAR(x, width / 2, 1);
    EXPECT_NEAR(y, height / 2, 1);
}
