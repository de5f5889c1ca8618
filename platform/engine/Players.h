#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Node.h"

namespace Unigine {

// Code-driven controls: 16 on/off states and the mouse movement of the frame.
class Controls : public detail::SelfHandle {
public:
    enum {
        STATE_FORWARD = 0,
        STATE_BACKWARD,
        STATE_MOVE_LEFT,
        STATE_MOVE_RIGHT,
        STATE_TURN_UP,
        STATE_TURN_DOWN,
        STATE_TURN_LEFT,
        STATE_TURN_RIGHT,
        STATE_CROUCH,
        STATE_JUMP,
        STATE_RUN,
        NUM_STATES = 16,
    };
    static Ptr<Controls> create(int type = 1);
    void setState(int state, int value);
    int getState(int state) const;
    void setMouseDX(float dx) { mouseDX_ = dx; }
    float getMouseDX() const { return mouseDX_; }
    void setMouseDY(float dy) { mouseDY_ = dy; }
    float getMouseDY() const { return mouseDY_; }

private:
    Controls() = default;
    int states_[NUM_STATES] = {};
    float mouseDX_ = 0.0f, mouseDY_ = 0.0f;
};

// A view: projection and world-to-camera transform.
class Camera : public detail::SelfHandle {
public:
    static Ptr<Camera> create();
    void setProjection(const Math::mat4& projection) { projection_ = projection; }
    const Math::mat4& getProjection() const { return projection_; }
    void setModelview(const Math::dmat4& modelview) { modelview_ = modelview; }
    const Math::dmat4& getModelview() const { return modelview_; }
    // Moves the eye, keeping the rotation.
    void setPosition(const Math::dvec3& position);
    Math::dvec3 getPosition() const;

private:
    Camera() = default;
    Math::mat4 projection_;
    Math::dmat4 modelview_;
};

// A node that views the world: its transform is camera-to-world, looking along
// -z with +y up. Screen positions have y down; -1 sizes are the app's.
class Player : public Node {
public:
    static Ptr<Player> cast(const Ptr<Node>& node) { return node.dynamicAs<Player>(); }

    void setFov(float fov) { fov_ = fov; }
    float getFov() const { return fov_; }
    void setZNear(float znear) { znear_ = znear; }
    float getZNear() const { return znear_; }
    void setZFar(float zfar) { zfar_ = zfar; }
    float getZFar() const { return zfar_; }
    // Perspective of the vertical fov at the app's aspect.
    Math::mat4 getProjection() const;
    Ptr<Camera> getCamera() const;
    // Looks along direction with up toward +z.
    virtual void setViewDirection(const Math::vec3& direction);
    Math::vec3 getViewDirection() const;
    Math::vec3 getUp() const;
    Math::vec3 getRight() const;
    void setControls(const Ptr<Controls>& controls) { controls_ = controls; }
    Ptr<Controls> getControls() const { return controls_; }
    // Screen materials drawn after the renderer's, as a comma list.
    void setPostMaterials(const char* materials) { postMaterials_ = materials ? materials : ""; }
    const char* getPostMaterials() const { return postMaterials_.c_str(); }
    // While enabled, world points p with dot(plane, (p, 1)) < 0 are clipped.
    void setClipPlaneEnabled(int enabled) { clipPlaneEnabled_ = enabled != 0; }
    int isClipPlaneEnabled() const { return clipPlaneEnabled_ ? 1 : 0; }
    void setClipPlane(const Math::dvec4& plane) { clipPlane_ = plane; }
    const Math::dvec4& getClipPlane() const { return clipPlane_; }

    // The projection that fills the view with the screen rectangle (x0, y0)-(x1, y1).
    Math::mat4 getProjectionFromScreen(int x0, int y0, int x1, int y1, int width = -1, int height = -1) const;
    // Near and far points of the ray through pixel (x, y); x = y = -1 is the app's mouse.
    void getDirectionFromScreen(Math::dvec3& p0, Math::dvec3& p1, int x, int y, int width = -1,
                                int height = -1) const;
    // Pixel of a world point; 1 when it is in front of the player.
    int getScreenPosition(int& x, int& y, const Math::dvec3& point, int width = -1, int height = -1) const;

    // Moves the player by its controls over one step.
    virtual void updateMotion(float /*ifps*/) {}

    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    explicit Player(int type);
    void copyPlayerState(Player& to) const;
    bool loadKind(const Xml& xml) override;
    // Settings of the kind as attributes of the "player" element.
    virtual void writePlayerArgs(Xml& player) const;
    virtual void readPlayerArgs(const Xml& player);
    // Camera-to-world transform of the eye (the node's own unless the kind raises it).
    virtual Math::dmat4 getEyeTransform() const { return getWorldTransform(); }

private:
    float fov_ = 60.0f;
    float znear_ = 0.1f;
    float zfar_ = 10000.0f;
    Ptr<Controls> controls_;
    std::string postMaterials_;
    bool clipPlaneEnabled_ = false;
    Math::dvec4 clipPlane_;
};

class PlayerDummy : public Player {
public:
    static Ptr<PlayerDummy> create();

protected:
    PlayerDummy() : Player(PLAYER_DUMMY) {}
    Ptr<Node> copyKind() const override;
};

namespace detail {

// A player turned by a heading phi and a pitch theta in degrees (theta > 0 looks
// down): it looks along (cos theta cos phi, -cos theta sin phi, -sin theta).
class AnglePlayer : public Player {
public:
    void setPhiAngle(float phi);
    float getPhiAngle() const { return phi_; }
    // Clamped to the kind's pitch range.
    void setThetaAngle(float theta);
    float getThetaAngle() const { return theta_; }
    void setViewDirection(const Math::vec3& direction) override;

protected:
    AnglePlayer(int type, float minTheta, float maxTheta);
    void copyAnglePlayerState(AnglePlayer& to) const;
    void writePlayerArgs(Xml& player) const override;
    void readPlayerArgs(const Xml& player) override;
    // Turns by the mouse movement of the controls: phi -= dx, theta += dy.
    void turnByMouse(const Controls& controls);
    Math::vec3 getAngleDirection() const;
    // Puts the node at position, looking along the angles.
    void placeAt(const Math::dvec3& position);
    // Places the node after the angles changed; by default it stays, looking along them.
    virtual void applyAngles();

    float minTheta_, maxTheta_;

private:
    float phi_ = 0.0f;
    float theta_ = 0.0f;
};

}  // namespace detail

// A free-flying player: controls move it along its view, right and up at the
// minimum velocity (the maximum while running); the mouse turns it. With
// collision on it stops its radius before Collision surfaces.
class PlayerSpectator : public detail::AnglePlayer {
public:
    static Ptr<PlayerSpectator> create();
    static Ptr<PlayerSpectator> cast(const Ptr<Node>& node) { return node.dynamicAs<PlayerSpectator>(); }

    void setControlled(int controlled) { controlled_ = controlled != 0; }
    int isControlled() const { return controlled_ ? 1 : 0; }
    void setMinVelocity(float velocity) { minVelocity_ = velocity; }
    float getMinVelocity() const { return minVelocity_; }
    void setMaxVelocity(float velocity) { maxVelocity_ = velocity; }
    float getMaxVelocity() const { return maxVelocity_; }
    void setCollision(int collision) { collision_ = collision != 0; }
    int getCollision() const { return collision_ ? 1 : 0; }
    void setCollisionRadius(float radius) { collisionRadius_ = radius; }
    float getCollisionRadius() const { return collisionRadius_; }
    void updateMotion(float ifps) override;

protected:
    PlayerSpectator();
    Ptr<Node> copyKind() const override;
    void writePlayerArgs(Xml& player) const override;
    void readPlayerArgs(const Xml& player) override;

private:
    // The kind's plain attributes, visited alike by the writer and the reader.
    template <class Self, class Args>
    static void visitArgs(Self& self, const Args& args);
    bool controlled_ = true;
    float minVelocity_ = 2.0f;
    float maxVelocity_ = 4.0f;
    bool collision_ = true;
    float collisionRadius_ = 0.5f;
};

// A camera that follows a target node: it sits at target + anchor - direction x
// distance, looking along its angles, the distance kept between its minimum and
// maximum. Unless fixed, the mouse movement of its controls turns it; with
// collision on it stays its radius short of Collision surfaces between it and the target.
class PlayerPersecutor : public detail::AnglePlayer {
public:
    static Ptr<PlayerPersecutor> create();
    static Ptr<PlayerPersecutor> cast(const Ptr<Node>& node) { return node.dynamicAs<PlayerPersecutor>(); }

    void setTarget(const Ptr<Node>& target);
    Ptr<Node> getTarget() const;
    void setAnchor(const Math::vec3& anchor);
    Math::vec3 getAnchor() const { return anchor_; }
    void setFixed(int fixed) { fixed_ = fixed != 0; }
    int isFixed() const { return fixed_ ? 1 : 0; }
    void setCollision(int collision);
    int getCollision() const { return collision_ ? 1 : 0; }
    void setCollisionRadius(float radius);
    float getCollisionRadius() const { return collisionRadius_; }
    void setMinDistance(float distance);
    float getMinDistance() const { return minDistance_; }
    void setMaxDistance(float distance);
    float getMaxDistance() const { return maxDistance_; }
    void setDistance(float distance);
    float getDistance() const { return distance_; }
    void setMinThetaAngle(float theta);
    float getMinThetaAngle() const { return minTheta_; }
    void setMaxThetaAngle(float theta);
    float getMaxThetaAngle() const { return maxTheta_; }
    void updateMotion(float ifps) override;

protected:
    PlayerPersecutor();
    Ptr<Node> copyKind() const override;
    void writePlayerArgs(Xml& player) const override;
    void readPlayerArgs(const Xml& player) override;
    void applyAngles() override;

private:
    // The kind's plain attributes, visited alike by the writer and the reader.
    template <class Self, class Args>
    static void visitArgs(Self& self, const Args& args);
    // A target read from a file is found by its id once it lives.
    int targetId_ = 0;
    mutable Ptr<Node> target_;
    Math::vec3 anchor_{0, 0, 0};
    bool fixed_ = false;
    bool collision_ = true;
    float collisionRadius_ = 0.5f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 10.0f;
    float distance_ = 5.0f;
};

// The physical body of an actor: while enabled the actor falls under gravity.
class Body : public detail::SelfHandle {
public:
    void setEnabled(int enabled) { enabled_ = enabled != 0; }
    int isEnabled() const { return enabled_ ? 1 : 0; }

private:
    friend class PlayerActor;
    Body() = default;
    bool enabled_ = true;
};

// A walking player: its position is its feet, its eye the collision height
// above them. Controls walk it along its heading at the minimum velocity (the
// maximum while running), turn it at the turning rate (degrees per second) and,
// on the ground, jump it. With body and collision on it falls under gravity and
// stands on Collision surfaces; with collision on it stops its radius before them.
class PlayerActor : public detail::AnglePlayer {
public:
    static Ptr<PlayerActor> create();
    static Ptr<PlayerActor> cast(const Ptr<Node>& node) { return node.dynamicAs<PlayerActor>(); }

    void setCollision(int collision) { collision_ = collision != 0; }
    int getCollision() const { return collision_ ? 1 : 0; }
    void setCollisionRadius(float radius) { collisionRadius_ = radius; }
    float getCollisionRadius() const { return collisionRadius_; }
    void setCollisionHeight(float height) { collisionHeight_ = height; }
    float getCollisionHeight() const { return collisionHeight_; }
    void setMinVelocity(float velocity) { minVelocity_ = velocity; }
    float getMinVelocity() const { return minVelocity_; }
    void setMaxVelocity(float velocity) { maxVelocity_ = velocity; }
    float getMaxVelocity() const { return maxVelocity_; }
    void setTurning(float turning) { turning_ = turning; }
    float getTurning() const { return turning_; }
    // Kept for the files; walking speeds change at once, so nothing is damped.
    void setDamping(float damping) { damping_ = damping; }
    float getDamping() const { return damping_; }
    Ptr<Body> getBody() const { return body_; }
    void updateMotion(float ifps) override;

protected:
    PlayerActor();
    Ptr<Node> copyKind() const override;
    void writePlayerArgs(Xml& player) const override;
    void readPlayerArgs(const Xml& player) override;
    Math::dmat4 getEyeTransform() const override;

private:
    // The kind's plain attributes, visited alike by the writer and the reader.
    template <class Self, class Args>
    static void visitArgs(Self& self, const Args& args);
    void turnByKeys(const Controls& controls, float ifps);
    void walk(const Controls& controls, float ifps);
    void fall(bool jump, float ifps);

    bool collision_ = true;
    float collisionRadius_ = 0.5f;
    float collisionHeight_ = 1.8f;
    float minVelocity_ = 2.0f;
    float maxVelocity_ = 4.0f;
    float turning_ = 90.0f;
    float damping_ = 8.0f;
    Ptr<Body> body_;
    float verticalVelocity_ = 0.0f;
    bool ground_ = false;
};

// Game clock and the current player. With a fixed step (setIFps > 0) every
// update advances the time by exactly that step.
class Game {
public:
    static Game* get();

    void setPlayer(const Ptr<Player>& player) { player_ = player; }
    Ptr<Player> getPlayer() const { return player_; }
    float getTime() const { return float(time_); }
    // The step of the last update (the fixed one when set).
    float getIFps() const { return ifps_; }
    // 0 = real time.
    void setIFps(float ifps);
    float getFixedIFps() const { return fixedIFps_; }
    // Advances the clock by the fixed step or by realSeconds.
    void advance(float realSeconds);
    // Moves every live player by its controls over the last step, followers
    // after the others, then clears the mouse movement of their controls.
    void movePlayers();

private:
    Game() = default;
    Ptr<Player> player_;
    double time_ = 0.0;
    float ifps_ = 0.0f;
    float fixedIFps_ = 0.0f;
};

// Registry of the world's and layers' nodes, looked up by id and by name;
// emptied (its nodes destroyed) when the world unloads. No editor program runs,
// so isLoaded is 0 and the game player is the current one.
class Editor {
public:
    static Editor* get();

    int isLoaded() const { return 0; }
    Ptr<Player> getPlayer() const { return {}; }
    int addNode(const Ptr<Node>& node, int recursive = 0);
    int removeNode(const Ptr<Node>& node, int recursive = 0);
    // The first registered node of that name.
    Ptr<Node> getNodeByName(const char* name) const;
    Ptr<Node> getNode(int id) const;
    int isNode(const Ptr<Node>& node) const;
    int getNumNodes() const;
    // Destroys every registered node.
    void clear();

private:
    Editor() = default;
    void prune() const;
    // In order of registration; a destroyed node leaves an empty handle until pruned.
    mutable std::vector<Ptr<Node>> nodes_;
    // The same nodes by id (ids are unique among live nodes).
    mutable std::unordered_map<int, Ptr<Node>> byId_;
};

}  // namespace Unigine
