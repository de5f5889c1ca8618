/*
 * Collects the triangles of static meshes, water meshes and the attached node into a map keyed by
 * surface settings and material. GetMesh walks each node tree, copies the mesh out of every
 * supported object and adds its triangles surface by surface. Results are added to whatever the
 * caller's map already holds.
 */
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

using namespace Unigine;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using SurfaceMap = std::map<SZKTLSurfaceIndex, SZKTLTrangleGether>;

namespace {

CZKUNMesh CopyMesh(const Ptr<ObjectMesh>& object) {
    Ptr<Mesh> mesh = Mesh::create();
    object->getMesh(mesh);
    return CZKUNMesh(mesh);
}

// Cluster triangles stay in the cluster mesh's frame, others are taken back
// into the object's own frame.
void CollectObjectTriangles(const CZKUNMesh& mesh, const Ptr<Object>& object, const CZKIMTransf& objectTransform,
                            bool keepLocal, SurfaceMap& map) {
    if (!object || !mesh.IsValid()) return;
    // Leads from the node's frame to the object's: with pure shifts, a node at x = 15 and an
    // object at 5 move the vertices by 10.
    const CZKIMTransf relative = CvtDMat4ToTransf(object->getWorldTransform()) * objectTransform.inverse();
    // Surface i is paired with triangle group i, so the loop stops at the smaller count.
    for (int i = 0; i < object->getNumSurfaces() && i < mesh.GetTrangleNum(); ++i) {
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;
        if (!mesh.GetTrangleByIndex(i, triangles) || triangles.positions.empty()) continue;
        if (!keepLocal) triangles.Transform(relative);
        const Ptr<Material> material = object->getMaterial(i);
        // The key needs a material, so a surface without one is left out.
        if (!material) continue;
        SZKTLSurfaceIndex key;
        key.code1 = object->getCollision(i) != 0 ? 1 : 0;
        key.maxVisibleDistance = object->getMaxVisibleDistance(i);
        key.minVisibleDistance = object->getMinVisibleDistance(i);
        CZKUNMat(material).GetMat(key.mat);
        // Surfaces with equal keys merge into one entry, while a different visible distance alone
        // makes a separate one.
        map[key].AddGeoTrangle(triangles);
    }
}

void CollectNodeTriangles(const Ptr<Node>& node, const CZKIMTransf& objectTransform, SurfaceMap& map) {
    if (!node) return;
    // A cluster ends the descent: its children are not visited.
    if (const Ptr<ObjectMeshCluster> cluster = ObjectMeshCluster::cast(node)) {
        CollectObjectTriangles(CopyMesh(cluster), cluster, objectTransform, true, map);
        return;
    }
    if (ObjectMeshDynamic::cast(node) || ObjectMeshStatic::cast(node) || ObjectWaterMesh::cast(node)) {
        const Ptr<ObjectMesh> object = node.dynamicAs<ObjectMesh>();
        CollectObjectTriangles(CopyMesh(object), object, objectTransform, false, map);
    }
    // Nodes of other kinds add no triangles themselves, but their children are still searched.
    for (int i = 0; i < node->getNumChildren(); ++i) CollectNodeTriangles(node->getChild(i), objectTransform, map);
}

}  // namespace

void CZKUNSceneObject::GetMesh(SurfaceMap& mesh) {
    for (const auto& object : m_staticMeshes) CollectNodeTriangles(object, m_transform, mesh);
    for (const auto& object : m_waterMeshes) CollectNodeTriangles(object, m_transform, mesh);
    // The attached node may be null, which CollectNodeTriangles accepts.
    CollectNodeTriangles(m_attachedNode, m_transform, mesh);
}

}  // namespace ZKSmartUnigine
