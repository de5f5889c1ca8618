#pragma once

#include <memory>

#include "core/engine/host/api/IZKUNApp.h"
#include "core/engine/host/api/IZKUNContext.h"
#include "core/engine/host/logic/CZKUNAppEditorLogic.h"
#include "core/engine/host/logic/CZKUNAppSystemLogic.h"
#include "core/engine/host/logic/CZKUNAppWorldLogic.h"
#include "platform/engine/Engine.h"

namespace ZKSmartUnigine {

// Owns the engine instance and the three logic objects. Members are destroyed
// in reverse order, so the engine shuts down before the logics it calls go.
class CZKUNAppProxy : public IZKUNApp {
public:
    // Starts the engine from a command line, without a host window, and
    // registers the system, world and editor logics in that order. Fails
    // while another proxy's engine runs.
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

private:
    CZKUNAppEditorLogic m_editorLogic;
    CZKUNAppSystemLogic m_systemLogic;
    CZKUNAppWorldLogic m_worldLogic;
    std::unique_ptr<Unigine::EnginePtr> m_engine;
    // The engine is one per process: only the proxy that started it drives it.
    bool m_started = false;
};

}  // namespace ZKSmartUnigine
