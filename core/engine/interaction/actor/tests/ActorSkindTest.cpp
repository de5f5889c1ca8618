#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/engine/interaction/actor/CZKUNActorSkind.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

constexpr int kAnimationFrames = 1024;

// The animation index of every layer as the skin chooses it: its file and frame rate.
int FileIndex(const char* file) {
    for (int i = 0; i < CZKUNActorSkind::kNumAnimations; ++i)
        if (std::string(CZKUNActorSkind::kAnimationFiles[i]) == file) return i;
    return -1;
}

class ActorSkind : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        // The character's animations, one still bone each, where the skin looks for them.
        for (const char* file : CZKUNActorSkind::kAnimationFiles) {
            const Ptr<Unigine::Mesh> animation = Unigine::Mesh::create();
            animation->addBone("root");
            animation->addAnimation(file);
            animation->setAnimationBones(0, {0});
            animation->setNumAnimationFrames(0, kAnimationFrames);
            const std::string path = DataFolder() + "weather/commode/uav_actor/textures/" + file;
            ASSERT_EQ(animation->saveAnimation(path.c_str(), 0), 1) << path;
        }
        Box(dvec3(0, 0, 0), vec3(1, 1, 1));
        Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        m_boxes.back()->getMesh(mesh);
        mesh->addBone("root");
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

    // The layer plays the animation of that file from the frame its phase
    // time (seconds) gives at the file's rate.
    void ExpectPlaying(int layer, const char* file, float phase) const {
        SCOPED_TRACE(std::string("layer ") + std::to_string(layer) + " " + file);
        const int index = FileIndex(file);
        EXPECT_EQ(m_character->getAnimation(layer), m_character->findAnimation(file));
        // The animation loops, so the frame is taken modulo its length.
        const float frames = float(kAnimationFrames);
        const float expected = std::fmod(phase * CZKUNActorSkind::kFrameRates[index] * 5.0f, frames);
        const float off = std::fabs(m_character->getFrame(layer) - expected);
        EXPECT_LT(std::min(off, frames - off), 1e-2f) << m_character->getFrame(layer) << " for " << expected;
    }
    static float Now() { return Unigine::Game::get()->getTime(); }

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
    // Every layer that weighs plays its animation from the phase its state
    // gives: no state was released yet, so the phase is the game time.
    struct Case {
        const char* name;
        std::vector<int> states;
        int frames;
        std::vector<float> weights;
        std::vector<const char*> files;  // of the layers that weigh, in layer order
    };
    const Case cases[] = {
        {"standing", {}, 1, {0, 1, 0, 0, 0, 0, 0}, {"idle.anim"}},
        {"walking forward", {0}, 15, {0, 0, 1, 0, 0, 0, 0}, {"walk_fwd.anim"}},
        {"walking back half way", {1}, 7, {0, 1 - 7 / 15.0f, 7 / 15.0f, 0, 0, 0, 0}, {"idle.anim", "walk_bwd.anim"}},
        {"forward beats left", {0, 2}, 15, {0, 0, 1, 0, 0, 0, 0}, {"walk_fwd.anim"}},
        {"sideways beats turning", {3, 7}, 15, {0, 0, 0, 1, 0, 0, 0}, {"walk_rt.anim"}},
        {"turning", {6}, 15, {0, 0, 0, 0, 1, 0, 0}, {"walk_lt.anim"}},
        {"running forward", {0, 10}, 15, {0, 0, 0, 0, 0, 1, 0}, {"run_fwd.anim"}},
        {"running left half blended", {2, 10}, 8,
         {0, 7 / 15.0f, 0, 7 / 15.0f * 8 / 15.0f, 0, 0, 8 / 15.0f * 8 / 15.0f},
         {"idle.anim", "walk_lt.anim", "run_lt.anim"}},
        {"jumping", {9}, 4, {1, 0, 0, 0, 0, 0, 0}, {"jump.anim"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKUNActorSkind skin;
        skin.Attach(CZKUNGraph(m_character));
        Hold(skin, c.states, c.frames);
        const std::vector<float> weights = Weights();
        std::size_t file = 0;
        for (int layer = 0; layer < CZKUNActorSkind::kNumLayers; ++layer) {
            EXPECT_NEAR(weights[layer], c.weights[layer], 1e-5) << "layer " << layer;
            if (weights[layer] <= 1e-6f) continue;
            ASSERT_LT(file, c.files.size()) << "layer " << layer;
            ExpectPlaying(layer, c.files[file++], Now());
        }
        EXPECT_EQ(file, c.files.size());
    }
}

// A state's phase restarts at its release: walking again after a stop plays
// the walk from the moment the key was let go, while a held key keeps its phase.
TEST_F(ActorSkind, WalkingPlaysFromTheLastReleaseOfItsKey) {
    Hold(m_skin, {0}, 15);
    const float released = Now();
    Hold(m_skin, {0}, 6, false);
    ExpectPlaying(2, "walk_fwd.anim", Now() - released);
    m_skin.SetState(0, true);  // pressing again keeps the earlier release
    Hold(m_skin, {0}, 3, false);
    ExpectPlaying(2, "walk_fwd.anim", Now() - released);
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
