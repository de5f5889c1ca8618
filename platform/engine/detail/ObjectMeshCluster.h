#pragma once

#include <vector>

#include "platform/engine/Objects.h"

namespace Unigine {

// One mesh drawn once per instance; instance transforms are in the cluster's
// space. Hits report the instance; the box covers every instance.
class ObjectMeshCluster : public ObjectMesh {
public:
    // "" gives no surfaces; an unreadable file is logged and gives none.
    static Ptr<ObjectMeshCluster> create(const char* path);
    static Ptr<ObjectMeshCluster> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectMeshCluster>(); }

    void clearMeshes() { instances_.clear(); }
    // Appends one instance per transform.
    int createMeshes(const Vector<Math::mat4>& transforms);
    int getNumMeshes() const { return int(instances_.size()); }
    // Bad numbers are logged and give the identity.
    Math::mat4 getMeshTransform(int num) const;

    Math::BoundBox getBoundBox(int surface) const override;
    using Object::getBoundBox;
    // Adds an "instance" element (rows 0-2, row by row) per instance.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    ObjectMeshCluster() : ObjectMesh(OBJECT_MESH_CLUSTER) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                         Math::vec3* normal, int* index, int* instance) const override;

private:
    std::vector<Math::mat4> instances_;
};

}  // namespace Unigine
