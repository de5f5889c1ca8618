/*
 * Declares a mesh object that sets itself apart from ObjectMesh by its type id, its default
 * material and the class of its copies.
 */
#pragma once

#include "platform/engine/Objects.h"

namespace Unigine {

// A mesh drawn as water.
class ObjectWaterMesh : public ObjectMesh {
public:
    static Ptr<ObjectWaterMesh> create(const Ptr<Mesh>& mesh);
    static Ptr<ObjectWaterMesh> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectWaterMesh>(); }

protected:
    ObjectWaterMesh() : ObjectMesh(OBJECT_WATER_MESH) {}
    Ptr<Node> copyKind() const override;
    const char* getDefaultMaterialName() const override { return "water_mesh_base"; }
};

}  // namespace Unigine
