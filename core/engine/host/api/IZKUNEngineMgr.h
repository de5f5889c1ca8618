#pragma once

// The engine services of a context that are not scene content: paths and the
// loaded world.
#include <string>

namespace ZKSmartUnigine {

class IZKUNEngineMgr {
public:
    // The engine data path, absolute, with "/" separators and a final "/"; case kept.
    virtual std::wstring GetDataPath() = 0;
    // The data-relative name of the loaded world; empty before the first load.
    virtual std::wstring GetWorldName() = 0;
    virtual void RefreshWorld() = 0;
    // The path relative to the data path, case kept; empty for a path outside it.
    virtual std::wstring GetDataRelativePath(const std::wstring& path) = 0;
    virtual ~IZKUNEngineMgr() = default;
};

}  // namespace ZKSmartUnigine
