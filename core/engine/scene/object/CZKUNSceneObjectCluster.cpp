/*
 * Runs the object's mesh cluster, which draws one mesh many times from a file written for it.
 * SetClusterMesh has to succeed first, because SetClusterRelIncludes does nothing without a
 * cluster. The includes are then turned into engine instances, with highlight boxes rebuilt to
 * match. GetClusterTransforms reads a cluster attached from the world instead.
 */
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Engine.h"

namespace ZKSmartUnigine {

using namespace Unigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLRelInclude;

// The mesh goes to a fresh file under the data path for the cluster to load;
// a mesh the engine cannot write leaves the object as it was.
bool CZKUNSceneObject::SetClusterMesh(const SZKUNMeshInfo& info) {
    if (!info.mesh.IsValid() || info.surfaces.empty()) return false;
    const std::string relativeName = "tmp/tmp_cluster_" + CZKTLStrTool::GetNewGuid() + ".mesh";
    // The engine saves and loads by the relative name, while the file checks and deletion need the
    // absolute path.
    const std::wstring path =
        CZKTLStrTool::CvtUtf8ToWStr(Engine::get()->getDataPath()) + CZKTLStrTool::CvtUtf8ToWStr(relativeName);
    if (!info.mesh.GetMeshPtr()->save(relativeName.c_str()) || !CZKTLFileTool::IsFileExist(path)) {
        CZKTLFileTool::DeleteIfExsit(path);
        return false;
    }
    RemoveCluster();
    m_cluster = ObjectMeshCluster::create(relativeName.c_str());
    // Set only after RemoveCluster, which deletes the file at the old path and clears this member.
    m_clusterMeshPath = path;
    HandOverNode(m_cluster);
    AddNodeToScene(m_cluster, false);
    ApplySurfaces(m_cluster, info.surfaces);
    return true;
}

void CZKUNSceneObject::RemoveCluster() {
    if (!m_cluster) return;
    // The node leaves the scene before the file it was loaded from is deleted.
    RemoveNodeFromScene(m_cluster);
    m_cluster.clear();
    if (!m_clusterMeshPath.empty()) {
        CZKTLFileTool::DeleteIfExsit(m_clusterMeshPath);
        m_clusterMeshPath.clear();
    }
}

void CZKUNSceneObject::SetClusterRelIncludes(const std::vector<SZKTLRelInclude>& includes) {
    if (!m_cluster) return;
    m_clusterIncludes = includes;
    RebuildClusterInstances();
    if (ZKSmartTool::CZKTLSpatialMgr* spatial = m_host ? m_host->GetSpatialMgr() : nullptr)
        spatial->SetClusterRelIncludeAry(m_guid, includes);
}

// Highlighted instances keep their box, moved to their new transform.
void CZKUNSceneObject::RebuildClusterInstances() {
    if (!m_cluster) return;
    m_cluster->clearMeshes();
    m_clusterInstances.clear();
    std::set<SZKFTGuid> highlighted;
    while (!m_highlightBoxes.empty()) {
        // The GUID is copied into the set before the call erases the map entry that holds it.
        highlighted.insert(m_highlightBoxes.begin()->first);
        DeleteHighlightBox(m_highlightBoxes.begin()->first);
    }
    const CZKIMBoundingBox box = highlighted.empty() ? CZKIMBoundingBox() : ClusterMeshBox();
    Vector<Math::mat4> matrices;
    matrices.reserve(m_clusterIncludes.size());
    for (const SZKTLRelInclude& include : m_clusterIncludes) {
        const Math::dmat4 matrix = CvtTransfToDMat4(include.transf);
        // Both lists grow in the same loop, so index i means the same include in each; the engine
        // gets the float version.
        m_clusterInstances.emplace_back(matrix, include.guid);
        matrices.push_back(CvtTransfToMat4(include.transf));
        // With repeated GUIDs only the first gets a box: if B was highlighted and the includes are
        // B, C, B, one box appears at the first B. A highlighted GUID missing from the includes
        // loses its box.
        if (highlighted.count(include.guid) && !m_highlightBoxes.count(include.guid))
            AddHighlightBox(include.guid, box, include.transf);
    }
    m_cluster->createMeshes(matrices);
}

void CZKUNSceneObject::GetClusterTransforms(std::vector<CZKIMTransf>& transforms) {
    const Ptr<ObjectMeshCluster> cluster = ObjectMeshCluster::cast(m_attachedNode);
    if (!cluster) return;
    // Takes the object transform out of the cluster's placement. With pure shifts, a cluster at x
    // = 15 and an object at 5 give 10, so an instance at 2 comes out at 12.
    const CZKIMTransf relative = CvtDMat4ToTransf(cluster->getWorldTransform()) * m_transform.inverse();
    for (int i = 0; i < cluster->getNumMeshes(); ++i)
        transforms.push_back(CvtMat4ToTransf(cluster->getMeshTransform(i)) * relative);
}

}  // namespace ZKSmartUnigine
