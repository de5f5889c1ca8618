/*
 * Declares the concrete director that clients reach through IZKUNDirector. It has no data members:
 * contexts go to the caller and console commands to the engine console, so nothing handed out is
 * tracked here.
 */
#pragma once

#include "core/engine/host/director/IZKUNDirector.h"

namespace ZKSmartUnigine {

// Initialises the geometry-model library when made; keeps no list of contexts.
class CZKUNDirector : public IZKUNDirector {
public:
    CZKUNDirector();

    IZKUNContext* CreateContext(IZKUNAppCall* host) override;
    bool ConvertImageMipmap(const std::wstring& source, const std::wstring& target) override;
    CZKUNMesh CreateMesh(const std::wstring& path) override;
    void AddConsoleCommand(const std::wstring& name, std::function<void(int, char**)> command) override;
    void RemoveConsoleCommand(const std::wstring& name) override;
    void RunConsoleCommand(const std::wstring& line) override;
    void SetConsoleEnabled(bool enabled) override;
};

}  // namespace ZKSmartUnigine
