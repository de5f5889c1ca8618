/*
 * Chains the load of one glTF model to the filling of a show record. An error text from the load
 * is passed on unchanged; otherwise the scene gives its skinned data if asked for, then its
 * meshes, which are drawn with the patch ids built from the same scene.
 */
#include "core/db/model/detail/MeshShow.h"

#include <utility>

#include "core/db/model/detail/MeshDraws.h"
#include "core/db/model/detail/ShowTasks.h"

namespace ZKSmartDB::detail {

pplx::task<std::wstring> PrepareMeshShow(const GltfSource& source, const MeshShowSpec& spec,
                                         const std::shared_ptr<SZKDBShowInfo>& info)
{
    auto scene = std::make_shared<ZKSmartTool::CZKTLGltfSence>();
    const pplx::task<std::wstring> loaded = LoadGltf(source, spec.path, scene);
    // The lambda keeps its own copies of spec and the shared pointers, as it may run after the
    // caller has returned.
    return TextOnFailure(loaded.then(
        [spec, info, scene](const std::wstring& text) {
            if (!text.empty())
                return text;
            ZKSmartPyramid::SZKTLSurfaceIndex key = spec.key;
            if (spec.skinned)
                scene->GetSketalAnimInfo(info->skinned, key);
            std::vector<ZKSmartPyramid::SZKTLMatMapGether> meshes;
            scene->GetMatMapGether(meshes);
            MeshPatchIds ids(*scene, spec.sceneMgr, spec.pbr);
            if (spec.onClasses)
                spec.onClasses(ids.GetClasses());
            AddMeshDraws(std::move(meshes), key, ids, *info);
            return std::wstring();
        },
        source.Options()));
}

}  // namespace ZKSmartDB::detail
