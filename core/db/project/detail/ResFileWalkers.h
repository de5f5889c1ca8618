#pragma once

// Folder walks of the resource manager: copying a folder into the resources,
// and marking the kept files of a resource folder for upload.
#include <set>
#include <string>

#include "core/tool/util/IZKTLFoundFileCall.h"

namespace ZKSmartDB {

class CZKDBResMgr;

namespace detail {

// The path below the folder with "/" separators and its case kept; empty
// when the path does not lie below it.
std::wstring RelativeBelow(const std::wstring& folder, const std::wstring& path);

}  // namespace detail

class CZKDBResCopyFileWalker : public ZKSmartTool::IZKTLFoundFileCall
{
public:
    CZKDBResCopyFileWalker(CZKDBResMgr& resMgr, std::wstring sourceDir, std::wstring targetDir);
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;

private:
    CZKDBResMgr& m_resMgr;
    std::wstring m_sourceDir;
    std::wstring m_targetDir;
};

class CZKDBResDealFileWalker : public ZKSmartTool::IZKTLFoundFileCall
{
public:
    CZKDBResDealFileWalker(CZKDBResMgr& resMgr, const std::set<std::wstring>& keep);
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;

private:
    CZKDBResMgr& m_resMgr;
    const std::set<std::wstring>& m_keep;
};

}  // namespace ZKSmartDB
