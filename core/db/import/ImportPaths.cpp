/*
 * Builds the folder an import writes to, and cuts full paths down to the part below a root, both
 * in forward-slash form.
 */
#include "core/db/import/ImportPaths.h"

#include "core/db/base/IZKDBResMgr.h"
#include "core/db/project/CZKDBProj.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

std::wstring MakeImportFolder(CZKDBProj& proj, const std::wstring& subFolder)
{
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(proj.GetResMgr()->GetRootDir());
    // The end separator goes first, so the "/" added next is not doubled.
    CZKTLStrTool::RemoveEndExDir(folder);
    folder += L"/" + proj.GetFolderName() + CZKTLStrTool::WithForwardSlashes(subFolder);
    CZKTLStrTool::AddEndExDir(folder);
    CZKTLFileTool::CreateAbsentDir(folder);
    return folder;
}

std::wstring RelativeToRoot(const std::wstring& root, const std::wstring& path)
{
    std::wstring base = CZKTLStrTool::WithForwardSlashes(root);
    CZKTLStrTool::RemoveEndExDir(base);
    const std::wstring file = CZKTLStrTool::WithForwardSlashes(path);
    // For the root "D:/res", "D:/res/a" passes and gives "/a". "D:/res2/a" fails at the separator
    // test and "D:/res/" at the length test.
    if (base.empty() || file.size() <= base.size() + 1 || file.compare(0, base.size(), base) != 0 ||
        file[base.size()] != L'/')
        return std::wstring();
    const std::wstring rest = file.substr(base.size());
    if (rest.find(L"/../") != std::wstring::npos || rest.find(L"/./") != std::wstring::npos)
        return std::wstring();
    return rest;
}

}  // namespace ZKSmartDB
