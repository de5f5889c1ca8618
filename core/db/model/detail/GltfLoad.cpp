/*
 * Fetches a glTF file and the files it names, then decodes the model, as a chain of pplx tasks.
 * GltfSourceOf fills the source that the other functions rely on; LoadGltf downloads and opens the
 * main file, and loadReferenced handles the rest. Errors found here travel as the task's text,
 * while a failed or cancelled download skips the continuations and ends the task itself.
 */
#include "core/db/model/detail/GltfLoad.h"

#include <vector>

#include "core/db/base/ProjTypes.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/detail/ProjResPaths.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLCustomScheduler.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB::detail {

namespace {

pplx::task<std::wstring> done(const std::wstring& text)
{
    return pplx::task_from_result(text);
}

// Downloads the referenced files, then decodes the model.
pplx::task<std::wstring> loadReferenced(const GltfSource& source,
                                        const std::shared_ptr<ZKSmartTool::CZKTLGltfSence>& scene)
{
    std::vector<std::wstring> buffers, images;
    scene->GetRelFileAry(buffers, images, true);
    buffers.insert(buffers.end(), images.begin(), images.end());
    // A model may only name files of its own project.
    for (const std::wstring& path : buffers)
        if (!IsInProjFolder(source.proj, path))
            return done(kOutsideProjFolder);
    // Every path has passed the folder check by now, so a refused model starts no download of its
    // references.
    std::vector<pplx::task<std::wstring>> fetches;
    fetches.reserve(buffers.size());
    for (const std::wstring& path : buffers)
        fetches.push_back(FetchRes(source, path));
    // With nothing to fetch the model is decoded at once, in the calling continuation.
    if (fetches.empty())
        return done(scene->LoadRelData() ? L"" : L"load gltf rel error");
    return ZKSmartTool::JoinTasks(fetches)
        .then(
            [scene](const std::vector<std::wstring>&) {
                return std::wstring(scene->LoadRelData() ? L"" : L"load gltf rel error");
            },
            source.Options());
}

}  // namespace

bool GltfSourceOf(ProjInternal* proj, bool quickForModelProj, bool onDownloadScheduler, GltfSource& source)
{
    IZKDBResMgr* resMgr = proj ? proj->GetResMgr() : nullptr;
    if (!resMgr)
        return false;
    source.proj = proj;
    source.resMgr = resMgr;
    source.quick = quickForModelProj && IsModelProjType(proj->GetType());
    ProjMgrInternal* mgr = ProjMgrOf(proj);
    CZKDBNetAccess* net = mgr ? mgr->GetNetAccess() : nullptr;
    // Otherwise the scheduler is left null, and Options gives the default task options.
    if (onDownloadScheduler && net)
        source.scheduler = net->GetDownloadScheduler();
    return true;
}

pplx::task<std::wstring> FetchRes(const GltfSource& source, const std::wstring& resPath)
{
    return source.quick ? source.resMgr->QuickDownloadResAry(resPath) : source.resMgr->DownloadResAry(resPath);
}

pplx::task<std::wstring> LoadGltf(const GltfSource& source, const std::wstring& resPath,
                                  const std::shared_ptr<ZKSmartTool::CZKTLGltfSence>& scene)
{
    if (resPath.empty())
        return done(L"path empty");
    // The lambda copies the source, but its project and resource manager are plain pointers and
    // must outlive the task. The shared pointer keeps the scene alive.
    return FetchRes(source, resPath)
        .then(
            [source, resPath, scene](const std::wstring&) {
                const std::wstring local = source.resMgr->GetAbsPath(resPath);
                if (local.empty())
                    return done(L"local path empty");
                if (!scene->LoadInit(local, source.resMgr->GetRootDir()))
                    return done(L"load gltf error");
                // pplx unwraps the returned task, so the caller's task finishes only when the
                // references are loaded and decoded.
                return loadReferenced(source, scene);
            },
            source.Options());
}

}  // namespace ZKSmartDB::detail
