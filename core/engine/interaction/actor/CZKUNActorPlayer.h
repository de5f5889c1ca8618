#pragma once

#include "core/engine/interaction/player/CZKUNPlayer.h"

namespace ZKSmartUnigine {

// The walking viewer over an engine actor, which walks, runs, jumps and turns
// by itself from the control states and mouse movement written into its
// controls; its position is its feet, its camera the collision height above.
class CZKUNActorPlayer : public CZKUNPlayer {
public:
    // Far clip as the other players, turning rate 10000, damping 1.
    CZKUNActorPlayer();

    Unigine::Math::dvec3 GetCameraPosition() override;
    void SetCameraHeading(float angle) override;
    void SetCameraPitch(float angle) override;
    void SetSkinTransform(const Unigine::Math::dmat4& offset) override;
    // Keeps heading and pitch.
    void SetActorPosition(const Unigine::Math::dvec3& position) override;
    Unigine::Math::dvec3 GetActorPosition() override;
    // A zero direction is ignored; with freeFollow the follow camera is freed
    // for the turn and then fixed again as the follow-view flag says.
    void SetActorDirection(const Unigine::Math::vec3& direction, bool freeFollow) override;
    Unigine::Math::vec3 GetActorDirection() override;
    float GetActorHeading() override;
    float GetActorPitch() override;
    // On with a skin and a follow camera: radius a quarter of the skin box's
    // horizontal diagonal, height the box's height; otherwise both stay. Off:
    // radius 0. The actor stays where it was.
    void SetCollision(bool on) override;
    bool IsCollision() override;
    // The physical body: off, nothing holds the actor to the ground.
    void SetActorFlag(bool on) override;
    bool IsActorFlag() override;
    float GetMoveSpeed() override;
    void SetMoveSpeed(float speed) override;
    // The engine actor's turning rate.
    void SetActorParam(float value) override;
    float GetActorParam() override;
    bool Update() override;

private:
    Unigine::Ptr<Unigine::PlayerActor> m_actor;
};

}  // namespace ZKSmartUnigine
