#include "core/tool/util/CZKTLWalkGetFile.h"

#include <algorithm>

namespace ZKSmartTool {

bool CZKTLWalkGetFile::FoundDir(const std::wstring&, const std::wstring&)
{
    return recursive_;
}

void CZKTLWalkGetFile::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    std::wstring path = dir + fileName;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    files_->push_back(path);
}

}  // namespace ZKSmartTool
