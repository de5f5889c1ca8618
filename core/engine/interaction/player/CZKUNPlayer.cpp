/*
 * Provides the camera behaviour shared by the concrete players, applied to whatever engine player
 * is current. One controls object links input to movement: AdoptEnginePlayer binds it to the
 * engine player, and SetControlState and RotateCamera write into it. SetSkin has to come before
 * SetFollowDistance, which creates the follow camera only when there is a skin; from then on the
 * follow camera is the game's player. Panning, collision and move speed are empty defaults for
 * derived classes to replace.
 */
#include "core/engine/interaction/player/CZKUNPlayer.h"

#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"

namespace ZKSmartUnigine {

using Unigine::Game;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::quat;
using Unigine::Math::vec3;

namespace {

// These bounds apply to zooming only; SetFollowDistance takes any positive distance.
constexpr float kMinFollowDistance = 0.01f;
constexpr float kMaxFollowDistance = 10.0f;

// The angle getters belong to a base shared by these three player types, so each cast is tried in
// turn. Any other type ends as null, which the callers turn into an angle of 0.
Ptr<Unigine::detail::AnglePlayer> AnglePlayerOf(const Ptr<Unigine::Player>& player) {
    if (const auto actor = Unigine::PlayerActor::cast(player)) return actor;
    if (const auto spectator = Unigine::PlayerSpectator::cast(player)) return spectator;
    return Unigine::PlayerPersecutor::cast(player);
}

// The node's world rotation turned by left and right factors, as the
// conjugate (view) rotation the factors apply to.
void TurnViewRotation(const Ptr<Unigine::Player>& player, const quat& left, const quat& right) {
    const quat view = Unigine::Math::conjugate(player->getWorldRotation());
    // Conjugating back reverses the order: the new world rotation is conjugate(right) * world *
    // conjugate(left). So right turns about the world's axes and left about the camera's own, both
    // in the opposite sense of the factor given.
    player->setWorldRotation(Unigine::Math::conjugate(left * view * right), 0);
}

}  // namespace

CZKUNPlayer::CZKUNPlayer() : m_controls(Unigine::Controls::create(1)) {}

CZKUNPlayer::~CZKUNPlayer() = default;

void CZKUNPlayer::AdoptEnginePlayer(const Ptr<Unigine::Player>& player) {
    if (!player) return;
    player->setControls(m_controls);
    Game::get()->setPlayer(player);
}

void CZKUNPlayer::SetCameraProjection(float fov, float znear, float zfar) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return;
    player->setFov(fov);
    player->setZNear(znear);
    player->setZFar(zfar);
}

// Without a current player, fov, znear and zfar keep the caller's values, so the caller should
// initialise them. The aspect is written either way: 1600 x 800 gives 2.
void CZKUNPlayer::GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (player) {
        fov = player->getFov();
        znear = player->getZNear();
        zfar = player->getZFar();
    }
    const float height = float(Unigine::App::get()->getHeight());
    aspect = height > 0.0f ? float(Unigine::App::get()->getWidth()) / height : 1.0f;
}

void CZKUNPlayer::SetCameraPosition(const dvec3& position) {
    if (const Ptr<Unigine::Player> player = GetCurrentPlayer()) player->setWorldPosition(position);
}

dvec3 CZKUNPlayer::GetCameraPosition() {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    return player ? player->getWorldPosition() : dvec3();
}

void CZKUNPlayer::SetCameraDirection(const vec3& direction, const vec3&) {
    if (const Ptr<Unigine::Player> player = GetCurrentPlayer()) player->setViewDirection(direction);
}

vec3 CZKUNPlayer::GetCameraDirection() {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    return player ? player->getViewDirection() : vec3();
}

vec3 CZKUNPlayer::GetCameraUp() {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    return player ? player->getUp() : vec3();
}

// Turns on from the present rotation instead of setting an absolute heading, so repeated calls add
// up. CZKUNSpectorPlayer and CZKUNSpectorRoamPlayer override this with an absolute angle.
void CZKUNPlayer::SetCameraHeading(float angle) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return;
    const vec3 z(0, 0, 1);
    TurnViewRotation(player, quat(z, 180.0f * Game::get()->getIFps()), quat(z, angle));
}

float CZKUNPlayer::GetCameraHeading() {
    const auto player = AnglePlayerOf(GetCurrentPlayer());
    return player ? player->getPhiAngle() : 0.0f;
}

void CZKUNPlayer::SetCameraPitch(float angle) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return;
    // Both turns go into the left factor, so they are about the camera's own axes; like the
    // heading, the pitch builds on the present rotation.
    const quat left = quat(vec3(0, 0, 1), 180.0f * Game::get()->getIFps()) * quat(vec3(1, 0, 0), angle);
    TurnViewRotation(player, left, quat::IDENTITY);
}

float CZKUNPlayer::GetCameraPitch() {
    const auto player = AnglePlayerOf(GetCurrentPlayer());
    return player ? player->getThetaAngle() : 0.0f;
}

void CZKUNPlayer::PanCamera(const dvec3&) {}

void CZKUNPlayer::ZoomCamera(float factor) {
    if (!m_followCamera || !IsSkinVisible()) return;
    // The factor is a percentage of the present distance: at 5, a factor of 20 gives 4 and -20
    // gives 6. A factor above 100 would turn the distance negative and ends at 0.01 instead, while
    // -20 at 9 gives 10.8 and is held at 10.
    float distance = m_followCamera->getDistance() * (1.0f - 0.01f * factor);
    if (distance < 0.0f) distance = kMinFollowDistance;
    if (distance > kMaxFollowDistance) distance = kMaxFollowDistance;
    // The bounds move before the distance, so it already lies within them when it is set. Equal
    // bounds leave the follow camera no range in which to vary it.
    m_followCamera->setMinDistance(distance);
    m_followCamera->setMaxDistance(distance);
    m_followCamera->setDistance(distance);
}

void CZKUNPlayer::RotateCamera(float dPhi, float dTheta) {
    if (m_followCamera && !m_followView) {
        m_followCamera->setPhiAngle(m_followCamera->getPhiAngle() - dPhi);
        m_followCamera->setThetaAngle(m_followCamera->getThetaAngle() + dTheta);
        return;
    }
    // These values are set, not added, so a second call before the engine reads them replaces the
    // first.
    m_controls->setMouseDX(dPhi);
    m_controls->setMouseDY(dTheta);
}

void CZKUNPlayer::SetCameraTarget(const dvec3& target) {
    m_target = target;
}

dvec3 CZKUNPlayer::GetCameraTarget() {
    return m_target;
}

void CZKUNPlayer::SetSkin(IZKUNMeshSkind* skin, const Unigine::Math::dmat4& offset) {
    if (!skin) return;
    // Deletes the previous skin, so the pointer passed in must not be the one already held. The
    // new skin is stored before the virtual SetSkinTransform call because an override may place it
    // there.
    m_skin.reset(skin);
    SetSkinTransform(offset);
}

void CZKUNPlayer::SetSkinTransform(const Unigine::Math::dmat4& offset) {
    m_skinOffset = offset;
}

void CZKUNPlayer::SetSkinVisible(bool visible) {
    if (m_skin) m_skin->SetVisible(visible);
}

bool CZKUNPlayer::IsSkinVisible() {
    return m_skin && m_skin->IsVisible();
}

void CZKUNPlayer::SetActorPosition(const dvec3&) {}

dvec3 CZKUNPlayer::GetActorPosition() {
    return dvec3();
}

void CZKUNPlayer::SetActorDirection(const vec3&, bool) {}

vec3 CZKUNPlayer::GetActorDirection() {
    return vec3();
}

float CZKUNPlayer::GetActorHeading() {
    return GetCameraHeading();
}

float CZKUNPlayer::GetActorPitch() {
    return GetCameraPitch();
}

void CZKUNPlayer::SetFollowDistance(float distance) {
    if (distance <= 0.0f || !m_skin) return;
    if (!m_followCamera) {
        m_followCamera = Unigine::PlayerPersecutor::create();
        // The target must be read before setPlayer below makes the follow camera current;
        // afterwards the camera would be given itself to follow.
        m_followCamera->setTarget(GetCurrentPlayer());
        m_followCamera->setCollision(0);
        m_followCamera->setAnchor(vec3(0, 0, 1));
        m_followCamera->setMinThetaAngle(-90.0f);
        m_followCamera->setZFar(kFarClip);
        Game::get()->setPlayer(m_followCamera);
    }
    m_followCamera->setMinDistance(distance);
    m_followCamera->setMaxDistance(distance);
    m_followCamera->setDistance(distance);
    // Applies a SetFollowView call made before the camera existed, when only the flag could be
    // stored.
    m_followCamera->setFixed(!m_followView);
}

void CZKUNPlayer::SetFollowView(bool followView) {
    m_followView = followView;
    if (m_followCamera) m_followCamera->setFixed(!followView);
}

// Uses the follow camera unchecked, so the caller tests it first, as TrailSpectator does.
void CZKUNPlayer::FollowAngles(float heading, float pitch) {
    m_followCamera->setPhiAngle(heading);
    m_followCamera->setThetaAngle(pitch);
}

void CZKUNPlayer::SetCollision(bool) {}

bool CZKUNPlayer::IsCollision() {
    return true;
}

void CZKUNPlayer::SetActorFlag(bool) {}

bool CZKUNPlayer::IsActorFlag() {
    return true;
}

float CZKUNPlayer::GetMoveSpeed() {
    return 0.0f;
}

void CZKUNPlayer::SetMoveSpeed(float) {}

void CZKUNPlayer::SetActorParam(float) {}

float CZKUNPlayer::GetActorParam() {
    return 0.0f;
}

// Only stores the factors; the engine velocities change at the next SetMoveSpeed. The minimum
// factor must not be 0, because SpectatorPlayerBase::GetMoveSpeed divides by it.
void CZKUNPlayer::SetVelocityRange(float minFactor, float maxFactor) {
    m_minSpeedFactor = minFactor;
    m_maxSpeedFactor = maxFactor;
}

void CZKUNPlayer::SetControlState(int state, bool on) {
    // The skin hears of the change as well as the controls, so it can animate while the bound
    // engine player moves.
    if (m_skin) m_skin->SetState(state, on);
    m_controls->setState(state, on ? 1 : 0);
}

bool CZKUNPlayer::GetControlState(int state) {
    return m_controls->getState(state) == 1;
}

bool CZKUNPlayer::Update() {
    if (m_skin) m_skin->Update();
    return true;
}

}  // namespace ZKSmartUnigine
