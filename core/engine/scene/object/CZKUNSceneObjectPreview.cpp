/*
 * Draws a scene object's meshes, cluster and attached node into a preview image through m_host,
 * stopping at the first rendering that fails. RenderPreview sends each drawn node through
 * RenderNodePreview, which frames it by its world bounding box. GetGraph and IsSupportedNodeTree
 * stand apart from rendering: one picks a node known to the editor, the other tests a node tree by
 * its kinds.
 */
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

using namespace Unigine;

// Each rendering replaces the image, so it shows the last node rendered.
bool CZKUNSceneObject::RenderPreview(int width, int height, CZKUNImage& image) {
    for (const auto& mesh : m_staticMeshes)
        if (!RenderNodePreview(Ptr<Object>(mesh), width, height, image)) return false;
    if (m_cluster && !RenderClusterPreview(width, height, image)) return false;
    // A node that is no Object, such as a NodeDummy, casts to null, which RenderNodePreview
    // answers with false.
    if (m_attachedNode) return RenderNodePreview(Object::cast(m_attachedNode), width, height, image);
    return true;
}

bool CZKUNSceneObject::RenderNodePreview(const Ptr<Object>& object, int width, int height, CZKUNImage& image) {
    if (!object || !m_host) return false;
    const Ptr<Node> node(object);
    return m_host->RenderPreview({CZKUNGraph(node)}, CvtWorldBoundBoxToBoundingBox(node->getWorldBoundBox()), width,
                                 height, image, false);
}

// A copy of the cluster that names its mesh file by the data-relative path.
bool CZKUNSceneObject::RenderClusterPreview(int width, int height, CZKUNImage& image) {
    if (!m_cluster || m_clusterMeshPath.empty()) return false;
    // Only the clone is renamed, so m_cluster keeps the mesh name it was loaded with.
    const Ptr<ObjectMeshCluster> copy = ObjectMeshCluster::cast(m_cluster->clone());
    if (!copy) return false;
    const std::wstring relative = CZKTLStrTool::GetDataRelPath(
        CZKTLStrTool::CvtUtf8ToWStr(Engine::get()->getDataPath()), m_clusterMeshPath);
    copy->setMeshName(CZKTLStrTool::CvtWStrToUtf8(relative).c_str());
    return RenderNodePreview(Ptr<Object>(copy), width, height, image);
}

CZKUNGraph CZKUNSceneObject::GetGraph() {
    CZKUNGraph graph;
    ForEachNode([&](const Ptr<Node>& node) {
        // The walk has no early exit, so the validity test keeps the first match from being
        // overwritten by later nodes.
        if (!graph.IsValid() && Editor::get()->isNode(node)) graph = CZKUNGraph(node);
    });
    return graph;
}

bool CZKUNSceneObject::IsSupportedNodeTree(const Ptr<Node>& node) {
    if (!node) return false;
    if (!ObjectMeshCluster::cast(node) && !ObjectWaterMesh::cast(node) && !ObjectMeshDynamic::cast(node) &&
        !ObjectMeshStatic::cast(node) && !NodeDummy::cast(node) && !NodeLayer::cast(node))
        return false;
    // One unsupported node at any depth rejects the whole tree.
    for (int i = 0; i < node->getNumChildren(); ++i)
        if (!IsSupportedNodeTree(node->getChild(i))) return false;
    return true;
}

}  // namespace ZKSmartUnigine
