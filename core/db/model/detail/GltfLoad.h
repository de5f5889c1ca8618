#pragma once

// Makes a glTF model of a project's resources present locally, with every
// file it references, and decodes it.
#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/formats/builder/CZKTLGltfSence.h"

namespace ZKSmartDB {
class IZKDBResMgr;
class ProjInternal;
}  // namespace ZKSmartDB

namespace ZKSmartDB::detail {

struct GltfSource
{
    ProjInternal* proj = nullptr;
    IZKDBResMgr* resMgr = nullptr;
    // The quick (by-paths) download in place of the ordinary one.
    bool quick = false;
    // Where the continuations run; null for the scheduler the antecedent ran on.
    pplx::scheduler_interface* scheduler = nullptr;

    pplx::task_options Options() const
    {
        return scheduler ? pplx::task_options(*scheduler) : pplx::task_options();
    }
};

// The owner project's resources; false without a project or resource
// manager. quickForModelProj takes the quick download for model-type
// projects; onDownloadScheduler runs the continuations on the cloud client's
// download scheduler when the project manager has one.
bool GltfSourceOf(ProjInternal* proj, bool quickForModelProj, bool onDownloadScheduler, GltfSource& source);

// Fetches one resource path; the text of the task is not examined by callers.
pplx::task<std::wstring> FetchRes(const GltfSource& source, const std::wstring& resPath);

// Yields "" with the model decoded into scene, or "path empty", "local path
// empty", "load gltf error", a refused referenced file (outside the project
// folder) or "load gltf rel error". A cancelled or failed download ends the
// task with that cancellation or failure.
pplx::task<std::wstring> LoadGltf(const GltfSource& source, const std::wstring& resPath,
                                  const std::shared_ptr<ZKSmartTool::CZKTLGltfSence>& scene);

}  // namespace ZKSmartDB::detail
