#pragma once

#include <string>
#include <vector>

#include "core/engine/interaction/player/IZKUNMeshSkind.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

// A skinned character as the viewer's body, animated by a blend of seven
// layers chosen from the movement keys: jump, idle, walk forward/backward,
// walk sideways, turn, run forward/backward and run sideways. A node that is
// not a skinned mesh leaves the skin empty, and then it does nothing.
class CZKUNActorSkind : public IZKUNMeshSkind {
public:
    CZKUNActorSkind();
    // Hides the character.
    ~CZKUNActorSkind() override;

    // Loads the twelve character animations and makes seven layers.
    void Attach(const CZKUNGraph& node) override;
    Unigine::Math::WorldBoundBox GetWorldBoundBox() override;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTransform() override;
    // The names by animation index, registered with the character.
    void SetAnimations(const std::vector<std::wstring>& names) override;
    // The character stands turned 90 degrees about its own z axis.
    void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) override;
    // A state's time is that of its last release (0 before the first).
    void SetState(int state, bool on) override;
    void Update() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;

    static constexpr int kNumLayers = 7;
    static constexpr int kNumAnimations = 12;
    // Animation file names and frame rates by animation index.
    static const char* const kAnimationFiles[kNumAnimations];
    static const float kFrameRates[kNumAnimations];

private:
    static constexpr int kNumTimedStates = 11;

    // A layer's weight and the animation it plays, -1 for none.
    struct Layer {
        float weight;
        int animation;
        int phaseState;
    };
    void BlendWeights(float step);
    void ApplyLayer(int layer, const Layer& blend, float now);

    Unigine::Ptr<Unigine::ObjectMeshSkinned> m_skinned;
    Unigine::Ptr<Unigine::Controls> m_controls;
    std::vector<std::string> m_animationNames;
    float m_stateTimes[kNumTimedStates] = {};
    float m_jump = 0.0f;
    float m_walk = 1.0f;
    float m_run = 0.0f;
    float m_forward = 0.0f, m_backward = 0.0f;
    float m_left = 0.0f, m_right = 0.0f;
    float m_turnLeft = 0.0f, m_turnRight = 0.0f;
};

}  // namespace ZKSmartUnigine
