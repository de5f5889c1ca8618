#include "platform/engine/Objects.h"

namespace Unigine {

Ptr<ObjectMeshDynamic> ObjectMeshDynamic::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectMeshDynamic> object = Ptr<ObjectMeshDynamic>::adopt(new ObjectMeshDynamic);
    if (mesh) object->setMesh(mesh);
    return object;
}

int ObjectMeshDynamic::saveXml(const Ptr<Xml>& xml) const {
    return *getMeshName() ? ObjectMesh::saveXml(xml) : 0;
}

Ptr<Node> ObjectMeshDynamic::copyKind() const {
    Ptr<ObjectMeshDynamic> copy = Ptr<ObjectMeshDynamic>::adopt(new ObjectMeshDynamic);
    copyMeshObject(*copy);
    return copy;
}

Ptr<ObjectWaterMesh> ObjectWaterMesh::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectWaterMesh> object = Ptr<ObjectWaterMesh>::adopt(new ObjectWaterMesh);
    if (mesh) object->assignMesh(mesh, "ObjectWaterMesh::create");
    return object;
}

Ptr<Node> ObjectWaterMesh::copyKind() const {
    Ptr<ObjectWaterMesh> copy = Ptr<ObjectWaterMesh>::adopt(new ObjectWaterMesh);
    copyMeshObject(*copy);
    return copy;
}

}  // namespace Unigine
