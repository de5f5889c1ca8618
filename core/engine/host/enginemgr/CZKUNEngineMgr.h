#pragma once

#include "core/engine/host/api/IZKUNEngineMgr.h"

namespace ZKSmartUnigine {

// One per context.
class CZKUNEngineMgr : public IZKUNEngineMgr {
public:
    std::wstring GetDataPath() override;
    std::wstring GetWorldName() override;
    void RefreshWorld() override;
    // The data path is compared without regard to case or separator style, and
    // only as a prefix; the rest keeps its case, since file names are case-sensitive.
    std::wstring GetDataRelativePath(const std::wstring& path) override;
};

}  // namespace ZKSmartUnigine
