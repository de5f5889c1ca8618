/*
 * Connects the engine's world callbacks and input hooks to a context. The hooks are free functions
 * that carry no object, so each event finds its target anew: from the engine's first world logic
 * to its context, the engine manager and the player controller. A link in that chain may be
 * missing, and the event is then dropped. The frame calls go through m_context directly and do
 * nothing without one.
 */
#include "core/engine/host/logic/CZKUNAppWorldLogic.h"

#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "platform/engine/App.h"
#include "platform/engine/Config.h"
#include "platform/engine/Console.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

namespace ZKSmartUnigine {

namespace {

constexpr const char* kPostMaterials = "post_filter_selection";
constexpr const char* kShadowDistanceSetting = "render_shadow_distance";
constexpr const char* kShowTestLineCommand = "test1";
constexpr const char* kHideTestLineCommand = "test2";

// The controller of the context that the engine's first world logic serves;
// null before a world is set up.
CZKUNPlayerController* FindController() {
    Unigine::Engine* engine = Unigine::Engine::get();
    // Index 0 exists only once a logic is registered, so the count comes first. A logic of another
    // class makes the cast, and so the result, null.
    if (engine->getNumWorldLogics() == 0) return nullptr;
    auto* logic = dynamic_cast<CZKUNAppWorldLogic*>(engine->getWorldLogic(0));
    CZKUNEngineMgr* engineMgr = logic ? logic->GetEngineMgr() : nullptr;
    return engineMgr ? engineMgr->GetPlayerController() : nullptr;
}

// Keys and mouse buttons share this path, so the controller gets both through the same method.
void PassPress(int code) {
    if (CZKUNPlayerController* controller = FindController()) controller->OnKeyPress(code);
}

void PassRelease(int code) {
    if (CZKUNPlayerController* controller = FindController()) controller->OnKeyRelease(code);
}

// The engine takes a non-zero answer as handled: keys reach the console exactly
// while it is open, and mouse buttons never do.
int OnButtonPress(int button) {
    PassPress(button);
    // The press counts as handled even when no controller was there to take it.
    return 1;
}

int OnButtonRelease(int button) {
    PassRelease(button);
    return 1;
}

int OnKeyPress(int key) {
    if (Unigine::Console::get()->getActivity()) return 0;
    PassPress(key);
    return 1;
}

int OnKeyRelease(int key) {
    if (Unigine::Console::get()->getActivity()) return 0;
    PassRelease(key);
    return 1;
}

}  // namespace

int CZKUNAppWorldLogic::init() {
    const Unigine::Ptr<Unigine::Player> player = Unigine::Game::get()->getPlayer();
    // A player of another type is left as it is, including its far clipping distance.
    if (const Unigine::Ptr<Unigine::PlayerSpectator> spectator = Unigine::PlayerSpectator::cast(player)) {
        // Turns off the engine's own control of the spectator; input goes to the player controller
        // through the hooks set below.
        spectator->setControlled(0);
        spectator->setZFar(kPlayerFarClip);
    }
    Unigine::App* app = Unigine::App::get();
    app->setButtonPressFunc(OnButtonPress);
    app->setButtonReleaseFunc(OnButtonRelease);
    app->setKeyPressFunc(OnKeyPress);
    app->setKeyReleaseFunc(OnKeyRelease);
    Unigine::Console* console = Unigine::Console::get();
    // The callbacks hold a pointer to this object, so the commands must not outlive it; shutdown()
    // removes them by the same names.
    console->addCommand(kShowTestLineCommand, kShowTestLineCommand,
                        Unigine::MakeCallback(this, &CZKUNAppWorldLogic::ShowTestLine));
    console->addCommand(kHideTestLineCommand, kHideTestLineCommand,
                        Unigine::MakeCallback(this, &CZKUNAppWorldLogic::HideTestLine));
    Unigine::Visualizer::get()->setEnabled(1);
    Unigine::Render* render = Unigine::Render::get();
    render->setPostMaterials(kPostMaterials);
    // Without the setting the world's own shadow distance stays.
    render->setShadowDistance(
        Unigine::Config::get()->getFloat(kShadowDistanceSetting, render->getShadowDistance()));
    return 1;
}

int CZKUNAppWorldLogic::update() {
    if (m_context) m_context->Update();
    return 1;
}

int CZKUNAppWorldLogic::render() {
    if (CZKUNEngineMgr* engineMgr = GetEngineMgr()) engineMgr->RenderWorldHook();
    return 1;
}

CZKUNEngineMgr* CZKUNAppWorldLogic::GetEngineMgr() const {
    // The result is also null when the context's engine manager is of another class, so callers
    // must check it.
    return m_context ? dynamic_cast<CZKUNEngineMgr*>(m_context->GetEngineMgr()) : nullptr;
}

// Only the commands are removed. The input hooks stay installed, so events can still arrive after
// this, and FindController() has to cope with them.
int CZKUNAppWorldLogic::shutdown() {
    Unigine::Console* console = Unigine::Console::get();
    console->removeCommand(kShowTestLineCommand);
    console->removeCommand(kHideTestLineCommand);
    return 1;
}

void CZKUNAppWorldLogic::ShowTestLine() {
    if (m_context) m_context->ShowTestLine();
}

void CZKUNAppWorldLogic::HideTestLine() {
    if (m_context) m_context->HideTestLine();
}

}  // namespace ZKSmartUnigine
