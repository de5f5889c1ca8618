#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/scene/object/IZKUNSceneNodeHost.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/dynamic/CZKUNDynamicMesh.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

class IZKUNContext;

// Made only by the scene manager, one per object GUID. Owns the nodes it
// creates and registers each with the host under the object GUID. Runs on the
// engine thread without a lock.
class CZKUNSceneObject : public IZKUNSceneObject {
public:
    using SZKUNClusterInstance = std::pair<Unigine::Math::dmat4, ZKSmartFormat::SZKFTGuid>;

    CZKUNSceneObject(const ZKSmartFormat::SZKFTGuid& guid, IZKUNSceneNodeHost* host, IZKUNContext* context);
    CZKUNSceneObject(const CZKUNSceneObject&) = delete;
    CZKUNSceneObject& operator=(const CZKUNSceneObject&) = delete;
    ~CZKUNSceneObject() override;

    ZKSmartFormat::SZKFTGuid GetGuid() override;
    void SetName(const std::wstring& name) override;
    bool AddStaticMesh(const SZKUNMeshInfo& info) override;
    bool AddSkinnedMesh(const SZKUNMeshInfo& info) override;
    bool AddWaterMesh(const SZKUNMeshInfo& info) override;
    void AddDynamicMesh(const SZKUNDynamicInfo& info) override;
    bool AddDecalMesh(const SZKUNDecalInfo& info) override;
    bool SetClusterMesh(const SZKUNMeshInfo& info) override;
    void SetClusterRelIncludes(const std::vector<ZKSmartPyramid::SZKTLRelInclude>& includes) override;
    bool AttachNode(int nodeId) override;
    void SetGuidSet(const std::set<ZKSmartFormat::SZKFTGuid>& guids) override;
    void SetMaterialGuid(const ZKSmartFormat::SZKFTGuid& material) override;
    void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform) override;
    bool GetWorldBoundBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) override;
    bool GetBoundBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) override;
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    bool IsSelectable() override;
    void SetSelectable(bool selectable) override;
    void ClearNodes() override;
    bool RenderPreview(int width, int height, CZKUNImage& image) override;
    void GetNodes(std::vector<Unigine::Ptr<Unigine::Node>>& nodes) override;
    CZKUNGraph GetGraph() override;
    void GetMesh(std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& mesh) override;
    void GetClusterTransforms(std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms) override;
    int GetNodeId() override;
    bool IsWaterMesh() override;
    bool IsCluster() override;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTransform() override;
    void SetVirAnimation(IZKUNVirAnimation* animation) override;

    // True when the node and its whole subtree are meshes, water, clusters,
    // dummies or layers: the trees the scene can export.
    static bool IsSupportedNodeTree(const Unigine::Ptr<Unigine::Node>& node);

    const std::set<ZKSmartFormat::SZKFTGuid>& GetGuidSetRef() const { return m_guidSet; }
    // One per include, in include order: the transform in the cluster's space and the instance GUID.
    const std::vector<SZKUNClusterInstance>& GetClusterInstances() const { return m_clusterInstances; }
    // Tints every node green; a GUID that is no cluster instance tints the cluster too.
    void Highlight(const ZKSmartFormat::SZKFTGuid& guid);
    void Unhighlight(const ZKSmartFormat::SZKFTGuid& guid);

private:
    struct SZKUNSurfaceEntry {
        Unigine::Ptr<Unigine::Object> object;
        std::vector<std::string> materialNames;  // as recorded, one per surface
    };

    void AddNodeToScene(const Unigine::Ptr<Unigine::Node>& node, bool attached);
    void RemoveNodeFromScene(const Unigine::Ptr<Unigine::Node>& node);
    void ApplySurfaces(const Unigine::Ptr<Unigine::Object>& object, const std::vector<SZKUNSurfaceInfo>& surfaces);
    // Registers a created mesh object, applies its surfaces and the object transform.
    void PlaceMeshObject(const Unigine::Ptr<Unigine::Object>& object, const std::vector<SZKUNSurfaceInfo>& surfaces);
    bool RenderNodePreview(const Unigine::Ptr<Unigine::Object>& object, int width, int height, CZKUNImage& image);
    bool RenderClusterPreview(int width, int height, CZKUNImage& image);
    void RemoveCluster();
    void RebuildClusterInstances();
    bool IsClusterInstance(const ZKSmartFormat::SZKFTGuid& guid) const;
    void TintNodes(const ZKSmartFormat::SZKFTGuid& guid, bool on);
    // Null without a context.
    IZKUNEngineMgr* EngineMgr() const;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox ClusterMeshBox() const;
    void AddHighlightBox(const ZKSmartFormat::SZKFTGuid& guid, const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                         const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    void DeleteHighlightBox(const ZKSmartFormat::SZKFTGuid& guid);
    // Every node in the order of GetNodes.
    template <class Visit>
    void ForEachNode(Visit visit) const;
    // The owned objects whose surfaces carry the selectable setting.
    template <class Visit>
    void ForEachSurfaceObject(Visit visit) const;

    const ZKSmartFormat::SZKFTGuid m_guid;
    IZKUNContext* m_context;
    IZKUNSceneNodeHost* m_host;
    ZKSmartFormat::SZKFTGuid m_materialOverride;
    std::map<int, SZKUNSurfaceEntry> m_surfaces;
    std::vector<Unigine::Ptr<Unigine::ObjectMeshStatic>> m_staticMeshes;
    std::vector<Unigine::Ptr<Unigine::ObjectMeshSkinned>> m_skinnedMeshes;
    IZKUNVirAnimation* m_animation = nullptr;
    std::vector<Unigine::Ptr<Unigine::ObjectWaterMesh>> m_waterMeshes;
    Unigine::Ptr<Unigine::ObjectMeshCluster> m_cluster;
    std::vector<Unigine::Ptr<Unigine::DecalMesh>> m_decals;
    std::vector<std::unique_ptr<CZKUNDynamicMesh>> m_dynamicMeshes;
    Unigine::Ptr<Unigine::Node> m_attachedNode;
    Unigine::Math::dmat4 m_attachedNodeBase;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf m_transform;
    std::set<ZKSmartFormat::SZKFTGuid> m_guidSet;
    std::vector<ZKSmartPyramid::SZKTLRelInclude> m_clusterIncludes;
    std::vector<SZKUNClusterInstance> m_clusterInstances;
    std::wstring m_clusterMeshPath;  // absolute; empty without a cluster file
    // A box visualizer per highlighted cluster instance; the engine manager owns them.
    std::map<ZKSmartFormat::SZKFTGuid, IZKUNVirObj*> m_highlightBoxes;
};

template <class Visit>
void CZKUNSceneObject::ForEachNode(Visit visit) const {
    for (const auto& mesh : m_staticMeshes) visit(Unigine::Ptr<Unigine::Node>(mesh));
    for (const auto& mesh : m_waterMeshes) visit(Unigine::Ptr<Unigine::Node>(mesh));
    for (const auto& decal : m_decals) visit(Unigine::Ptr<Unigine::Node>(decal));
    for (const auto& mesh : m_skinnedMeshes) visit(Unigine::Ptr<Unigine::Node>(mesh));
    if (m_cluster) visit(Unigine::Ptr<Unigine::Node>(m_cluster));
    if (m_attachedNode) visit(m_attachedNode);
    for (const auto& mesh : m_dynamicMeshes) visit(Unigine::Ptr<Unigine::Node>(mesh->GetObject()));
}

template <class Visit>
void CZKUNSceneObject::ForEachSurfaceObject(Visit visit) const {
    for (const auto& mesh : m_staticMeshes) visit(Unigine::Ptr<Unigine::Object>(mesh), false);
    for (const auto& mesh : m_waterMeshes) visit(Unigine::Ptr<Unigine::Object>(mesh), false);
    for (const auto& mesh : m_skinnedMeshes) visit(Unigine::Ptr<Unigine::Object>(mesh), false);
    if (m_cluster) visit(Unigine::Ptr<Unigine::Object>(m_cluster), false);
    for (const auto& mesh : m_dynamicMeshes) visit(Unigine::Ptr<Unigine::Object>(mesh->GetObject()), true);
}

}  // namespace ZKSmartUnigine
