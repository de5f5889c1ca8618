#pragma once

// The one object through which a client reaches the engine layer.
#include <functional>
#include <string>

#include "core/engine/api/IZKUNAppCall.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"

namespace ZKSmartUnigine {

class IZKUNDirector {
public:
    // A new context, owned by the caller; with a null host its engine is not
    // started yet (IZKUNContext::StartEngine). Null when the start fails.
    virtual IZKUNContext* CreateContext(IZKUNAppCall* host) = 0;
    // Writes the image resampled to powers of two; an empty target means
    // "<source without extension>-mipmap<extension>". False when the save fails.
    virtual bool ConvertImageMipmap(const std::wstring& source, const std::wstring& target) = 0;
    // An empty path gives an empty mesh, else the mesh of that file.
    virtual CZKUNMesh CreateMesh(const std::wstring& path) = 0;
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
