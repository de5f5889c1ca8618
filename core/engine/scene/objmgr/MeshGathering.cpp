/*
 * Loads a mesh file into a temporary engine object, reads its surfaces and adds their triangles to
 * the caller's map in world space. The object is put into the editor while it is read and deleted
 * before returning.
 */
#include "core/engine/scene/objmgr/MeshGathering.h"

#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

using Unigine::ObjectMeshStatic;
using Unigine::Ptr;

Ptr<Unigine::Mesh> CopyStaticMesh(const Ptr<ObjectMeshStatic>& object) {
    Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    object->getMesh(mesh);
    return mesh;
}

bool BuildMeshFromModel(const std::wstring& path, SurfaceMap& surfaces) {
    const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(CZKTLStrTool::CvtWStrToUtf8(path).c_str(), 0);
    if (!object || object->getNumSurfaces() == 0) {
        // This object has not reached the editor yet, so it is deleted directly rather than
        // through DeleteEditorNodeTree.
        if (object) DeleteNodeTree(object);
        return false;
    }
    HandOverNode(object);
    AddEditorNode(object);
    const CZKUNMesh mesh(CopyStaticMesh(object));
    const CZKIMTransf toWorld = CvtDMat4ToTransf(object->getWorldTransform());
    // Bounded by both counts: with three object surfaces and two mesh surfaces, only 0 and 1 are
    // read.
    for (int i = 0; i < object->getNumSurfaces() && i < mesh.GetTrangleNum(); ++i) {
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;
        if (!mesh.GetTrangleByIndex(i, triangles) || triangles.positions.empty()) continue;
        triangles.Transform(toWorld);
        const CZKUNMat material(object->getMaterial(i));
        if (!material.IsValid()) continue;
        ZKSmartPyramid::SZKTLSurfaceIndex key;
        key.code1 = object->isEnabled(i) ? 1 : 0;
        key.minVisibleDistance = object->getMinVisibleDistance(i);
        key.maxVisibleDistance = object->getMaxVisibleDistance(i);
        material.GetMat(key.mat);
        // The first surface of a key creates the entry; later ones with an equal key append to it.
        surfaces[key].AddGeoTrangle(triangles);
    }
    DeleteEditorNodeTree(object);
    return true;
}

}  // namespace ZKSmartUnigine
