/*
 * Builds and copies a mesh object around a mesh handed in by code, leaving nearly all the work to
 * ObjectMesh.
 */
#include "platform/engine/Objects.h"

namespace Unigine {

Ptr<ObjectMeshDynamic> ObjectMeshDynamic::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectMeshDynamic> object = Ptr<ObjectMeshDynamic>::adopt(new ObjectMeshDynamic);
    if (mesh) object->setMesh(mesh);
    return object;
}

int ObjectMeshDynamic::saveXml(const Ptr<Xml>& xml) const {
    // Without a name, 0 comes back before anything is added to xml.
    return *getMeshName() ? ObjectMesh::saveXml(xml) : 0;
}

Ptr<Node> ObjectMeshDynamic::copyKind() const {
    Ptr<ObjectMeshDynamic> copy = Ptr<ObjectMeshDynamic>::adopt(new ObjectMeshDynamic);
    copyMeshObject(*copy);
    return copy;
}

}  // namespace Unigine
