/*
 * Checks how EvalAnimation turns key lists and a time into the animated pose of the target nodes,
 * and how ResetAnimation restores that pose. The fixture holds one animation and one node; its
 * helper sets interpolation, key times and target, and a test then adds the key lists before
 * evaluating. Expected values are worked out by hand for the interpolation kinds, with cases for
 * times outside the keys, single keys, missing keys and several targets.
 */
#include "core/tool/formats/scene/SceneAnimationEval.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/tool/formats/scene/tests/SceneTestSupport.h"

namespace ygltf {
namespace {

class SceneAnimationEvalTest : public ::testing::Test {
protected:
    // Returns the fixture's own animation, not a fresh one. Key lists from an earlier call stay in
    // place, so a test that calls this repeatedly must overwrite them.
    SceneAnimation& animation(int interpolation, std::vector<float> times) {
        m_animation.interpolation = interpolation;
        m_animation.times = std::move(times);
        m_animation.targets = {&m_node};
        return m_animation;
    }

    SceneAnimation m_animation;
    SceneNode m_node;
};

struct TranslationCase {
    const char* name;
    int interpolation;
    std::vector<float> times;
    // Holds one entry per time, or three per time (in-tangent, value, out-tangent) for cubic
    // splines.
    std::vector<SceneVec3> keys;
    float time;
    float expectedX;
};

TEST_F(SceneAnimationEvalTest, TranslationFollowsItsInterpolation) {
    // Halfway between two keys the cubic Hermite weights are 0.5 for each value, 0.125 for the
    // out-tangent and -0.125 for the next in-tangent. The span-2 case therefore gives 0.125 * 2 *
    // 1 = 0.25, and the first Catmull-Rom case 0.5 * 1 + 0.125 * 1 = 0.625. A time past the end is
    // held at 0.999, hence 9.99.
    const TranslationCase cases[] = {
        {"linear between keys", kSceneInterpolationLinear, {0, 1}, {{0, 0, 0}, {10, 0, 0}}, 0.25f, 2.5f},
        {"before the first key", kSceneInterpolationLinear, {1, 2}, {{3, 0, 0}, {10, 0, 0}}, -5.0f, 3.0f},
        {"after the last key stops 0.001 before it", kSceneInterpolationLinear, {0, 1}, {{0, 0, 0}, {10, 0, 0}},
         7.0f, 9.99f},
        {"step holds the earlier key", kSceneInterpolationStep, {0, 1, 2}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1.5f,
         2.0f},
        {"single key is held", kSceneInterpolationLinear, {4}, {{6, 0, 0}}, 9.0f, 6.0f},
        {"single cubic key holds its value", kSceneInterpolationCubicSpline, {4}, {{1, 0, 0}, {6, 0, 0}, {1, 0, 0}},
         0.0f, 6.0f},
        // In-tangent, value, out-tangent per key: 0.125 from the out-tangent 1 at s = 0.5.
        {"cubic spline uses stored tangents", kSceneInterpolationCubicSpline, {0, 1},
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0.5f, 0.125f},
        {"cubic spline tangents scale with the key span", kSceneInterpolationCubicSpline, {0, 2},
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1.0f, 0.25f},
        {"cubic spline passes through its values", kSceneInterpolationCubicSpline, {0, 1, 2},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, {9, 0, 0}, {0, 0, 0}}, 1.0f,
         5.0f},
        // Tangent 1 at the first key (one-sided), 0 at the middle key.
        {"catmull-rom tangents from neighbours", kSceneInterpolationCatmullRom, {0, 1, 2},
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 0.5f, 0.625f},
        {"catmull-rom keeps evenly spaced lines straight", kSceneInterpolationCatmullRom, {0, 1, 2, 3},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1.25f, 1.25f},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -100, so an evaluation that writes nothing fails here instead of passing
        // on the result of the case before.
        m_node.animTranslation = {-100, -100, -100};
        SceneAnimation& anim = animation(c.interpolation, c.times);
        anim.translation = c.keys;
        EvalAnimation(anim, c.time);
        EXPECT_NEAR(c.expectedX, m_node.animTranslation[0], 1e-4f);
        EXPECT_FLOAT_EQ(0, m_node.animTranslation[1]);
    }
}

TEST_F(SceneAnimationEvalTest, LinearRotationIsSphericalAndTakesTheShortWay) {
    const float half = std::sqrt(0.5f);
    SceneAnimation& anim = animation(kSceneInterpolationLinear, {0, 1});
    // The second key is a quarter turn about z. Halfway is 45 degrees, and a quaternion holds half
    // the angle: 22.5 degrees, or 0.3926991 radians.
    anim.rotation = {{0, 0, 0, 1}, {0, 0, half, half}};
    EvalAnimation(anim, 0.5f);
    ExpectNear<4>({0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, m_node.animRotation);

    // A quaternion and its negative are the same rotation. A plain blend of these two would be
    // zero at the midpoint, so the expected identity needs one sign flipped first.
    anim.rotation = {{0, 0, 0, 1}, {0, 0, 0, -1}};
    EvalAnimation(anim, 0.5f);
    ExpectNear<4>({0, 0, 0, 1}, m_node.animRotation);

    // This is the quarter turn from above with its sign reversed, so the result must be the same
    // as there.
    anim.rotation = {{0, 0, 0, 1}, {0, 0, -half, -half}};
    EvalAnimation(anim, 0.5f);
    ExpectNear<4>({0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, m_node.animRotation);
}

TEST_F(SceneAnimationEvalTest, SplineRotationIsNormalised) {
    const float half = std::sqrt(0.5f);
    SceneAnimation& anim = animation(kSceneInterpolationCubicSpline, {0, 1});
    // With zero tangents the midpoint is the mean of the two values, about (0, 0, 0.354, 0.854),
    // whose length is only 0.924. Dividing by that length gives z = 0.383, the sine of 22.5
    // degrees.
    anim.rotation = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, half, half}, {0, 0, 0, 0}};
    EvalAnimation(anim, 0.5f);
    const SceneQuat& q = m_node.animRotation;
    EXPECT_NEAR(1, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1e-5f);
    EXPECT_NEAR(q[2], std::sin(0.3926991f), 1e-5f);
}

TEST_F(SceneAnimationEvalTest, ScaleAndWeights) {
    SceneAnimation& anim = animation(kSceneInterpolationLinear, {0, 2});
    anim.scale = {{1, 1, 1}, {3, 5, 7}};
    EvalAnimation(anim, 1);
    ExpectNear<3>({2, 3, 4}, m_node.animScale);

    SceneAnimation weights;
    weights.interpolation = kSceneInterpolationLinear;
    weights.times = {0, 1};
    // The keys differ in length on purpose: the node must end up with the two weights of the first
    // key, without the extra 5.
    weights.weights = {{0, 1}, {1, 0, 5}};
    // The null target must be skipped without stopping the evaluation.
    weights.targets = {&m_node, nullptr};
    EvalAnimation(weights, 0.5f);
    ASSERT_EQ(2u, m_node.weights.size());
    EXPECT_FLOAT_EQ(0.5f, m_node.weights[0]);
    EXPECT_FLOAT_EQ(0.5f, m_node.weights[1]);

    // At 0.5 the step kind still holds the first key, {0, 1}, instead of the blend.
    weights.interpolation = kSceneInterpolationStep;
    EvalAnimation(weights, 0.5f);
    EXPECT_FLOAT_EQ(0, m_node.weights[0]);
    EXPECT_FLOAT_EQ(1, m_node.weights[1]);
}

TEST_F(SceneAnimationEvalTest, TranslationKeysWinOverOthersAndEveryTargetIsWritten) {
    SceneNode second;
    SceneAnimation& anim = animation(kSceneInterpolationStep, {0});
    anim.targets.push_back(&second);
    anim.translation = {{1, 2, 3}};
    // These keys must be ignored because translation keys are present, so the animated scale stays
    // at its initial 1.
    anim.scale = {{9, 9, 9}};
    EvalAnimation(anim, 0);
    ExpectNear<3>({1, 2, 3}, m_node.animTranslation);
    ExpectNear<3>({1, 2, 3}, second.animTranslation);
    ExpectNear<3>({1, 1, 1}, m_node.animScale);
}

TEST_F(SceneAnimationEvalTest, NoKeyTimesWriteNothing) {
    SceneAnimation& anim = animation(kSceneInterpolationLinear, {});
    anim.translation = {{1, 2, 3}};
    anim.rotation = {{0, 1, 0, 0}};
    anim.scale = {{9, 9, 9}};
    // A fresh node supplies the expected rotation and scale, so the test does not repeat those
    // defaults.
    const SceneNode untouched;
    EvalAnimation(anim, 0);
    ExpectNear<3>({0, 0, 0}, m_node.animTranslation);
    ExpectNear<4>(untouched.animRotation, m_node.animRotation);
    ExpectNear<3>(untouched.animScale, m_node.animScale);
}

TEST(SceneAnimationReset, CopiesTheRestPoseIntoTheAnimatedPose) {
    SceneGroup group;
    group.nodes.push_back(std::make_unique<SceneNode>());
    SceneNode& node = *group.nodes.back();
    node.translation = {1, 2, 3};
    node.scale = {4, 5, 6};
    node.rotation = {0, 1, 0, 0};
    // Starts the animated translation away from the rest value, so the check passes only if the
    // reset overwrites it.
    node.animTranslation = {9, 9, 9};
    ResetAnimation(group);
    ExpectNear<3>({1, 2, 3}, node.animTranslation);
    ExpectNear<3>({4, 5, 6}, node.animScale);
    ExpectNear<4>({0, 1, 0, 0}, node.animRotation);
}

}  // namespace
}  // namespace ygltf
