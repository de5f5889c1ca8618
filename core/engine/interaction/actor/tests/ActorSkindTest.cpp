#include <gtest/gtest.h>

#include <vector>

#include "core/engine/interaction/actor/CZKUNActorSkind.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

class ActorSkind : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        Box(dvec3(0, 0, 0), vec3(1, 1, 1));
        Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        m_boxes.back()->getMesh(mesh);
        m_character = Unigine::ObjectMeshSkinned::create(mesh);
        m_skin.Attach(CZKUNGraph(m_character));
    }

    // Runs the frames with the states held, updating the skin after each.
    void Hold(CZKUNActorSkind& skin, const std::vector<int>& states, int frames, bool release = true) {
        for (int state : states) skin.SetState(state, true);
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
            skin.Update();
        }
        if (release)
            for (int state : states) skin.SetState(state, false);
    }
    std::vector<float> Weights() const {
        std::vector<float> weights;
        for (int layer = 0; layer < CZKUNActorSkind::kNumLayers; ++layer)
            weights.push_back(m_character->getLayerWeight(layer));
        return weights;
    }

    LogCapture m_log;  // the character's animation files are not in the data folder
    Ptr<Unigine::ObjectMeshSkinned> m_character;
    CZKUNActorSkind m_skin;
};

}  // namespace

TEST_F(ActorSkind, AttachShowsTheCharacterWithSevenLayers) {
    EXPECT_TRUE(m_skin.IsVisible());
    EXPECT_EQ(m_character->getNumLayers(), 7);
    m_skin.SetVisible(false);
    EXPECT_EQ(m_character->isEnabled(), 0);
    EXPECT_TRUE(m_skin.GetWorldBoundBox().isValid());
}

TEST_F(ActorSkind, LayerWeightsBlendFromTheHeldKeys) {
    // Layers: 0 jump, 1 idle, 2 walk fwd/bwd, 3 walk sideways, 4 turn, 5 run fwd/bwd, 6 run sideways.
    // One frame moves a weight by 4 / 60 (jump by 16 / 60).
    struct Case {
        const char* name;
        std::vector<int> states;
        int frames;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {"standing", {}, 1, {0, 1, 0, 0, 0, 0, 0}},
        {"walking forward", {0}, 15, {0, 0, 1, 0, 0, 0, 0}},
        {"walking back half way", {1}, 7, {0, 1 - 7 / 15.0f, 7 / 15.0f, 0, 0, 0, 0}},
        {"forward beats left", {0, 2}, 15, {0, 0, 1, 0, 0, 0, 0}},
        {"sideways beats turning", {3, 7}, 15, {0, 0, 0, 1, 0, 0, 0}},
        {"turning", {6}, 15, {0, 0, 0, 0, 1, 0, 0}},
        {"running forward", {0, 10}, 15, {0, 0, 0, 0, 0, 1, 0}},
        {"running left half blended", {2, 10}, 8, {0, 7 / 15.0f, 0, 7 / 15.0f * 8 / 15.0f, 0, 0, 8 / 15.0f * 8 / 15.0f}},
        {"jumping", {9}, 4, {1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKUNActorSkind skin;
        skin.Attach(CZKUNGraph(m_character));
        Hold(skin, c.states, c.frames);
        const std::vector<float> weights = Weights();
        for (int layer = 0; layer < CZKUNActorSkind::kNumLayers; ++layer)
            EXPECT_NEAR(weights[layer], c.weights[layer], 1e-5) << "layer " << layer;
    }
}

TEST_F(ActorSkind, ReleasingForwardLetsTheSideWalkTakeOver) {
    Hold(m_skin, {0, 2}, 15);
    // Left stays held while forward fades: after 8 frames forward is 7/15, left 1.
    Hold(m_skin, {2}, 8, false);
    const std::vector<float> weights = Weights();
    EXPECT_NEAR(weights[2], 7 / 15.0f, 1e-5);
    EXPECT_NEAR(weights[3], 8 / 15.0f, 1e-5);
    EXPECT_NEAR(weights[1], 0.0f, 1e-5);
}

TEST_F(ActorSkind, ANodeThatIsNoSkinnedMeshLeavesTheSkinEmpty) {
    CZKUNActorSkind skin;
    skin.Attach(CZKUNGraph(m_boxes.back()));
    skin.SetState(0, true);
    skin.Update();
    skin.SetVisible(true);
    EXPECT_FALSE(skin.IsVisible());
    EXPECT_FALSE(skin.GetWorldBoundBox().isValid());
}
