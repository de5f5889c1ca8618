/*
 * Keeps the frame step and the game time, and moves the players. The engine calls advance() early
 * in a frame and movePlayers() later, so players move by that frame's step.
 */
#include <vector>

#include "platform/engine/Players.h"
#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {

Game* Game::get() {
    static Game game;
    return &game;
}

void Game::setIFps(float ifps) {
    if (ifps < 0.0f) {
        Log::error("Game::setIFps(): negative step %g", double(ifps));
        return;
    }
    fixedIFps_ = ifps;
}

void Game::advance(float realSeconds) {
    // With a fixed step of 0.02, a frame that took 0.035 seconds still counts as 0.02; a fixed
    // step of 0 means real time.
    ifps_ = fixedIFps_ > 0.0f ? fixedIFps_ : realSeconds;
    time_ += ifps_;
}

void Game::movePlayers() {
    // Players are collected first, so updateMotion() may change the registry without breaking the
    // loop over it. Persecutors move last and so follow targets that have already moved.
    std::vector<Ptr<Player>> leaders, followers;
    for (const auto& [id, node] : detail::NodeRegistry::get().nodes()) {
        if (!node->isPlayer()) continue;
        auto& into = node->getType() == Node::PLAYER_PERSECUTOR ? followers : leaders;
        into.push_back(Ptr<Player>::of(static_cast<Player*>(node)));
    }
    for (const auto* players : {&leaders, &followers})
        for (const Ptr<Player>& player : *players)
            if (player) player->updateMotion(ifps_);
    // Mouse movement is cleared only after all players have moved, since several may share one
    // Controls.
    for (const auto* players : {&leaders, &followers})
        for (const Ptr<Player>& player : *players)
            if (const Ptr<Controls> controls = player ? player->getControls() : Ptr<Controls>()) {
                controls->setMouseDX(0.0f);
                controls->setMouseDY(0.0f);
            }
}

}  // namespace Unigine
