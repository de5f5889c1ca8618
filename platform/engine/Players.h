#pragma once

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

    // Near and far points of the ray through pixel (x, y); x = y = -1 is the app's mouse.
    void getDirectionFromScreen(Math::dvec3& p0, Math::dvec3& p1, int x, int y, int width = -1,
                                int height = -1) const;
    // Pixel of a world point; 1 when it is in front of the player.
    int getScreenPosition(int& x, int& y, const Math::dvec3& point, int width = -1, int height = -1) const;

    // Moves the player by its controls over one step.
    virtual void updateMotion(float /*ifps*/) {}

protected:
    explicit Player(int type);
    void copyPlayerState(Player& to) const;

private:
    float fov_ = 60.0f;
    float znear_ = 0.1f;
    float zfar_ = 10000.0f;
    Ptr<Controls> controls_;
};

class PlayerDummy : public Player {
public:
    static Ptr<PlayerDummy> create();

protected:
    PlayerDummy() : Player(PLAYER_DUMMY) {}
    Ptr<Node> copyKind() const override;
};

// A free-flying player: controls move it along its view, right and up at the
// minimum velocity (the maximum while running); the mouse turns it.
class PlayerSpectator : public Player {
public:
    static Ptr<PlayerSpectator> create();
    static Ptr<PlayerSpectator> cast(const Ptr<Node>& node) { return node.dynamicAs<PlayerSpectator>(); }

    void setControlled(int controlled) { controlled_ = controlled != 0; }
    int isControlled() const { return controlled_ ? 1 : 0; }
    void setMinVelocity(float velocity) { minVelocity_ = velocity; }
    float getMinVelocity() const { return minVelocity_; }
    void setMaxVelocity(float velocity) { maxVelocity_ = velocity; }
    float getMaxVelocity() const { return maxVelocity_; }
    // Heading and pitch in degrees; a positive pitch looks down.
    void setPhiAngle(float phi);
    float getPhiAngle() const { return phi_; }
    void setThetaAngle(float theta);
    float getThetaAngle() const { return theta_; }
    void setViewDirection(const Math::vec3& direction) override;
    void updateMotion(float ifps) override;

protected:
    PlayerSpectator();
    Ptr<Node> copyKind() const override;

private:
    void applyAngles();

    bool controlled_ = true;
    float minVelocity_ = 2.0f;
    float maxVelocity_ = 4.0f;
    float phi_ = 0.0f;
    float theta_ = 0.0f;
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
    mutable std::vector<Ptr<Node>> nodes_;
};

}  // namespace Unigine
