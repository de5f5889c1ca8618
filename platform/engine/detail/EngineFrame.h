#pragma once

#include <string>

namespace Unigine {

class App;

namespace detail {

// Options of the engine's command line.
struct StartOptions {
    std::string dataPath;
    std::string videoApp = "opengl";
    std::string world;
    int videoWidth = 1280;
    int videoHeight = 720;
    float gameIFps = 0.0f;
};
StartOptions& startOptions();
// Reads "-name value" pairs; unknown options are logged and skipped.
StartOptions parseStartOptions(int argc, char** argv);

// The app App::get() answers: the host's while the engine runs on one; null
// gives the headless app.
void setCurrentApp(App* app);

// Drawing of a frame by the backend in use, and its end (visualizer queue cleared).
void renderFrame();
void endFrame();

}  // namespace detail
}  // namespace Unigine
