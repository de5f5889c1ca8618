/*
 * Turns key, mouse, wheel and VR input into calls on one current player, and replaces that player
 * when the mode changes. Press and release events set control states and record held mouse
 * buttons; Update then turns pointer movement into panning and turning before the player's own
 * update. While IsFlying holds, UpdateFlight takes the place of the tracker, mouse and player
 * steps, and mode changes are refused. An optional tracker works on a plain pointer to the player,
 * so each replacement must be handed on to it.
 */
#include "core/engine/interaction/controller/CZKUNPlayerController.h"

#include <algorithm>

#include "core/engine/interaction/actor/CZKUNActorPlayer.h"
#include "core/engine/interaction/actor/CZKUNActorSkind.h"
#include "core/engine/interaction/actor/CZKUNNodeSkind.h"
#include "core/engine/interaction/player/CZKUNFreeFollowPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorPlayer.h"
#include "core/engine/interaction/player/CZKUNSpectorRoamPlayer.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"

namespace ZKSmartUnigine {

using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

// Mouse buttons arrive through OnKeyPress and OnKeyRelease like keys, so their codes share one
// number range with the key codes below.
constexpr int kButtonMiddle = 2;
constexpr int kButtonRight = 4;
constexpr int kKeyLeft = 266, kKeyRight = 267, kKeyUp = 268, kKeyDown = 269, kKeyShift = 270;
constexpr int kPivotMask = 1;
constexpr int kWheelAxis = 1;
constexpr float kWheelZoom = 6.0f;
constexpr float kZoomScale = 100.0f;
// The nearest a wheel pivot on the cursor's ray lies, in metres.
constexpr double kMinZoomDistance = 1.0;
constexpr float kKeyTurn = 0.1f;
constexpr double kMouseTurn = 10.0;  // pixels per degree
constexpr double kDropDepth = -1000.0;
constexpr int kVRButtonForward = 33;
constexpr int kVRController = 2;

// The control state a key holds, -1 for other keys.
int KeyState(int code) {
    // The left and right arrows are absent because they turn the camera in OnKeyPress instead of
    // holding a control state.
    switch (code) {
        case 'a': return Unigine::Controls::STATE_MOVE_LEFT;
        case 'd': return Unigine::Controls::STATE_MOVE_RIGHT;
        case 'e': return Unigine::Controls::STATE_JUMP;
        case 'q': return Unigine::Controls::STATE_CROUCH;
        case 's':
        case kKeyDown: return Unigine::Controls::STATE_BACKWARD;
        case 'w':
        case kKeyUp: return Unigine::Controls::STATE_FORWARD;
        case kKeyShift: return Unigine::Controls::STATE_RUN;
        default: return -1;
    }
}

// One row of settings per player mode. SetPlayerMode passes followDistance on only for a valid
// target and uses 0 otherwise.
struct ModeSetup {
    float minVelocity, maxVelocity;
    float followDistance;  // with a target node
};

// The mode number is the row index, so the order of rows matters. Mode 2, for example, gets
// velocities from 20 to 60 and follows its target at 4. SetPlayerMode checks the mode against this
// count before any row is read.
constexpr int kNumModes = 6;
constexpr ModeSetup kModes[kNumModes] = {
    {1.0f, 10.0f, 0.0f}, {60.0f, 150.0f, 0.0f}, {20.0f, 60.0f, 4.0f},
    {2.0f, 4.0f, 0.0f},  {6.0f, 8.0f, 0.0f},    {2.0f, 4.0f, 10.0f},
};

}  // namespace

// The first player wraps the one the game already has instead of creating another. The earth may
// be null, and the factory is kept until CreateTracker needs it.
CZKUNPlayerController::CZKUNPlayerController(CZKUNEarth* earth, TrackerFactory trackerFactory)
    : m_earth(earth),
      m_trackerFactory(std::move(trackerFactory)),
      m_player(std::make_unique<CZKUNSpectorPlayer>(Unigine::PlayerSpectator::cast(Unigine::Game::get()->getPlayer()))) {
    m_player->SetMoveSpeed(4.0f);
}

// The explicit resets fix the order of destruction whatever the order in which the members are
// declared.
CZKUNPlayerController::~CZKUNPlayerController() {
    m_player.reset();
    m_vr.reset();
    m_tracker.reset();
}

void CZKUNPlayerController::SetFollowDistance(float distance) {
    m_player->SetFollowDistance(distance);
}

void CZKUNPlayerController::SetActorPosition(const CZKIMPosition& position) {
    m_player->SetActorPosition(CvtPositionToDVec3(position));
}

CZKUNPlayerController::CZKIMPosition CZKUNPlayerController::GetActorPosition() {
    return CvtDVec3ToPosition(m_player->GetActorPosition());
}

// The result is a direction carried in a position type, so its three numbers are not a place in
// the world.
CZKUNPlayerController::CZKIMPosition CZKUNPlayerController::GetActorDirection() {
    return CvtVec3ToPosition(m_player->GetActorDirection());
}

float CZKUNPlayerController::GetActorHeading() {
    return m_player->GetActorHeading();
}

float CZKUNPlayerController::GetActorPitch() {
    return m_player->GetActorPitch();
}

bool CZKUNPlayerController::IsTrackerActive() const {
    return m_tracker && m_tracker->IsActive();
}

void CZKUNPlayerController::OnKeyPress(int code) {
    // An active tracker steers the player, so other input is dropped; the right button still
    // passes to let the user look around.
    if (IsTrackerActive() && code != kButtonRight) return;
    if (const int state = KeyState(code); state >= 0) m_player->SetControlState(state, true);
    if (code == kKeyLeft) m_player->RotateCamera(-kKeyTurn, 0.0f);
    if (code == kKeyRight) m_player->RotateCamera(kKeyTurn, 0.0f);
    // Only the first press picks the pivot. A repeated press event while the button is held must
    // not move the pan plane in mid-drag, so this check has to come before the code is inserted
    // below.
    if (code == kButtonMiddle && !m_pressedCodes.count(kButtonMiddle)) m_panPivot = PickPivot(-1, -1);
    if (code == kButtonMiddle || code == kButtonRight) m_pressedCodes.insert(code);
    // The same pointer coordinates as UpdateMouse reads, so the first delta does not jump.
    m_lastMouseX = Unigine::App::get()->getMouseX();
    m_lastMouseY = Unigine::App::get()->getMouseY();
}

void CZKUNPlayerController::OnKeyRelease(int code) {
    if (IsTrackerActive() && code != kButtonRight) return;
    if (const int state = KeyState(code); state >= 0) m_player->SetControlState(state, false);
    if (code == kKeyLeft || code == kKeyRight) m_player->RotateCamera(0.0f, 0.0f);
    if (code == kButtonMiddle) {
        // A finished pan makes the point now under the cursor the camera target. If nothing is hit
        // there, PickPivot returns the present target and nothing changes.
        m_player->SetCameraTarget(PickPivot(-1, -1));
        m_pressedCodes.erase(code);
    }
    if (code == kButtonRight) {
        m_pressedCodes.erase(code);
        // The zero rotation ends the turn with the drag, just as for the arrow keys above.
        m_player->RotateCamera(0.0f, 0.0f);
    }
}

// Falls back to the camera target when the pick hits nothing, so callers always get a usable
// point.
dvec3 CZKUNPlayerController::PickPivot(int x, int y) {
    dvec3 point;
    if (IntersectWorldByScreen(&point, kPivotMask, x, y)) return point;
    return m_player->GetCameraTarget();
}

// Over empty space the pivot is put on the cursor's ray as far from the ray's start as the present
// target, so zooming still heads for the cursor. A target 30 away gives a point 30 along the ray;
// one only 0.2 away gives a point at 1, the minimum. Without a ray the target itself is returned.
dvec3 CZKUNPlayerController::ZoomPivot() {
    dvec3 point;
    if (IntersectWorldByScreen(&point, kPivotMask, -1, -1)) return point;
    const dvec3 target = m_player->GetCameraTarget();
    dvec3 p0, p1;
    if (!ScreenRay(-1, -1, p0, p1)) return target;
    const double distance = std::max(Unigine::Math::length(target - p0), kMinZoomDistance);
    return p0 + Unigine::Math::normalize(p1 - p0) * distance;
}

// Finds the plane points under both pixels and moves the camera by their difference, which keeps
// the grabbed point under the cursor. If the point goes from x = 10 to x = 12, the camera pans by
// -2. When either pixel has no plane point, this step is skipped.
void CZKUNPlayerController::PanByScreen(int x0, int y0, int x1, int y1) {
    dvec3 from, to;
    if (!GetPlanePointByScreen(x0, y0, m_panPivot, from) || !GetPlanePointByScreen(x1, y1, m_panPivot, to)) return;
    m_player->PanCamera(from - to);
}

void CZKUNPlayerController::UpdateMouse() {
    Unigine::App* app = Unigine::App::get();
    const int mx = app->getMouseX(), my = app->getMouseY();
    // The target is set before zooming so that the zoom already works with the new pivot. Two
    // wheel steps give a zoom of 12.
    if (const int wheel = app->getMouseAxis(kWheelAxis)) {
        m_player->SetCameraTarget(ZoomPivot());
        m_player->ZoomCamera(float(wheel) * kWheelZoom);
    }
    // Both buttons may be held at once, and then one frame pans and turns. A move of 25 pixels to
    // the right turns the heading by 2.5 degrees.
    for (const int code : m_pressedCodes) {
        if (code == kButtonMiddle) PanByScreen(m_lastMouseX, m_lastMouseY, mx, my);
        if (code == kButtonRight)
            m_player->RotateCamera(float((mx - m_lastMouseX) / kMouseTurn), float((my - m_lastMouseY) / kMouseTurn));
    }
    // Stored even when no button is held, so each delta covers only the movement since the last
    // call.
    m_lastMouseX = mx;
    m_lastMouseY = my;
}

void CZKUNPlayerController::Update() {
    if (IsFlying()) {
        UpdateFlight();
    } else {
        // The tracker and the mouse act first and the player updates last, so that its update
        // includes this frame's input.
        if (m_tracker) m_tracker->Update();
        UpdateMouse();
        m_player->Update();
    }
    // Runs after the player or the flight has moved, so the earth's camera follows this frame's
    // view. VR input is read last and thus reaches the player after its update for this frame.
    if (m_earth) m_earth->UpdateCamera();
    if (m_vr) UpdateVRInput();
}

void CZKUNPlayerController::UpdateVRInput() {
    for (unsigned device = 0; device < 16; ++device) {
        if (m_vr->GetDeviceClass(device) != kVRController) continue;
        // Only the first controller found is used. If device 0 reports itself as one, the search
        // ends without any input.
        if (device == 0) return;
        // Written on each call, pressed or not, so letting go of the button also clears the
        // forward state.
        m_player->SetControlState(Unigine::Controls::STATE_FORWARD,
                                  m_vr->IsButtonPressed(device, kVRButtonForward) == 1);
        Unigine::Math::vec2 axis;
        m_vr->GetAxis(axis, device, 0);
        // The vertical axis is scaled down more and has its sign flipped: an axis of (1, 1) turns
        // by (0.3, -0.1).
        m_player->RotateCamera(axis.x * 0.3f, axis.y * -0.1f);
        return;
    }
}

void CZKUNPlayerController::RenderVR() {
    if (m_vr) m_vr->RenderFrame();
}

// Switching off always succeeds, and switching on twice keeps the running instance. If Init fails
// the object is dropped, so a non-null m_vr means that VR has started, which Update and RenderVR
// rely on.
bool CZKUNPlayerController::EnableVR(bool enable) {
    if (!enable) {
        m_vr.reset();
        return true;
    }
    if (m_vr) return true;
    m_vr = std::make_unique<CZKUNVR>();
    if (m_vr->Init()) return true;
    m_vr.reset();
    return false;
}

// Builds the player for a mode and attaches the target as its skin where the mode uses one. The
// mode must already be checked, since it indexes kModes directly. start is both input and output:
// mode 5 may lower it to the ground.
std::unique_ptr<CZKUNPlayer> CZKUNPlayerController::CreatePlayer(int mode, const CZKUNGraph& target, dvec3& start) {
    std::unique_ptr<CZKUNPlayer> player;
    const bool withTarget = target.IsValid();
    switch (mode) {
        case 0: player = std::make_unique<CZKUNSpectorPlayer>(); break;
        case 1: player = std::make_unique<CZKUNSpectorRoamPlayer>(); break;
        case 2: player = std::make_unique<CZKUNFreeFollowPlayer>(); break;
        // Modes 3, 4 and 5 share this player type and differ in velocities, skin and start point.
        default: player = std::make_unique<CZKUNActorPlayer>(); break;
    }
    player->SetVelocityRange(kModes[mode].minVelocity, kModes[mode].maxVelocity);
    if ((mode == 2 || mode == 4) && withTarget) {
        auto skin = std::make_unique<CZKUNNodeSkind>();
        skin->Attach(target);
        // Mode 4 shifts the skin by 0.8 along y and then turns it 90 degrees about z, so the
        // skin's origin ends up at about (-0.8, 0, 0).
        const dmat4 offset = mode == 2 ? dmat4::IDENTITY
                                       : dmat4(Unigine::Math::rotateZ(90.0f) * Unigine::Math::translate(0.0f, 0.8f, 0.0f));
        // The unique_ptr gives up the skin here, so from now on it belongs to the player's side.
        player->SetSkin(skin.release(), offset);
    }
    if (mode == 5) {
        dvec3 ground;
        // Looks straight down from the start point to z = -1000; if nothing is hit, the start
        // stays where it was.
        if (IntersectSceneBySegment(start, dvec3(start.x, start.y, kDropDepth), ground)) start = ground;
        if (withTarget) {
            auto skin = std::make_unique<CZKUNActorSkind>();
            skin->Attach(target);
            player->SetSkin(skin.release(), dmat4::IDENTITY);
        }
    }
    return player;
}

// Replaces the player while keeping view position, direction and move speed. Returns false and
// changes nothing when flying, when the mode is already set or when it is out of range.
bool CZKUNPlayerController::SetPlayerMode(int mode, const CZKUNGraph& target) {
    if (IsFlying() || mode == m_mode || mode < 0 || mode >= kNumModes) return false;
    // Speed, position and direction must be read now, because the old player is destroyed before
    // the new one is made.
    const float speed = m_player->GetMoveSpeed();
    dvec3 start = m_player->GetCameraPosition();
    const vec3 direction = m_player->GetCameraDirection();
    // The walk ends with the player it drives; the tracker then drives the new one.
    if (IsTrackerActive()) m_tracker->SetState(3);
    m_player.reset();
    m_mode = mode;
    m_player = CreatePlayer(mode, target, start);
    // In mode 5 start may now be the ground point found by CreatePlayer, not the old camera
    // position.
    m_player->SetCameraPosition(start);
    // Up is reset to +z, so any roll of the old view is not carried over.
    m_player->SetCameraDirection(direction, vec3(0, 0, 1));
    m_player->SetMoveSpeed(speed);
    m_player->SetCameraTarget(start);
    m_player->SetFollowDistance(target.IsValid() ? kModes[mode].followDistance : 0.0f);
    // The tracker still points to the destroyed player until this call, even if it is not active.
    if (m_tracker) m_tracker->SetPlayer(m_player.get());
    return true;
}

// Creates the tracker on first use and returns the same one afterwards, or null when there is no
// factory. The controller keeps ownership, so the pointer is valid only until DeleteTracker or the
// controller's end.
IZKUNTracker* CZKUNPlayerController::CreateTracker() {
    if (!m_tracker && m_trackerFactory) m_tracker = m_trackerFactory(m_player.get());
    return m_tracker.get();
}

void CZKUNPlayerController::DeleteTracker() {
    m_tracker.reset();
}

// The earth gets a height 10000 above the one stored here: 50000 becomes 60000 there.
void CZKUNPlayerController::SetGlobeSwitchHeight(double height) {
    m_globeSwitchHeight = height;
    if (m_earth) m_earth->SetSwitchHeight(height + 10000.0);
}

void CZKUNPlayerController::SetCameraProjection(float fov, float znear, float zfar) {
    m_player->SetCameraProjection(fov, znear, zfar);
}

void CZKUNPlayerController::GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect) {
    m_player->GetCameraProjection(fov, znear, zfar, aspect);
}

void CZKUNPlayerController::SetCameraDirection(const CZKIMVector& direction, const CZKIMVector& up) {
    m_player->SetCameraDirection(CvtVectorToVec3(direction), CvtVectorToVec3(up));
}

// Both results are normalised after the conversion, so callers can rely on unit length.
void CZKUNPlayerController::GetCameraDirection(CZKIMVector& direction, CZKIMVector& up) {
    direction = CvtVec3ToVector(m_player->GetCameraDirection());
    up = CvtVec3ToVector(m_player->GetCameraUp());
    direction.Normalise();
    up.Normalise();
}

float CZKUNPlayerController::GetCameraHeading() {
    return m_player->GetCameraHeading();
}

float CZKUNPlayerController::GetCameraPitch() {
    return m_player->GetCameraPitch();
}

void CZKUNPlayerController::SetCameraPosition(const CZKIMPosition& position) {
    m_player->SetCameraPosition(CvtPositionToDVec3(position));
}

dvec3 CZKUNPlayerController::GetCameraPosition() {
    return m_player->GetCameraPosition();
}

// Callers pass small factors: 0.5 reaches the player as 50. The wheel calls the player directly
// and skips this scale.
void CZKUNPlayerController::ZoomCamera(float factor) {
    m_player->ZoomCamera(factor * kZoomScale);
}

void CZKUNPlayerController::RotateCamera(float dHeading, float dPitch) {
    m_player->RotateCamera(dHeading, dPitch);
}

void CZKUNPlayerController::SetCameraTarget(const dvec3& target) {
    m_player->SetCameraTarget(target);
}

dvec3 CZKUNPlayerController::GetCameraTarget() {
    return m_player->GetCameraTarget();
}

void CZKUNPlayerController::SetMoveSpeed(float speed) {
    m_player->SetMoveSpeed(speed);
}

float CZKUNPlayerController::GetMoveSpeed() {
    return m_player->GetMoveSpeed();
}

// Changes the transform of the player's skin; the camera position has its own setter.
void CZKUNPlayerController::SetPlayerTransform(const CZKIMTransf& transf) {
    m_player->SetSkinTransform(CvtTransfToDMat4(transf));
}

void CZKUNPlayerController::SetSkinVisible(bool visible) {
    m_player->SetSkinVisible(visible);
}

bool CZKUNPlayerController::IsSkinVisible() {
    return m_player->IsSkinVisible();
}

void CZKUNPlayerController::SetCollision(bool on) {
    m_player->SetCollision(on);
}

bool CZKUNPlayerController::IsCollision() {
    return m_player->IsCollision();
}

void CZKUNPlayerController::SetActorFlag(bool on) {
    m_player->SetActorFlag(on);
}

bool CZKUNPlayerController::IsActorFlag() {
    return m_player->IsActorFlag();
}

}  // namespace ZKSmartUnigine
