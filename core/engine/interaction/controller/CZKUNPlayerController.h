#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/interaction/player/CZKUNPlayer.h"
#include "core/engine/interaction/tracker/IZKUNTracker.h"
#include "core/engine/vr/CZKUNVR.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/engine/MathLib.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

// The camera navigation of one loaded world: it owns the current camera
// player (by mode, 0 to 5), turns key, button and mouse input into camera
// motion, flies the camera between geographic positions (longitude, latitude
// in degrees, height in metres) in timed segments, frames boxes, and owns the
// optional path tracker and head-mounted display. Key codes: letters as
// lower-case ASCII, 266 to 269 the arrows, 270 Shift; buttons 2 middle, 4 right.
// Engine thread only.
class CZKUNPlayerController {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;
    // Makes the tracker of a player; CreateTracker makes none without it.
    using TrackerFactory = std::function<std::unique_ptr<IZKUNTracker>(CZKUNPlayer*)>;

    // The earth is not owned. The first player wraps the game's spectator (a
    // new one when the game's player is no spectator) at move speed 4.
    explicit CZKUNPlayerController(CZKUNEarth* earth, TrackerFactory trackerFactory = {});
    virtual ~CZKUNPlayerController();
    CZKUNPlayerController(const CZKUNPlayerController&) = delete;
    CZKUNPlayerController& operator=(const CZKUNPlayerController&) = delete;

    virtual void SetFollowDistance(float distance);
    virtual void SetActorPosition(const CZKIMPosition& position);
    virtual CZKIMPosition GetActorPosition();
    virtual CZKIMPosition GetActorDirection();
    virtual float GetActorHeading();
    virtual float GetActorPitch();

    // While a tracker runs or is paused only the right button is taken.
    void OnKeyPress(int code);
    void OnKeyRelease(int code);

    // The earth switches at h + 10000.
    void SetGlobeSwitchHeight(double height);
    // Modes 0 and 1 only. From high (|height| of at least 1.5 times the
    // switch height) to low the flight passes the home overview.
    void FlyToPosition(const CZKIMPosition& localOrigin, const Unigine::Math::dvec3& destination, float heading,
                       float pitch, const std::wstring& projection);
    void JumpToPosition(const CZKIMPosition& localOrigin, const Unigine::Math::dvec3& destination, float heading,
                        float pitch, const std::wstring& projection);
    // Backs the camera off along its view until the box fills the view (more
    // with a larger factor) and slides it so that the box centre lies under
    // the screen point. Nothing happens while the view has no extent (zero
    // field of view or window size).
    void FlyToBox(const Unigine::Math::WorldBoundBox& box, int x, int y, float factor);
    void SetCameraProjection(float fov, float znear, float zfar);
    void GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect);
    void SetCameraDirection(const CZKIMVector& direction, const CZKIMVector& up);
    void GetCameraDirection(CZKIMVector& direction, CZKIMVector& up);
    float GetCameraHeading();
    float GetCameraPitch();
    void SetCameraPosition(const CZKIMPosition& position);
    Unigine::Math::dvec3 GetCameraPosition();
    // Slides the camera so that the point under (x0, y0) comes under (x1, y1).
    void PanByScreen(int x0, int y0, int x1, int y1);
    void ZoomCamera(float factor);
    void RotateCamera(float dHeading, float dPitch);
    void SetCameraTarget(const Unigine::Math::dvec3& target);
    Unigine::Math::dvec3 GetCameraTarget();
    void SetMoveSpeed(float speed);
    float GetMoveSpeed();
    // False when the display cannot start.
    bool EnableVR(bool enable);
    // Refused (false, the player unchanged) during a flight, for the current
    // mode and for a mode outside 0 to 5. The new player starts where the old
    // one was, looking the same way at the same speed; mode 5 drops it onto
    // the scene below.
    bool SetPlayerMode(int mode, const CZKUNGraph& target);
    int GetPlayerMode() const { return m_mode; }
    void SetPlayerTransform(const CZKIMTransf& transf);
    void SetSkinVisible(bool visible);
    bool IsSkinVisible();
    void SetCollision(bool on);
    bool IsCollision();
    void SetActorFlag(bool on);
    bool IsActorFlag();
    // The existing tracker, or a new one for the current player.
    IZKUNTracker* CreateTracker();
    void DeleteTracker();

    // Once per frame.
    void Update();
    void RenderVR();

    CZKUNPlayer* GetPlayer() const { return m_player.get(); }
    bool IsFlying() const { return m_flightState < kNoFlight; }

private:
    static constexpr int kNoFlight = 6;

    Unigine::Math::dvec3 PickPivot(int x, int y);
    // What the wheel zooms towards: the point under the cursor, else the point
    // of the cursor's ray as far away as the current target.
    Unigine::Math::dvec3 ZoomPivot();
    void StartFlightSegment(const Unigine::Math::dvec3& to, float heading, float pitch, float duration);
    void UpdateFlight();
    void InterpolateFlight(Unigine::PlayerSpectator& spectator);
    void UpdateMouse();
    void UpdateVRInput();
    std::unique_ptr<CZKUNPlayer> CreatePlayer(int mode, const CZKUNGraph& target, Unigine::Math::dvec3& start);
    bool IsHigh(double height) const;
    bool IsTrackerActive() const;

    CZKUNEarth* m_earth;
    TrackerFactory m_trackerFactory;
    std::unique_ptr<CZKUNPlayer> m_player;
    std::unique_ptr<IZKUNTracker> m_tracker;
    std::unique_ptr<CZKUNVR> m_vr;
    int m_mode = 0;
    std::set<int> m_pressedCodes;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
    double m_globeSwitchHeight = 2400.0;
    Unigine::Math::dvec3 m_panPivot;
    int m_flightState = kNoFlight;
    Unigine::Math::dvec3 m_homePosition{121.48, 31.22, 6371393.0 * 0.5};
    Unigine::Math::dvec3 m_flightDestination;
    float m_homeHeading = 0.0f;
    float m_destinationHeading = 0.0f;
    float m_homePitch = 89.9f;
    float m_destinationPitch = 0.0f;
    float m_segmentStartTime = 0.0f;
    float m_segmentDuration = 0.0f;
    Unigine::Math::dvec3 m_segmentFrom;
    Unigine::Math::dvec3 m_segmentTo;
    float m_segmentHeadingFrom = 0.0f;
    float m_segmentHeadingTo = 0.0f;
    float m_segmentPitchFrom = 0.0f;
    float m_segmentPitchTo = 0.0f;
};

}  // namespace ZKSmartUnigine
