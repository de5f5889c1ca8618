#include "core/engine/host/app/CZKUNAppProxy.h"

#include "platform/engine/App.h"

namespace ZKSmartUnigine {

bool CZKUNAppProxy::Start(int argc, char** argv, IZKUNContext* context) {
    Unigine::Engine* engine = Unigine::Engine::get();
    const bool runningAlready = engine->isInitialized();
    // Logs and stays unstarted when an engine runs already.
    m_engine = std::make_unique<Unigine::EnginePtr>(Unigine::ENGINE_VERSION, nullptr, argc, argv);
    m_started = !runningAlready && engine->isInitialized();
    if (!m_started) return false;
    m_worldLogic.SetContext(context);
    engine->addSystemLogic(&m_systemLogic);
    engine->addWorldLogic(&m_worldLogic);
    engine->addEditorLogic(&m_editorLogic);
    return true;
}

void CZKUNAppProxy::SetClipboard(const char* text) {
    Unigine::App::get()->setClipboard(text);
}

void CZKUNAppProxy::ButtonPress(int button) {
    Unigine::App::get()->buttonPress(button);
}

void CZKUNAppProxy::ButtonRelease(int button) {
    Unigine::App::get()->buttonRelease(button);
}

void CZKUNAppProxy::KeyPress(unsigned int key) {
    Unigine::App::get()->keyPress(int(key));
}

void CZKUNAppProxy::KeyRelease(unsigned int key) {
    Unigine::App::get()->keyRelease(int(key));
}

void CZKUNAppProxy::KeyPressUnicode(unsigned int code) {
    Unigine::App::get()->keyPressUnicode(code);
}

void CZKUNAppProxy::Update() {
    Unigine::App::get()->update();
}

void CZKUNAppProxy::Render() {
    Unigine::App::get()->render();
}

void CZKUNAppProxy::Swap() {
    Unigine::App::get()->swap();
}

int CZKUNAppProxy::CreateContext() {
    return Unigine::App::get()->createContext();
}

int CZKUNAppProxy::DestroyContext() {
    Unigine::App::get()->destroyContext();
    return 1;
}

int CZKUNAppProxy::ResizeWindow() {
    return Unigine::App::get()->resizeWindow();
}

int CZKUNAppProxy::SwapWindow() {
    return Unigine::App::get()->swapWindow();
}

bool CZKUNAppProxy::IsInitialized() {
    return m_started && Unigine::Engine::get()->isInitialized();
}

}  // namespace ZKSmartUnigine
