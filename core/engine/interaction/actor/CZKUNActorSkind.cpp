/*
 * Blends the animations of a skinned mesh from movement states held over time. SetState records a
 * key in the skin's own controls together with the time of its release. Update, meant to run once
 * a frame, moves the blend weights towards those states, turns them into seven layer weights, and
 * hands each layer to ApplyLayer, which picks the animation and its frame. The mesh pointer guards
 * the work: while it is null, calls change nothing and queries give defaults.
 */
#include "core/engine/interaction/actor/CZKUNActorSkind.h"

#include <algorithm>

#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

using Unigine::Controls;

// Indexed by the Animation enum, so files, frame rates and enum must keep the same order. Turning
// reuses the sideways walk files, and running backward reuses the backward walk at rate 55 instead
// of 45.
const char* const CZKUNActorSkind::kAnimationFiles[kNumAnimations] = {
    "idle.anim",     "jump.anim",     "walk_fwd.anim", "walk_bwd.anim", "walk_lt.anim", "walk_rt.anim",
    "walk_lt.anim",  "walk_rt.anim",  "run_fwd.anim",  "walk_bwd.anim", "run_lt.anim",  "run_rt.anim",
};
const float CZKUNActorSkind::kFrameRates[kNumAnimations] = {25, 2, 25, 45, 45, 45, 45, 45, 25, 55, 25, 25};

namespace {

const char* const kAnimationFolder = "weather\\commode\\uav_actor\\textures\\";
// Multiplies each frame rate: an animation listed at 25 advances 125 frames per second of phase.
constexpr float kFrameScale = 5.0f;
constexpr float kMinLayerWeight = 1e-6f;

enum Animation { IDLE, JUMP, WALK_FWD, WALK_BWD, WALK_LT, WALK_RT, TURN_LT, TURN_RT, RUN_FWD, RUN_BWD, RUN_LT, RUN_RT };

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// The pair of weights moves towards the side whose state is on, or both fall.
void BlendPair(float& first, float& second, bool firstOn, bool secondOn, float step) {
    // The first side wins when both states are on, so forward beats backward and left beats right.
    if (firstOn) {
        first += step;
        second -= step;
    } else if (secondOn) {
        first -= step;
        second += step;
    } else {
        first -= step;
        second -= step;
    }
    first = Clamp01(first);
    second = Clamp01(second);
}

// The larger of the pair, 0 on a tie; picked is 0 for the first, 1 for the second, -1 for none.
float Pick(float first, float second, int& picked) {
    picked = first > second ? 0 : second > first ? 1 : -1;
    return picked < 0 ? 0.0f : std::max(first, second);
}

}  // namespace

CZKUNActorSkind::CZKUNActorSkind() : m_controls(Controls::create(1)) {}

// The mesh is only disabled here, not deleted, so the node stays in the scene.
CZKUNActorSkind::~CZKUNActorSkind() {
    if (m_skinned) m_skinned->setEnabled(0);
}

// An invalid node leaves the earlier character attached, while a valid node of another type clears
// it through the null cast. Files are loaded by full path through layer 0, but the bare names are
// kept, and ApplyLayer selects by those.
void CZKUNActorSkind::Attach(const CZKUNGraph& node) {
    if (!node.IsValid()) return;
    m_skinned = Unigine::ObjectMeshSkinned::cast(node.GetNode());
    if (!m_skinned) return;
    m_skinned->setEnabled(1);
    m_skinned->setNumLayers(kNumLayers);
    for (const char* file : kAnimationFiles) {
        m_skinned->setAnimation(0, (std::string(kAnimationFolder) + file).c_str());
        m_animationNames.push_back(file);
    }
}

Unigine::Math::WorldBoundBox CZKUNActorSkind::GetWorldBoundBox() {
    return m_skinned ? m_skinned->getWorldBoundBox() : Unigine::Math::WorldBoundBox();
}

CZKIMTransf CZKUNActorSkind::GetTransform() {
    return m_skinned ? CvtDMat4ToTransf(m_skinned->getWorldTransform()) : CZKIMTransf();
}

// The order of the names must follow the Animation enum, because ApplyLayer uses the enum value as
// an index here. A list shorter than twelve leaves the layers of the absent animations without an
// update.
void CZKUNActorSkind::SetAnimations(const std::vector<std::wstring>& names) {
    if (!m_skinned) return;
    m_animationNames.clear();
    for (const std::wstring& name : names) {
        m_animationNames.push_back(CZKTLStrTool::CvtWStrToUtf8(name));
        m_skinned->addAnimation(m_animationNames.back().c_str(), 0);
    }
}

// The turn is multiplied on the right, so it applies in the character's own space before the
// placement. GetTransform returns the world transform with this turn included.
void CZKUNActorSkind::SetTransform(const CZKIMTransf& transf) {
    if (!m_skinned) return;
    m_skinned->setWorldTransform(CvtTransfToDMat4(transf) * Unigine::Math::dmat4(Unigine::Math::rotateZ(90.0f)));
}

void CZKUNActorSkind::SetState(int state, bool on) {
    if (!m_skinned) return;
    const float now = Unigine::Game::get()->getTime();
    // A release stores the current time. A press keeps the stored time, unless the game clock now
    // stands earlier, in which case the minimum prevents a negative phase.
    if (state >= 0 && state < kNumTimedStates)
        m_stateTimes[state] = on ? std::min(m_stateTimes[state], now) : now;
    if (state >= 0 && state < Controls::NUM_STATES) m_controls->setState(state, on ? 1 : 0);
}

// With a step of 4/60 at 60 frames a second, a full blend takes 15 frames, and the jump, four
// times faster, takes 4. Walk and run move by opposite amounts from 1 and 0, so they keep adding
// up to 1.
void CZKUNActorSkind::BlendWeights(float step) {
    const auto on = [this](int state) { return m_controls->getState(state) == 1; };
    m_jump = Clamp01(m_jump + (on(Controls::STATE_JUMP) ? 4.0f : -4.0f) * step);
    const float run = on(Controls::STATE_RUN) ? step : -step;
    m_run = Clamp01(m_run + run);
    m_walk = Clamp01(m_walk - run);
    BlendPair(m_forward, m_backward, on(Controls::STATE_FORWARD), on(Controls::STATE_BACKWARD), step);
    BlendPair(m_left, m_right, on(Controls::STATE_MOVE_LEFT), on(Controls::STATE_MOVE_RIGHT), step);
    BlendPair(m_turnLeft, m_turnRight, on(Controls::STATE_TURN_LEFT), on(Controls::STATE_TURN_RIGHT), step);
}

void CZKUNActorSkind::Update() {
    if (!m_skinned) return;
    const float now = Unigine::Game::get()->getTime();
    BlendWeights(4.0f * Unigine::Game::get()->getIFps());

    int dirFB, dirLR, dirT;
    const float fb = Pick(m_forward, m_backward, dirFB);
    const float lr = Pick(m_left, m_right, dirLR);
    const float turn = Pick(m_turnLeft, m_turnRight, dirT);
    // Forward or backward wins over sideways, sideways over turning.
    const float moving = 1.0f - m_jump;
    // With forward fading at 7/15 and left at 1, forward keeps 7/15, sideways gets 1 - 7/15 =
    // 8/15, and idle is clamped to 0. A full jump brings all four to 0.
    const float idle = moving * Clamp01(1.0f - fb - lr - turn);
    const float aT = moving * Clamp01(turn - fb - lr);
    const float aLR = moving * Clamp01(lr - fb);
    const float aFB = moving * fb;
    const auto choose = [](int picked, int first, int second) { return picked < 0 ? -1 : picked == 0 ? first : second; };

    const float walkRun = m_walk + m_run;
    const Layer layers[kNumLayers] = {
        {m_jump, JUMP, -1},
        {walkRun * idle, IDLE, -1},
        {m_walk * aFB, choose(dirFB, WALK_FWD, WALK_BWD), choose(dirFB, Controls::STATE_FORWARD, Controls::STATE_BACKWARD)},
        {m_walk * aLR, choose(dirLR, WALK_LT, WALK_RT), choose(dirLR, Controls::STATE_MOVE_LEFT, Controls::STATE_MOVE_RIGHT)},
        {walkRun * aT, choose(dirT, TURN_LT, TURN_RT), choose(dirT, Controls::STATE_TURN_LEFT, Controls::STATE_TURN_RIGHT)},
        {m_run * aFB, choose(dirFB, RUN_FWD, RUN_BWD), choose(dirFB, Controls::STATE_FORWARD, Controls::STATE_BACKWARD)},
        {m_run * aLR, choose(dirLR, RUN_LT, RUN_RT), choose(dirLR, Controls::STATE_MOVE_LEFT, Controls::STATE_MOVE_RIGHT)},
    };
    for (int layer = 0; layer < kNumLayers; ++layer) ApplyLayer(layer, layers[layer], now);
}

// The layer is enabled every frame; its animation and frame are set only while it weighs.
void CZKUNActorSkind::ApplyLayer(int layer, const Layer& blend, float now) {
    m_skinned->setLayer(layer, 1, blend.weight);
    if (m_skinned->getLayerWeight(layer) <= kMinLayerWeight || blend.animation < 0) return;
    if (blend.animation >= int(m_animationNames.size())) return;
    // Jump and idle run on game time; the others count from the last release of their key. Two
    // seconds after releasing forward, walking forward stands at frame 2 * 25 * 5 = 250.
    const float phase = blend.phaseState < 0 ? now : now - m_stateTimes[blend.phaseState];
    m_skinned->setAnimation(layer, m_animationNames[blend.animation].c_str());
    m_skinned->setFrame(layer, phase * kFrameRates[blend.animation] * kFrameScale, -1, -1);
}

void CZKUNActorSkind::SetVisible(bool visible) {
    if (m_skinned) m_skinned->setEnabled(visible ? 1 : 0);
}

bool CZKUNActorSkind::IsVisible() {
    return m_skinned && m_skinned->isEnabled() == 1;
}

}  // namespace ZKSmartUnigine
