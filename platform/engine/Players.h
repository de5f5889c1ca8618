#pragma once

#include <vector>

#include "platform/engine/Node.h"

namespace Unigine {

class Player;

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
