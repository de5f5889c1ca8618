#pragma once

#include <string>
#include <vector>

#include "core/tool/util/IZKTLFoundFileCall.h"

namespace ZKSmartTool {

// Collects the full paths of the files a walk finds, with "/" separators and the
// case as found on disk (the paths are used for I/O).
class CZKTLWalkGetFile : public IZKTLFoundFileCall
{
public:
    CZKTLWalkGetFile(std::vector<std::wstring>* files, bool recursive) : files_(files), recursive_(recursive) {}

    bool FoundDir(const std::wstring& parentDir, const std::wstring& dirName) override;
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;

private:
    std::vector<std::wstring>* files_;
    bool recursive_;
};

}  // namespace ZKSmartTool
