#pragma once

#include <memory>
#include <optional>

#include "core/engine/api/IZKUNApp.h"
#include "core/engine/api/IZKUNAppCall.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/host/app/CZKUNAppGL.h"
#include "core/engine/host/logic/CZKUNAppEditorLogic.h"
#include "core/engine/host/logic/CZKUNAppSystemLogic.h"
#include "core/engine/host/logic/CZKUNAppWorldLogic.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MathLib.h"

namespace ZKSmartUnigine {

// Owns the engine instance, the application on the host window and the three
// logic objects. The engine shuts down first, then the application goes, then
// the logics.
class CZKUNAppProxy : public IZKUNApp {
public:
    ~CZKUNAppProxy() override;

    // Starts the engine in the host's window: the host gets SetApp with this
    // proxy, and the engine's video mode makes the OpenGL context there. Then
    // the system, world and editor logics are registered in that order. False
    // for a null host, a failed start, or while another proxy's engine runs.
    bool Start(IZKUNAppCall* host, IZKUNContext* context);
    // Starts the engine from a command line, without a host window.
    bool Start(int argc, char** argv, IZKUNContext* context);

    // Forwarded to the engine's application.
    void SetClipboard(const char* text) override;
    void ButtonPress(int button) override;
    void ButtonRelease(int button) override;
    void KeyPress(unsigned int key) override;
    void KeyRelease(unsigned int key) override;
    void KeyPressUnicode(unsigned int code) override;
    void Update() override;
    void Render() override;
    void Swap() override;
    int CreateContext() override;
    int DestroyContext() override;
    int ResizeWindow() override;
    int SwapWindow() override;
    bool IsInitialized() override;
    bool PictureMayHaveChanged() override;

private:
    // What the picture is drawn from, as far as a frame can tell it changed.
    struct PictureState {
        Unigine::Math::mat4 projection;
        Unigine::Math::dmat4 modelview;
        int width = 0, height = 0;
        unsigned long long scene = 0;
        bool operator==(const PictureState& other) const;
    };
    PictureState Picture() const;

    bool Started(IZKUNContext* context);
    // The application the host drives: the host's, else the engine's current one.
    Unigine::App* App() const;

    CZKUNAppEditorLogic m_editorLogic;
    CZKUNAppSystemLogic m_systemLogic;
    CZKUNAppWorldLogic m_worldLogic;
    std::unique_ptr<CZKUNAppGL> m_app;
    std::unique_ptr<Unigine::EnginePtr> m_engine;
    // The engine is one per process: only the proxy that started it drives it.
    bool m_started = false;
    // What the last Render drew from; none before the first.
    std::optional<PictureState> m_rendered;
};

}  // namespace ZKSmartUnigine
