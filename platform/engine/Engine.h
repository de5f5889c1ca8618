#pragma once

#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Base.h"
#include "platform/engine/Config.h"
#include "platform/engine/Console.h"

namespace Unigine {

constexpr int ENGINE_VERSION = 0x1000400d;

// Logics are not owned and run in registration order.
class SystemLogic {
public:
    virtual ~SystemLogic() = default;
    virtual int init() { return 1; }
    virtual int update() { return 1; }
    virtual int postUpdate() { return 1; }
    virtual int render() { return 1; }
    virtual int shutdown() { return 1; }
};

class WorldLogic {
public:
    virtual ~WorldLogic() = default;
    virtual int init() { return 1; }
    virtual int shutdown() { return 1; }
    virtual int destroy() { return 1; }
    virtual int update() { return 1; }
    virtual int render() { return 1; }
    virtual int flush() { return 1; }
    virtual int save(void*) { return 1; }
    virtual int restore(void*) { return 1; }
};

class EditorLogic {
public:
    virtual ~EditorLogic() = default;
    virtual int init() { return 1; }
    virtual int update() { return 1; }
    virtual int render() { return 1; }
    virtual int shutdown() { return 1; }
};

// The engine of the one EnginePtr. An update runs the console queue, a pending
// world load, the game clock, then system, world (update, render) and editor logics.
class Engine {
public:
    static Engine* get();

    int isInitialized() const { return initialized_ ? 1 : 0; }
    void addSystemLogic(SystemLogic* logic);
    void addWorldLogic(WorldLogic* logic);
    void addEditorLogic(EditorLogic* logic);
    int getNumWorldLogics() const { return int(worldLogics_.size()); }
    WorldLogic* getWorldLogic(int num) const;
    // Absolute, ending in "/".
    const char* getDataPath(int flags = 0) const;
    // A function of the world's script; an unknown one warns and gives 0.
    Variable runWorldFunction(const Variable& name, const Variable& a0 = Variable(),
                              const Variable& a1 = Variable());
    void update();
    // 1 once "quit" ran or the app is done.
    int isDone() const;

private:
    friend class EnginePtr;
    Engine() = default;
    bool start(int version, App* app, int argc, char** argv);
    void stop();
    void loadPendingWorld();

    template <class L>
    struct Entry {
        L* logic;
        bool initialized;
    };
    bool initialized_ = false;
    App* app_ = nullptr;
    bool hostApp_ = false;  // app_ came from a host, which gets restoreVideoMode at the end
    std::vector<Entry<SystemLogic>> systemLogics_;
    std::vector<Entry<WorldLogic>> worldLogics_;
    std::vector<Entry<EditorLogic>> editorLogics_;
    double lastUpdate_ = -1.0;
};

// Starts the engine for its lifetime: checks the version, reads the options and
// "<data path>engine.cfg", sets the video mode and queues the startup world. A
// wrong version or a failed video mode leaves the engine uninitialised.
class EnginePtr {
public:
    EnginePtr(int version, App* app, int argc, char** argv, const char* home = nullptr,
              const char* project = nullptr);
    ~EnginePtr();
    EnginePtr(const EnginePtr&) = delete;
    EnginePtr& operator=(const EnginePtr&) = delete;

    Engine* get() const { return Engine::get(); }
    Engine* operator->() const { return Engine::get(); }

private:
    bool started_ = false;
};

// Loading screens: images and text kept for the backend that draws them.
class Splash {
public:
    static Splash* get();
    void setSystemImage(const char* path, int /*flags*/ = 0) { systemImage_ = path ? path : ""; }
    void setWorldImage(const char* path, int /*flags*/ = 0) { worldImage_ = path ? path : ""; }
    void setText(const char* text) { text_ = text ? text : ""; }
    void setEnabled(int enabled) { enabled_ = enabled != 0; }
    int isEnabled() const { return enabled_ ? 1 : 0; }
    const char* getWorldImage() const { return worldImage_.c_str(); }

private:
    Splash() = default;
    std::string systemImage_, worldImage_, text_;
    bool enabled_ = true;
};

}  // namespace Unigine
