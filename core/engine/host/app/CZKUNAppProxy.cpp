/*
 * Starts the engine, either on a host window or from a command line, and passes the host's events
 * and frame steps to the current application. In the host case control also runs the other way:
 * while the engine is being constructed it asks the host for a video mode, and the host calls back
 * into CreateContext here. After a successful start the three logic objects are registered by
 * address. Each Render also records what the picture was drawn from, so the host can ask whether
 * another frame is needed.
 */
#include "core/engine/host/app/CZKUNAppProxy.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/SceneRevision.h"

namespace ZKSmartUnigine {

CZKUNAppProxy::~CZKUNAppProxy() {
    // The engine was given a raw pointer to the application and to the logic members, so it has to
    // go before any of them.
    m_engine.reset();
    m_app.reset();
}

bool CZKUNAppProxy::Start(IZKUNAppCall* host, IZKUNContext* context) {
    if (!host) return false;
    // Sampled before the engine is constructed, because afterwards isInitialized could not tell
    // our engine from one already running.
    const bool runningAlready = Unigine::Engine::get()->isInitialized();
    m_app = std::make_unique<CZKUNAppGL>(host);
    // Must come after m_app is made and before the engine is: CreateContext arrives during the
    // engine's construction and App() has to find m_app by then.
    host->SetApp(this);
    // The engine calls the host's SetVideoMode, which ends in CreateContext.
    m_engine = std::make_unique<Unigine::EnginePtr>(Unigine::ENGINE_VERSION, m_app.get(), 0, nullptr);
    return !runningAlready && Started(context);
}

bool CZKUNAppProxy::Start(int argc, char** argv, IZKUNContext* context) {
    const bool runningAlready = Unigine::Engine::get()->isInitialized();
    // Logs and stays unstarted when an engine runs already.
    m_engine = std::make_unique<Unigine::EnginePtr>(Unigine::ENGINE_VERSION, nullptr, argc, argv);
    return !runningAlready && Started(context);
}

bool CZKUNAppProxy::Started(IZKUNContext* context) {
    Unigine::Engine* engine = Unigine::Engine::get();
    m_started = engine->isInitialized();
    if (!m_started) return false;
    // The world logic gets its context before it is registered, so no engine callback can reach it
    // without one. The context may be null; then only the view cube step is skipped.
    m_worldLogic.SetContext(context);
    engine->addSystemLogic(&m_systemLogic);
    engine->addWorldLogic(&m_worldLogic);
    engine->addEditorLogic(&m_editorLogic);
    if (context) context->GetEngineMgr()->SetViewCubeVisible(true);
    return true;
}

Unigine::App* CZKUNAppProxy::App() const {
    // m_app exists only after a start with a host. A command line start falls through to the
    // application the engine made itself.
    if (m_app) return m_app.get();
    return Unigine::App::get();
}

void CZKUNAppProxy::SetClipboard(const char* text) {
    App()->setClipboard(text);
}

void CZKUNAppProxy::ButtonPress(int button) {
    App()->buttonPress(button);
}

void CZKUNAppProxy::ButtonRelease(int button) {
    App()->buttonRelease(button);
}

void CZKUNAppProxy::KeyPress(unsigned int key) {
    App()->keyPress(int(key));
}

void CZKUNAppProxy::KeyRelease(unsigned int key) {
    App()->keyRelease(int(key));
}

void CZKUNAppProxy::KeyPressUnicode(unsigned int code) {
    App()->keyPressUnicode(code);
}

void CZKUNAppProxy::Update() {
    App()->update();
}

void CZKUNAppProxy::Render() {
    App()->render();
    // Taken after the frame, so a scene revision that moved during rendering does not by itself
    // ask for another frame.
    m_rendered = Picture();
}

void CZKUNAppProxy::Swap() {
    App()->swap();
}

int CZKUNAppProxy::CreateContext() {
    return App()->createContext();
}

int CZKUNAppProxy::DestroyContext() {
    // The application's call returns nothing, so the host is always told 1.
    App()->destroyContext();
    return 1;
}

int CZKUNAppProxy::ResizeWindow() {
    return App()->resizeWindow();
}

int CZKUNAppProxy::SwapWindow() {
    return App()->swapWindow();
}

bool CZKUNAppProxy::IsInitialized() {
    // Both tests are needed: with another proxy's engine running, the engine is initialized but
    // m_started is false here.
    return m_started && Unigine::Engine::get()->isInitialized();
}

bool CZKUNAppProxy::PictureMayHaveChanged() {
    // True before the first Render. Later, a window going from 800 to 801 pixels wide is enough,
    // as is a new scene revision under an unmoved camera.
    return !m_rendered || !(*m_rendered == Picture());
}

bool CZKUNAppProxy::PictureState::operator==(const PictureState& other) const {
    return projection == other.projection && modelview == other.modelview && width == other.width &&
           height == other.height && scene == other.scene;
}

CZKUNAppProxy::PictureState CZKUNAppProxy::Picture() const {
    PictureState state;
    Unigine::App* app = App();
    state.width = app->getWidth();
    state.height = app->getHeight();
    state.scene = Unigine::getSceneRevision();
    // Without a current player the matrices keep their default-constructed values, and only size
    // and scene revision are filled in.
    if (const Unigine::Ptr<Unigine::Player> player = Unigine::Game::get()->getPlayer()) {
        const Unigine::Ptr<Unigine::Camera> camera = player->getCamera();
        state.projection = camera->getProjection();
        state.modelview = camera->getModelview();
    }
    return state;
}

}  // namespace ZKSmartUnigine
