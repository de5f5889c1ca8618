#pragma once

#include <memory>

#include "core/engine/interaction/player/IZKUNMeshSkind.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

// The system's object behind the engine camera: it owns one engine player,
// turns navigation gestures into its movements and may carry a skin with a
// follow camera that trails it. The camera operations act on the current
// engine player (GetCurrentPlayer), normally the player's own or, once it
// exists, its follow camera. Control states: 0 forward, 1 backward, 2 move
// left, 3 move right, 6 turn left, 7 turn right, 8 down, 9 up (jump), 10 run.
// Angles in degrees. Engine thread only.
class CZKUNPlayer {
public:
    CZKUNPlayer();
    virtual ~CZKUNPlayer();
    CZKUNPlayer(const CZKUNPlayer&) = delete;
    CZKUNPlayer& operator=(const CZKUNPlayer&) = delete;

    virtual void SetCameraProjection(float fov, float znear, float zfar);
    // The aspect is the application's width over its height; 1 while the height is 0.
    virtual void GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect);
    virtual void SetCameraPosition(const Unigine::Math::dvec3& position);
    virtual Unigine::Math::dvec3 GetCameraPosition();
    // The up vector is not used.
    virtual void SetCameraDirection(const Unigine::Math::vec3& direction, const Unigine::Math::vec3& up);
    virtual Unigine::Math::vec3 GetCameraDirection();
    virtual Unigine::Math::vec3 GetCameraUp();
    virtual void SetCameraHeading(float angle);
    // Of an engine actor, spectator or persecutor; 0 for other players.
    virtual float GetCameraHeading();
    virtual void SetCameraPitch(float angle);
    virtual float GetCameraPitch();
    virtual void PanCamera(const Unigine::Math::dvec3& offset);
    // Changes the follow distance while the follow camera exists and the skin is shown.
    virtual void ZoomCamera(float factor);
    // Turns the unfixed follow camera, else passes the turn to the engine
    // player as this frame's mouse movement.
    virtual void RotateCamera(float dPhi, float dTheta);
    virtual void SetCameraTarget(const Unigine::Math::dvec3& target);
    virtual Unigine::Math::dvec3 GetCameraTarget();
    // Takes ownership; a null skin is ignored.
    virtual void SetSkin(IZKUNMeshSkind* skin, const Unigine::Math::dmat4& offset);
    virtual void SetSkinTransform(const Unigine::Math::dmat4& offset);
    virtual void SetSkinVisible(bool visible);
    virtual bool IsSkinVisible();
    virtual void SetActorPosition(const Unigine::Math::dvec3& position);
    virtual Unigine::Math::dvec3 GetActorPosition();
    virtual void SetActorDirection(const Unigine::Math::vec3& direction, bool freeFollow);
    virtual Unigine::Math::vec3 GetActorDirection();
    virtual float GetActorHeading();
    virtual float GetActorPitch();
    // Makes the follow camera on the first positive distance while a skin is attached.
    virtual void SetFollowDistance(float distance);
    // While set, the follow camera is free and takes over the player's heading
    // and pitch every frame; else it is fixed and RotateCamera turns it.
    virtual void SetFollowView(bool followView);
    virtual void SetCollision(bool on);
    virtual bool IsCollision();
    virtual void SetActorFlag(bool on);
    virtual bool IsActorFlag();
    virtual float GetMoveSpeed();
    virtual void SetMoveSpeed(float speed);
    virtual void SetActorParam(float value);
    virtual float GetActorParam();
    // Factors on the move speed for the engine player's minimum and maximum velocity.
    virtual void SetVelocityRange(float minFactor, float maxFactor);
    virtual void SetControlState(int state, bool on);
    virtual bool GetControlState(int state);
    // Once per frame.
    virtual bool Update();

protected:
    // Makes the engine player the game's one and binds it to the controls.
    void AdoptEnginePlayer(const Unigine::Ptr<Unigine::Player>& player);
    // Heading and pitch of the follow camera follow the engine player's angles.
    void FollowAngles(float heading, float pitch);

    static constexpr float kFarClip = 10033132544.0f;

    Unigine::Ptr<Unigine::PlayerPersecutor> m_followCamera;
    std::unique_ptr<IZKUNMeshSkind> m_skin;
    Unigine::Math::dmat4 m_skinOffset;
    Unigine::Ptr<Unigine::Controls> m_controls;
    Unigine::Math::dvec3 m_target;
    float m_minSpeedFactor = 1.0f;
    float m_maxSpeedFactor = 10.0f;
    bool m_followView = true;
};

}  // namespace ZKSmartUnigine
