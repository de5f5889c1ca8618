/*
 * Tests a resource path by its leading folder, then by its segments.
 */
#include "core/db/model/detail/ProjResPaths.h"

#include "core/db/base/IZKDBProj.h"
#include "core/db/store/transfer/ResPath.h"

namespace ZKSmartDB::detail {

bool IsInProjFolder(IZKDBProj* proj, const std::wstring& resPath)
{
    if (!proj)
        return false;
    const std::wstring folder = L"/" + proj->GetFolderName() + L"/";
    // The closing slash keeps "/proj_12/a" from matching folder "proj_1", and a path equal to the
    // prefix names no file.
    return resPath.size() > folder.size() && resPath.compare(0, folder.size(), folder) == 0 &&
           IsConfinedResPath(resPath);
}

}  // namespace ZKSmartDB::detail
