/*
 * Creates and copies water mesh objects, leaving the mesh handling to ObjectMesh.
 */
#include "platform/engine/Objects.h"

namespace Unigine {

Ptr<ObjectWaterMesh> ObjectWaterMesh::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectWaterMesh> object = Ptr<ObjectWaterMesh>::adopt(new ObjectWaterMesh);
    // A null mesh is allowed and gives an object with no mesh assigned.
    if (mesh) object->assignMesh(mesh, "ObjectWaterMesh::create");
    return object;
}

Ptr<Node> ObjectWaterMesh::copyKind() const {
    Ptr<ObjectWaterMesh> copy = Ptr<ObjectWaterMesh>::adopt(new ObjectWaterMesh);
    copyMeshObject(*copy);
    return copy;
}

}  // namespace Unigine
