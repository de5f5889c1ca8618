/*
 * Runs the engine from start to stop: start() sets up paths, log, config, video mode and the first
 * world, update() plays one frame, and stop() takes it all down. Logics are kept as pointers with
 * an initialized flag, so one added at any time gets init() in a later update() and no other calls
 * before it. EnginePtr ties start and stop to its own lifetime.
 */
#include "platform/engine/Engine.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/engine/Gui.h"
#include "platform/engine/Players.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/EngineFrame.h"
#include "platform/engine/detail/EngineThread.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/WeatherScript.h"
#include "platform/engine/detail/WorldLoader.h"

namespace Unigine {

namespace {

constexpr const char* LOG_FILE_NAME = "log.txt";

// The steady clock does not jump when the system time is set, so the difference between two frames
// is not negative.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The data folder is looked for beside the executable, found through Linux's /proc link. If the
// link can't be read, the path is relative to the working directory.
std::string defaultDataPath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("data/") : (exe.parent_path() / "data").string() + "/";
}

template <class Entries, class Call>
void runAll(Entries& entries, Call call) {
    for (auto& entry : entries)
        if (entry.initialized) call(*entry.logic);
}

template <class Entries>
void initNew(Entries& entries) {
    for (auto& entry : entries) {
        if (entry.initialized) continue;
        entry.initialized = true;
        entry.logic->init();
    }
}

// Entries stay in the list with the flag cleared, so initNew() can start them again. World logics
// depend on this when the world changes.
template <class Entries>
void shutdownAll(Entries& entries) {
    for (auto& entry : entries) {
        if (!entry.initialized) continue;
        entry.initialized = false;
        entry.logic->shutdown();
    }
}

}  // namespace

Engine* Engine::get() {
    static Engine engine;
    return &engine;
}

// The new entry waits for the next update() to be initialized. stop() clears the list without
// deleting the logics, so they stay the caller's and must live until then.
void Engine::addSystemLogic(SystemLogic* logic) {
    if (logic) systemLogics_.push_back({logic, false});
}

void Engine::addWorldLogic(WorldLogic* logic) {
    if (logic) worldLogics_.push_back({logic, false});
}

void Engine::addEditorLogic(EditorLogic* logic) {
    if (logic) editorLogics_.push_back({logic, false});
}

WorldLogic* Engine::getWorldLogic(int num) const {
    if (num < 0 || num >= getNumWorldLogics()) {
        Log::error("Engine::getWorldLogic(): bad number %d", num);
        return nullptr;
    }
    return worldLogics_[size_t(num)].logic;
}

const char* Engine::getDataPath(int) const {
    return detail::getDataPath().c_str();
}

Variable Engine::runWorldFunction(const Variable& name, const Variable& a0, const Variable& a1) {
    Variable result;
    if (detail::runWeatherFunction(name.getString(), a0, a1, result)) return result;
    Log::warning("Engine::runWorldFunction(): the world has no function \"%s\"", name.getString());
    return Variable(0);
}

// app_ is null before start() and after stop(), when only the console can ask to quit.
int Engine::isDone() const {
    return Console::get()->isQuitRequested() || (app_ && app_->isDone()) ? 1 : 0;
}

// Returns false with the reason logged if the engine runs already, the version differs or the
// video mode fails. The first two checks come before anything is changed, so a refused second
// start leaves the running engine alone.
bool Engine::start(int version, App* app, int argc, char** argv) {
    if (initialized_) {
        Log::error("EnginePtr: the engine is running already");
        return false;
    }
    if (version != ENGINE_VERSION) {
        Log::error("EnginePtr: version 0x%x is not 0x%x", unsigned(version), unsigned(ENGINE_VERSION));
        return false;
    }
    detail::bindEngineThread();
    detail::startOptions() = detail::parseStartOptions(argc, argv);
    const detail::StartOptions& options = detail::startOptions();
    std::error_code error;
    const std::string dataPath = options.dataPath.empty() ? defaultDataPath() : options.dataPath;
    // An absolute path keeps pointing to the same folder if the working directory changes later.
    detail::setDataPath(std::filesystem::absolute(dataPath, error).lexically_normal().string());
    if (std::filesystem::is_directory(detail::getDataPath(), error))
        detail::openLogFile(detail::getDataPath() + LOG_FILE_NAME);
    else
        Log::message("EnginePtr: no data folder \"%s\", so no log file", detail::getDataPath().c_str());
    // The config lies in the data folder, so the data path has to be set first.
    Config::get()->load((detail::getDataPath() + "engine.cfg").c_str());
    const Config& config = *Config::get();
    if (app) {
        // The host's app is made current before its video mode is set, so App::get() already
        // answers it during that call.
        detail::setCurrentApp(app);
        const int vsync = config.getInt("video_vsync", 0) ? App::VSYNC : 0;
        if (app->setVideoMode(config.getInt("video_width", 1600), config.getInt("video_height", 900), vsync,
                              0) != 1) {
            Log::error("EnginePtr: the video mode failed");
            // What the host made before the failure goes with its video mode.
            app->restoreVideoMode();
            // stop() does nothing while initialized_ is false, so this path must give back the
            // app, the thread binding and the log file itself.
            detail::setCurrentApp(nullptr);
            detail::releaseEngineThread();
            detail::closeLogFile();
            return false;
        }
    }
    // Tells stop() whether there is a host's video mode to restore.
    hostApp_ = app != nullptr;
    app_ = app ? app : App::get();
    if (options.gameIFps > 0.0f) Game::get()->setIFps(options.gameIFps);
    // The command line wins over the config, and "default" is used when neither names a world.
    const std::string world = options.world.empty() ? config.getString("world", "default") : options.world;
    // The name is passed on only when neither the options nor the config chose it; otherwise the
    // loader gets an empty string.
    detail::WorldLoader::setUnnamedStartup(options.world.empty() && !config.isExist("world") ? world : "");
    World::get()->load(world.c_str());
    initialized_ = true;
    // A negative time means no frame has run yet, so the first update() advances the game by 0
    // seconds.
    lastUpdate_ = -1.0;
    return true;
}

void Engine::stop() {
    if (!initialized_) return;
    // Logics are shut down before the world is unloaded, so their shutdown() can still use its
    // nodes.
    shutdownAll(worldLogics_);
    shutdownAll(editorLogics_);
    shutdownAll(systemLogics_);
    detail::WorldLoader::unload();
    systemLogics_.clear();
    worldLogics_.clear();
    editorLogics_.clear();
    if (hostApp_) {
        // The host releases its context with its video mode.
        app_->restoreVideoMode();
        detail::setCurrentApp(nullptr);
        hostApp_ = false;
    }
    app_ = nullptr;
    initialized_ = false;
    Console::get()->reset();
    detail::releaseEngineThread();
    detail::closeLogFile();
}

void Engine::loadPendingWorld() {
    const std::string name = detail::WorldLoader::takePending();
    if (name.empty()) return;
    // World logics end while the old world still exists. update() initializes them again right
    // after this, if a world is loaded.
    shutdownAll(worldLogics_);
    detail::WorldLoader::unload();
    detail::WorldLoader::load(name);
}

// The order matters: logics change the scene first, then players move, and particles and GUIs
// follow, so each step sees this frame's results. System logics get postUpdate() after all of
// that.
void Engine::update() {
    detail::checkEngineThread("Engine::update()");
    if (!initialized_) return;
    Console::get()->flush();
    initNew(systemLogics_);
    loadPendingWorld();
    // Without a loaded world the logics stay uninitialized, and the runs below skip them.
    if (World::get()->isLoaded()) initNew(worldLogics_);
    const double now = nowSeconds();
    Game::get()->advance(lastUpdate_ < 0.0 ? 0.0f : float(now - lastUpdate_));
    lastUpdate_ = now;
    runAll(systemLogics_, [](SystemLogic& logic) { logic.update(); });
    runAll(worldLogics_, [](WorldLogic& logic) { logic.update(); });
    // A separate pass, so each world logic has updated before the first one renders.
    runAll(worldLogics_, [](WorldLogic& logic) { logic.render(); });
    initNew(editorLogics_);
    runAll(editorLogics_, [](EditorLogic& logic) { logic.update(); });
    Game::get()->movePlayers();
    ObjectParticles::updateParticles(Game::get()->getIFps());
    Gui::get()->update();
    ObjectGui::updateGuis();
    runAll(systemLogics_, [](SystemLogic& logic) { logic.postUpdate(); });
}

EnginePtr::EnginePtr(int version, App* app, int argc, char** argv, const char*, const char*) {
    started_ = Engine::get()->start(version, app, argc, argv);
}

EnginePtr::~EnginePtr() {
    // A failed start must not stop an engine that another EnginePtr is running.
    if (started_) Engine::get()->stop();
}

Splash* Splash::get() {
    static Splash splash;
    return &splash;
}

}  // namespace Unigine
