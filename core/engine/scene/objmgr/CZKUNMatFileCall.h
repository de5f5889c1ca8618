#pragma once

#include "core/engine/api/IZKUNContext.h"
#include "core/tool/util/IZKTLFoundFileCall.h"

namespace ZKSmartUnigine {

// Registers every ".mat" file of a walked folder (extension in any case) with
// the engine, unless a material of its "guid" is registered already. Files
// outside the data path, unreadable XML and files without a "guid" are passed over.
class CZKUNMatFileCall : public ZKSmartTool::IZKTLFoundFileCall {
public:
    explicit CZKUNMatFileCall(IZKUNContext* context) : m_context(context) {}

    bool FoundDir(const std::wstring& parentDir, const std::wstring& dirName) override;
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;
    void LeaveDir(const std::wstring& dir) override;

private:
    IZKUNContext* m_context;
};

}  // namespace ZKSmartUnigine
