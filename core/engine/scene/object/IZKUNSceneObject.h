#pragma once

// The engine-side body of one model object, handed out by the scene manager.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/object/SZKUNSceneRecords.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Node.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartUnigine {

class IZKUNVirAnimation;

class IZKUNSceneObject {
public:
    virtual ZKSmartFormat::SZKFTGuid GetGuid() = 0;
    // Names every owned mesh, decal and the cluster; an empty name changes nothing.
    virtual void SetName(const std::wstring& name) = 0;
    // False, changing nothing, for a record without an engine mesh or surfaces.
    virtual bool AddStaticMesh(const SZKUNMeshInfo& info) = 0;
    virtual bool AddSkinnedMesh(const SZKUNMeshInfo& info) = 0;
    virtual bool AddWaterMesh(const SZKUNMeshInfo& info) = 0;
    // Left untransformed until the next SetTransform.
    virtual void AddDynamicMesh(const SZKUNDynamicInfo& info) = 0;
    // False for a record without an engine mesh.
    virtual bool AddDecalMesh(const SZKUNDecalInfo& info) = 0;
    // Builds or replaces the cluster from the mesh; false when the mesh is
    // unusable or cannot be written for the cluster to load.
    virtual bool SetClusterMesh(const SZKUNMeshInfo& info) = 0;
    // The cluster's instances; dropped when there is no cluster.
    virtual void SetClusterRelIncludes(const std::vector<ZKSmartPyramid::SZKTLRelInclude>& includes) = 0;
    // Takes the world node of that id; false when the editor has none.
    virtual bool AttachNode(int nodeId) = 0;
    // The identifiers that stand for this object in selections.
    virtual void SetGuidSet(const std::set<ZKSmartFormat::SZKFTGuid>& guids) = 0;
    // A GUID with text shows its material on every surface; an empty one restores.
    virtual void SetMaterialGuid(const ZKSmartFormat::SZKFTGuid& material) = 0;
    virtual void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform) = 0;
    // Add to the caller's box; false when no node contributed.
    virtual bool GetWorldBoundBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) = 0;
    virtual bool GetBoundBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsSelectable() = 0;
    virtual void SetSelectable(bool selectable) = 0;
    // Removes every owned node; the attached node stays.
    virtual void ClearNodes() = 0;
    // Renders each static mesh, then the cluster's mesh, then the attached
    // node into the image, which keeps the last; true, image unchanged, with
    // nothing to render. False when a rendering fails or the attached node
    // is no engine object.
    virtual bool RenderPreview(int width, int height, CZKUNImage& image) = 0;
    // Appends every node.
    virtual void GetNodes(std::vector<Unigine::Ptr<Unigine::Node>>& nodes) = 0;
    // The first node, in the order of GetNodes, that the editor knows; empty without one.
    virtual CZKUNGraph GetGraph() = 0;
    // The triangles of the static and water meshes and the attached node tree,
    // in the object's own frame, by surface key.
    virtual void GetMesh(std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& mesh) = 0;
    // Appends the instance transforms of an attached cluster node.
    virtual void GetClusterTransforms(std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms) = 0;
    // The attached node's id, 0 without one.
    virtual int GetNodeId() = 0;
    virtual bool IsWaterMesh() = 0;
    virtual bool IsCluster() = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTransform() = 0;
    // The animation that plays the skinned meshes added from now on; not
    // owned, null for none.
    virtual void SetVirAnimation(IZKUNVirAnimation* /*animation*/) {}
    virtual ~IZKUNSceneObject() = default;
};

}  // namespace ZKSmartUnigine
