#include "platform/engine/Players.h"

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
    ifps_ = fixedIFps_ > 0.0f ? fixedIFps_ : realSeconds;
    time_ += ifps_;
}

}  // namespace Unigine
