/*
 * Prepares a stored glTF model for drawing. GetShowInfo settles the visible range, the tile
 * settings and the scene manager, then hands them to PrepareMeshShow; an empty path or a failed
 * source lookup ends it early with a text.
 */
#include "core/db/model/CZKDBModMesh.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/detail/MeshShow.h"
#include "core/engine/api/IZKUNContext.h"

namespace ZKSmartDB {

CZKDBModMesh::CZKDBModMesh() = default;

CZKDBModMesh::~CZKDBModMesh() = default;

std::wstring CZKDBModMesh::GetType() const
{
    return ModType::kMesh;
}

bool CZKDBModMesh::LoadForwardInfo(const Json& /*root*/, const Json& /*properties*/)
{
    return true;
}

bool CZKDBModMesh::SaveForwardInfo(Json& /*root*/, Json& /*properties*/) const
{
    return true;
}

pplx::task<std::wstring> CZKDBModMesh::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    if (GetPath().empty())
        return pplx::task_from_result(std::wstring(L"path empty"));
    detail::GltfSource source;
    if (!detail::GltfSourceOf(GetProj(), true, true, source))
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    detail::MeshShowSpec spec;
    spec.path = GetPath();
    const double error = GetGeometricError();
    // Exactly 0 or 1e9 selects the object's own range. Any other error is itself the farthest
    // visible distance, so 25 hides the mesh beyond 25, and the minimum keeps its default.
    if (error == 0.0 || error == 1e9) {
        spec.key.minVisibleDistance = GetMinVisible();
        spec.key.maxVisibleDistance = GetMaxVisible();
    } else {
        spec.key.maxVisibleDistance = error;
    }
    if (IsTileMod()) {
        spec.key.code2 = 0;
        // Replaces the component set with the classes reported for the mesh. The callback holds a
        // plain this, so the object must outlive the preparation.
        spec.onClasses = [this](const std::vector<SZKFTGuid>& classes) {
            SetCompGuidSet({classes.begin(), classes.end()});
        };
    }
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    spec.sceneMgr = context ? context->GetSceneManager() : nullptr;
    return detail::PrepareMeshShow(source, spec, info);
}

}  // namespace ZKSmartDB
