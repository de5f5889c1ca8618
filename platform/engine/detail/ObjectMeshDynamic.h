#pragma once

#include "platform/engine/Objects.h"

namespace Unigine {

// A mesh object built in code; it is written to node files only when it
// names a mesh file.
class ObjectMeshDynamic : public ObjectMesh {
public:
    static Ptr<ObjectMeshDynamic> create(const Ptr<Mesh>& mesh);
    static Ptr<ObjectMeshDynamic> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectMeshDynamic>(); }

    int setMesh(const Ptr<Mesh>& mesh) { return assignMesh(mesh, "ObjectMeshDynamic::setMesh"); }
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    ObjectMeshDynamic() : ObjectMesh(OBJECT_MESH_DYNAMIC) {}
    Ptr<Node> copyKind() const override;
};

}  // namespace Unigine
