#pragma once

// The one object through which a client reaches the engine layer.
#include <functional>
#include <string>

#include "core/engine/host/api/IZKUNAppCall.h"
#include "core/engine/host/api/IZKUNContext.h"

namespace ZKSmartUnigine {

class IZKUNDirector {
public:
    // A new context, owned by the caller; with a null host its engine is not
    // started yet (IZKUNContext::StartEngine). Null when the start fails.
    virtual IZKUNContext* CreateContext(IZKUNAppCall* host) = 0;
    // The engine console owns the command from now on; an empty name does nothing.
    virtual void AddConsoleCommand(const std::wstring& name, std::function<void(int, char**)> command) = 0;
    virtual void RemoveConsoleCommand(const std::wstring& name) = 0;
    // Runs the line at the next engine update. Callers pass fixed texts such as
    // "render_shadows 0", never text from users or files.
    virtual void RunConsoleCommand(const std::wstring& line) = 0;
    virtual void SetConsoleEnabled(bool enabled) = 0;
    virtual ~IZKUNDirector() = default;
};

// The process-wide director, made on the first call. Call both from the thread
// that drives the engine.
IZKUNDirector* GetIUNDirector();
// Destroys the director; the next GetIUNDirector makes a new one.
void FreeIUNDirector();

}  // namespace ZKSmartUnigine
