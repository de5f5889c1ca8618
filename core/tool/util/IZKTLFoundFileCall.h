#pragma once

#include <string>

namespace ZKSmartTool {

// Callback of CZKTLFileTool::WalkDfsDir. The slot order is fixed.
class IZKTLFoundFileCall
{
public:
    // Called for each sub-directory; true makes the walk descend into it.
    virtual bool FoundDir(const std::wstring& parentDir, const std::wstring& dirName)
    {
        (void)parentDir;
        (void)dirName;
        return true;
    }
    // Called for each file; `dir` ends with a separator.
    virtual void FoundFile(const std::wstring& dir, const std::wstring& fileName)
    {
        (void)dir;
        (void)fileName;
    }
    // Called after the walk has finished a sub-directory it descended into.
    virtual void LeaveDir(const std::wstring& dir) { (void)dir; }
    virtual ~IZKTLFoundFileCall() = default;
};

}  // namespace ZKSmartTool
