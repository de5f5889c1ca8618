/*
 * Answers a directory walk with one fixed recursion flag and appends each path to the caller's
 * vector, which must outlive the walk.
 */
#include "core/tool/util/CZKTLWalkGetFile.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

bool CZKTLWalkGetFile::FoundDir(const std::wstring&, const std::wstring&)
{
    return recursive_;
}

void CZKTLWalkGetFile::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    files_->push_back(CZKTLStrTool::WithForwardSlashes(dir + fileName));
}

}  // namespace ZKSmartTool
