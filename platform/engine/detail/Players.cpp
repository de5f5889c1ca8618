/*
 * Turns screen pixels into view rays and back, and steers cameras through one world matrix. Player
 * works out its projection from the field of view, clip planes and window shape on request, and
 * its view from its transform, so getCamera and the screen methods agree without a cache.
 * AnglePlayer treats phi and theta as the source of its orientation: its setters store an angle,
 * then rebuild the transform at the present position. PlayerSpectator adds a per-frame step that
 * turns by the mouse first and then moves along the new axes, through a collision sweep when
 * collision is on.
 */
#include "platform/engine/Players.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/detail/PlayerCollision.h"

namespace Unigine {

namespace {

// Degrees per radian; angles are stored in degrees and converted only around the trigonometric
// calls.
constexpr float DEGREES = 57.29577951308232f;
// Just short of vertical, so a spectator looking straight up or down keeps a tiny horizontal part
// from which lookingAlong can still take the heading.
constexpr float MAX_THETA = 89.9999f;

Math::dvec3 column(const Math::dmat4& m, int c) {
    return {m.get(0, c), m.get(1, c), m.get(2, c)};
}

// Camera-to-world rotation looking along forward with up toward +z.
Math::dmat4 lookingAlong(const Math::dvec3& forward, const Math::dvec3& position) {
    const Math::dvec3 f = Math::normalize(forward);
    // Forward (1, 0, 0) gives right (0, -1, 0) and then up (0, 0, 1). A vertical forward is
    // parallel to z and has no usable cross product, so +x stands in as right.
    Math::dvec3 right = Math::cross(f, Math::dvec3(0, 0, 1));
    if (Math::length(right) < 1e-9) right = Math::dvec3(1, 0, 0);
    right = Math::normalize(right);
    const Math::dvec3 up = Math::cross(right, f);
    Math::dmat4 m;
    for (int r = 0; r < 3; ++r) {
        m.set(r, 0, right[r]);
        m.set(r, 1, up[r]);
        // The camera looks down its own -z, so the third column is the reversed forward;
        // getViewDirection negates it again.
        m.set(r, 2, -f[r]);
    }
    m.setTranslate(position);
    return m;
}

// Sizes of zero or less mean the application window's. The callers pass their own by-value
// parameters, so nothing leaks out to their callers.
void screenSize(int& width, int& height) {
    if (width <= 0) width = App::get()->getWidth();
    if (height <= 0) height = App::get()->getHeight();
}

}  // namespace

Ptr<Controls> Controls::create(int) {
    return Ptr<Controls>::adopt(new Controls);
}

void Controls::setState(int state, int value) {
    if (state < 0 || state >= NUM_STATES) {
        Log::error("Controls::setState(): bad state %d", state);
        return;
    }
    // Stored as 0 or 1 so that the difference of two opposite states in updateMotion is -1, 0 or
    // 1.
    states_[state] = value ? 1 : 0;
}

int Controls::getState(int state) const {
    return state >= 0 && state < NUM_STATES ? states_[state] : 0;
}

Ptr<Camera> Camera::create() {
    return Ptr<Camera>::adopt(new Camera);
}

void Camera::setPosition(const Math::dvec3& position) {
    // The modelview maps world to camera, so the position can be replaced directly only in its
    // inverse; the rotation survives the round trip.
    Math::dmat4 toWorld = Math::inverse(modelview_);
    toWorld.setTranslate(position);
    modelview_ = Math::inverse(toWorld);
}

Math::dvec3 Camera::getPosition() const {
    return Math::inverse(modelview_).getTranslate();
}

Player::Player(int type) : Node(type) {}

void Player::copyPlayerState(Player& to) const {
    copyNodeState(to);
    to.fov_ = fov_;
    to.znear_ = znear_;
    to.zfar_ = zfar_;
    to.postMaterials_ = postMaterials_;
    to.clipPlaneEnabled_ = clipPlaneEnabled_;
    to.clipPlane_ = clipPlane_;
}

Math::mat4 Player::getProjection() const {
    // A window height of 0 counts as 1 to avoid dividing by zero.
    const float aspect = float(App::get()->getWidth()) / float(std::max(1, App::get()->getHeight()));
    return Math::perspective(fov_, aspect, znear_, zfar_);
}

// The camera is a snapshot: later changes to the player do not reach it.
Ptr<Camera> Player::getCamera() const {
    const Ptr<Camera> camera = Camera::create();
    camera->setProjection(getProjection());
    camera->setModelview(Math::inverse(getEyeTransform()));
    return camera;
}

void Player::setViewDirection(const Math::vec3& direction) {
    if (Math::length(direction) <= 0.0f) {
        Log::error("Player::setViewDirection(): no direction");
        return;
    }
    // The rotation is rebuilt from the direction alone, so roll and scale of the old transform are
    // lost while the position stays.
    setWorldTransform(lookingAlong(Math::dvec3(direction), getWorldPosition()));
}

Math::vec3 Player::getViewDirection() const {
    return Math::vec3(-Math::normalize(column(getWorldTransform(), 2)));
}
Math::vec3 Player::getUp() const {
    return Math::vec3(Math::normalize(column(getWorldTransform(), 1)));
}
Math::vec3 Player::getRight() const {
    return Math::vec3(Math::normalize(column(getWorldTransform(), 0)));
}

void Player::getDirectionFromScreen(Math::dvec3& p0, Math::dvec3& p1, int x, int y, int width,
                                    int height) const {
    screenSize(width, height);
    // Only the pair -1, -1 asks for the mouse position; a single -1 is taken as a pixel
    // coordinate.
    if (x == -1 && y == -1) {
        x = App::get()->getMouseX();
        y = App::get()->getMouseY();
    }
    // Pixel rows run downward and device y upward, hence the reversed sign: in an 800 x 600 view
    // pixel (400, 0) becomes (0, 1).
    const float nx = 2.0f * float(x) / float(width) - 1.0f, ny = 1.0f - 2.0f * float(y) / float(height);
    const Math::mat4 unproject = Math::inverse(getProjection());
    const Math::dmat4 toWorld = getEyeTransform();
    const auto point = [&](float depth) {
        const Math::vec4 p = unproject * Math::vec4(nx, ny, depth, 1.0f);
        return Math::dvec3(p.x / p.w, p.y / p.w, p.z / p.w);
    };
    // The far end lies on the line through the near and mid-depth points: with
    // a far clip some 1e10 away the far plane itself does not unproject in floats.
    const Math::dvec3 nearPoint = point(-1.0f), midPoint = point(0.0f);
    // Camera z is negative ahead, so the far plane is z = -zfar. With clip planes 1 and 3 the near
    // point has z -1 and the middle one -1.5, so t = -2 / -0.5 = 4, and -1 + 4 * -0.5 = -3.
    const double t = (-double(getZFar()) - nearPoint.z) / (midPoint.z - nearPoint.z);
    p0 = toWorld * nearPoint;
    p1 = toWorld * (nearPoint + (midPoint - nearPoint) * t);
}

Math::mat4 Player::getProjectionFromScreen(int x0, int y0, int x1, int y1, int width, int height) const {
    screenSize(width, height);
    // An empty side would make a divisor below zero, so the full projection is returned instead.
    if (x0 == x1 || y0 == y1) {
        Log::error("Player::getProjectionFromScreen(): empty rectangle");
        return getProjection();
    }
    // The rectangle in normalised device coordinates is stretched over -1..1.
    const float left = 2.0f * float(std::min(x0, x1)) / float(width) - 1.0f;
    const float right = 2.0f * float(std::max(x0, x1)) / float(width) - 1.0f;
    const float bottom = 1.0f - 2.0f * float(std::max(y0, y1)) / float(height);
    const float top = 1.0f - 2.0f * float(std::min(y0, y1)) / float(height);
    Math::mat4 stretch;
    // Pixels 400 to 800 of an 800 wide view give left 0 and right 1, so the scale is 2 and the
    // offset -1: 0 goes to -1 and 1 stays at 1.
    stretch.set(0, 0, 2.0f / (right - left));
    stretch.set(0, 3, -(right + left) / (right - left));
    stretch.set(1, 1, 2.0f / (top - bottom));
    stretch.set(1, 3, -(top + bottom) / (top - bottom));
    return stretch * getProjection();
}

int Player::getScreenPosition(int& x, int& y, const Math::dvec3& point, int width, int height) const {
    screenSize(width, height);
    // The step into camera space is done in doubles, and only camera-relative coordinates are
    // narrowed to float, which keeps precision far from the world origin.
    const Math::dvec3 c = Math::inverse(getEyeTransform()) * point;
    const Math::vec4 clip = getProjection() * Math::vec4(float(c.x), float(c.y), float(c.z), 1.0f);
    // A point level with or behind the eye has no screen position, and x and y stay untouched. A
    // point beside the view still returns 1, with coordinates outside the screen.
    if (clip.w <= 0.0f) return 0;
    x = int(std::lround((clip.x / clip.w + 1.0f) * 0.5f * float(width)));
    y = int(std::lround((1.0f - clip.y / clip.w) * 0.5f * float(height)));
    return 1;
}

Ptr<PlayerDummy> PlayerDummy::create() {
    return Ptr<PlayerDummy>::adopt(new PlayerDummy);
}

Ptr<Node> PlayerDummy::copyKind() const {
    Ptr<PlayerDummy> copy = create();
    copyPlayerState(*copy);
    return copy;
}

namespace detail {

AnglePlayer::AnglePlayer(int type, float minTheta, float maxTheta)
    : Player(type), minTheta_(minTheta), maxTheta_(maxTheta) {}

void AnglePlayer::copyAnglePlayerState(AnglePlayer& to) const {
    copyPlayerState(to);
    to.minTheta_ = minTheta_;
    to.maxTheta_ = maxTheta_;
    to.phi_ = phi_;
    to.theta_ = theta_;
    // The angles are copied without clamping, then applied at the position that copyPlayerState
    // has already brought over.
    to.applyAngles();
}

void AnglePlayer::setPhiAngle(float phi) {
    phi_ = phi;
    applyAngles();
}

void AnglePlayer::setThetaAngle(float theta) {
    // std::clamp needs its low bound not above its high one. With limits 20 and 10 the upper bound
    // becomes 20, so theta is 20.
    theta_ = std::clamp(theta, minTheta_, std::max(minTheta_, maxTheta_));
    applyAngles();
}

void AnglePlayer::setViewDirection(const Math::vec3& direction) {
    if (Math::length(direction) <= 0.0f) return Player::setViewDirection(direction);
    const Math::vec3 d = Math::normalize(direction);
    // Inverse of getAngleDirection: (0, -1, 0) gives phi 90. Phi is stored directly because
    // setThetaAngle then applies both angles in one rebuild.
    phi_ = std::atan2(-d.y, d.x) * DEGREES;
    // Rounding can leave d.z slightly beyond 1, where asin gives NaN, so it is clamped first. The
    // limits may still stop theta short of the requested direction.
    setThetaAngle(-std::asin(std::clamp(d.z, -1.0f, 1.0f)) * DEGREES);
}

void AnglePlayer::turnByMouse(const Controls& controls) {
    phi_ -= controls.getMouseDX();
    setThetaAngle(theta_ + controls.getMouseDY());
}

Math::vec3 AnglePlayer::getAngleDirection() const {
    const float phi = phi_ / DEGREES, theta = theta_ / DEGREES;
    // Zero angles look along +x, phi 90 looks along -y, and a positive theta looks down.
    // setViewDirection depends on these signs.
    return {std::cos(theta) * std::cos(phi), -std::cos(theta) * std::sin(phi), -std::sin(theta)};
}

void AnglePlayer::placeAt(const Math::dvec3& position) {
    setWorldTransform(lookingAlong(Math::dvec3(getAngleDirection()), position));
}

void AnglePlayer::applyAngles() {
    placeAt(getWorldPosition());
}

}  // namespace detail

PlayerSpectator::PlayerSpectator() : AnglePlayer(PLAYER_SPECTATOR, -MAX_THETA, MAX_THETA) {
    // The base constructor only stores the limits, so the transform is matched to the starting
    // angles here.
    applyAngles();
}

Ptr<PlayerSpectator> PlayerSpectator::create() {
    return Ptr<PlayerSpectator>::adopt(new PlayerSpectator);
}

Ptr<Node> PlayerSpectator::copyKind() const {
    Ptr<PlayerSpectator> copy = create();
    copyAnglePlayerState(*copy);
    copy->controlled_ = controlled_;
    copy->minVelocity_ = minVelocity_;
    copy->maxVelocity_ = maxVelocity_;
    copy->collision_ = collision_;
    copy->collisionRadius_ = collisionRadius_;
    return copy;
}

void PlayerSpectator::updateMotion(float ifps) {
    const Ptr<Controls> controls = getControls();
    if (!controls) return;
    // Turning comes first so that the move below uses this frame's axes.
    turnByMouse(*controls);
    const auto axis = [&](int plus, int minus) {
        return float(controls->getState(plus) - controls->getState(minus));
    };
    const Math::vec3 move = getViewDirection() * axis(Controls::STATE_FORWARD, Controls::STATE_BACKWARD) +
                            getRight() * axis(Controls::STATE_MOVE_RIGHT, Controls::STATE_MOVE_LEFT) +
                            getUp() * axis(Controls::STATE_JUMP, Controls::STATE_CROUCH);
    // Opposite keys cancel out; leaving here also keeps a zero vector away from normalize.
    if (Math::length(move) <= 0.0f) return;
    const float velocity = controls->getState(Controls::STATE_RUN) ? maxVelocity_ : minVelocity_;
    // Normalised so that a diagonal move is no faster than a straight one: speed 5 and a frame of
    // 0.02 give a step of 0.1 whichever keys are held.
    const Math::dvec3 step(Math::normalize(move) * (velocity * ifps));
    const Math::dvec3 from = getWorldPosition();
    setWorldPosition(from + (collision_ ? detail::sweepToCollision(from, step, collisionRadius_) : step));
}

}  // namespace Unigine
