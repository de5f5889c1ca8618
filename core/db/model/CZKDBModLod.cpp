/*
 * Reads a list of levels from a JSON description, loads each level's glTF file into a record of
 * its own and merges the records into the caller's. GetShowInfo fetches the description and starts
 * one GetLodShowInfo per level, and the merge waits until all loads have ended. Results travel as
 * text: empty means success, and a non-empty text from a level is returned before any merge, so no
 * partial set of levels reaches the caller's record.
 */
#include "core/db/model/CZKDBModLod.h"

#include <vector>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/ShowInfoMerge.h"
#include "core/db/model/detail/GltfLoad.h"
#include "core/db/model/detail/ProjResPaths.h"
#include "core/db/model/detail/ShowTasks.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB {

namespace {

using ZKSmartPyramid::SZKTLSurfaceIndex;

// One entry of the description. The path already includes the folder of the description.
struct Level
{
    double minDist = 0.0;
    double maxDist = 0.0;
    std::wstring path;
};

std::vector<Level> readLevels(const std::wstring& file, const std::wstring& dir)
{
    ZKSmartTool::CZKTLJson description;
    ZKSmartTool::CZKTLJson::FileParse(file, description);
    const ZKSmartTool::CZKTLJson levels = description[L"modlod"];
    std::vector<Level> read;
    for (unsigned long long i = 0; i < levels.GetArySize(); ++i) {
        const ZKSmartTool::CZKTLJson level = levels[i];
        // Nothing is inserted between the two parts, so dir must bring its own separator:
        // "models/" and "a.glb" give "models/a.glb".
        read.push_back({level[L"min_visible_distance"].AsDouble(), level[L"max_visible_distance"].AsDouble(),
                        dir + level[L"path"].AsStr()});
    }
    return read;
}

// Every instance of every triangle set, as the file gives its materials.
void addLevelDraws(ZKSmartTool::CZKTLGltfSence& scene, const SZKTLSurfaceIndex& keyTemplate, SZKDBShowInfo& level)
{
    std::vector<ZKSmartPyramid::SZKTLMatMapGether> meshes;
    scene.GetMatMapGether(meshes);
    for (const ZKSmartPyramid::SZKTLMatMapGether& mesh : meshes) {
        for (const auto& [mat, batch] : mesh.matMap) {
            // The template brings the level's visible range, and only the material is replaced.
            // Meshes of one level that share a material therefore add to the same item.
            SZKTLSurfaceIndex key = keyTemplate;
            key.mat = mat;
            for (const auto& entry : batch.trangleMap)
                for (const auto& transf : mesh.transfs) {
                    // Transform changes the triangles in place, so each instance starts from a
                    // fresh copy. One triangle set with three transforms gives three copies; a
                    // mesh without transforms adds nothing.
                    ZKSmartZkg::SZKLGZkgGeoTrangle copy = entry.second;
                    copy.Transform(transf);
                    AddTrangleGetherByLayout(level.FindOrAddItem(key).trangleMap, copy);
                }
        }
    }
}

}  // namespace

CZKDBModLod::CZKDBModLod() = default;

CZKDBModLod::~CZKDBModLod() = default;

std::wstring CZKDBModLod::GetType() const
{
    return ModType::kLodMesh;
}

bool CZKDBModLod::LoadForwardInfo(const Json& /*root*/, const Json& /*properties*/)
{
    return true;
}

bool CZKDBModLod::SaveForwardInfo(Json& /*root*/, Json& /*properties*/) const
{
    return true;
}

pplx::task<std::wstring> CZKDBModLod::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    const std::wstring path = GetPath();
    if (path.empty())
        return pplx::task_from_result(std::wstring(L"path empty"));
    detail::GltfSource source;
    if (!detail::GltfSourceOf(GetProj(), false, false, source))
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    // The continuation calls GetLodShowInfo through this and does not keep the object alive, so
    // the object must outlive the returned task.
    const pplx::task<std::wstring> described = detail::FetchRes(source, path).then([this, source, path, info](
                                                                                       const std::wstring&) {
        const std::wstring local = source.resMgr->GetAbsPath(path);
        if (local.empty())
            return pplx::task_from_result(std::wstring(L"local path empty"));
        std::wstring ext = CZKTLFileTool::GetExtName(local);
        // Lower case first, so that ".JSON" is accepted too.
        CZKTLStrTool::MakeLower(ext);
        if (ext != L".json")
            return pplx::task_from_result(std::wstring(L"no support format"));
        // The file is read from its local path, but the folder comes from the resource path,
        // because the levels are themselves checked and loaded as resource paths.
        const std::vector<Level> levels = readLevels(local, CZKTLFileTool::GetFileDir(path));
        // A description without levels counts as success and adds nothing to the record.
        if (levels.empty())
            return pplx::task_from_result(std::wstring());
        std::vector<std::shared_ptr<SZKDBShowInfo>> records;
        std::vector<pplx::task<std::wstring>> loads;
        for (const Level& level : levels) {
            // Index i is the same level in levels, records and loads. The join's continuation
            // captures the records, which keeps them alive until they are merged.
            records.push_back(std::make_shared<SZKDBShowInfo>());
            loads.push_back(GetLodShowInfo(level.minDist, level.maxDist, level.path, records.back()));
        }
        return ZKSmartTool::JoinTasks(loads).then([records, info](const std::vector<std::wstring>& texts) {
            for (const std::wstring& text : texts)
                if (!text.empty())
                    return text;
            for (const auto& record : records)
                MergeShowInfo(*info, *record);
            return std::wstring();
        });
    });
    return detail::TextOnFailure(described);
}

pplx::task<std::wstring> CZKDBModLod::GetLodShowInfo(double minDist, double maxDist, const std::wstring& levelPath,
                                                     const std::shared_ptr<SZKDBShowInfo>& level)
{
    detail::GltfSource source;
    if (!detail::GltfSourceOf(GetProj(), false, false, source))
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    // The description is a file of the project: its levels must stay in the project.
    if (!detail::IsInProjFolder(source.proj, levelPath))
        return pplx::task_from_result(std::wstring(detail::kOutsideProjFolder));
    // Shared because loading ends after this method has returned; the continuation holds the scene
    // until its triangles are copied out.
    auto scene = std::make_shared<ZKSmartTool::CZKTLGltfSence>();
    SZKTLSurfaceIndex key;
    // The range goes into every key of the level: a level listed for 0 to 50 gets draws that are
    // visible from 0 to 50.
    key.minVisibleDistance = minDist;
    key.maxVisibleDistance = maxDist;
    return detail::LoadGltf(source, levelPath, scene).then([scene, key, level](const std::wstring& text) {
        if (text.empty())
            addLevelDraws(*scene, key, *level);
        return text;
    });
}

}  // namespace ZKSmartDB
