#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Materials.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Node.h"
#include "platform/engine/detail/DrawGeometry.h"

namespace Unigine {

// A material projected onto what lies under it; not an Object, so it has no
// surfaces and is never hit.
class Decal : public Node {
public:
    static Ptr<Decal> cast(const Ptr<Node>& node) { return node.dynamicAs<Decal>(); }

    // By name, then by GUID text; an unknown one is logged and keeps the material.
    int setMaterial(const char* name);
    Ptr<Material> getMaterial() const { return material_; }
    void setRadius(float radius) { radius_ = radius; }
    float getRadius() const { return radius_; }
    void setMinVisibleDistance(float distance) { minVisibleDistance_ = distance; }
    float getMinVisibleDistance() const { return minVisibleDistance_; }
    void setMaxVisibleDistance(float distance) { maxVisibleDistance_ = distance; }
    float getMaxVisibleDistance() const { return maxVisibleDistance_; }

    // Adds <decal material radius min_visible_distance max_visible_distance/>.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    explicit Decal(int type);
    bool loadKind(const Xml& xml) override;
    void copyDecalState(Decal& to) const;

private:
    Ptr<Material> material_;
    float radius_ = 10.0f;
    float minVisibleDistance_ = -1e9f;
    float maxVisibleDistance_ = 1e9f;
};

// A decal projected along the faces of a mesh: each triangle, in the node's
// space, paints what lies below it along -z within the radius.
class DecalMesh : public Decal {
public:
    static Ptr<DecalMesh> create(const Ptr<Mesh>& mesh, float radius, const char* material);
    static Ptr<DecalMesh> cast(const Ptr<Node>& node) { return node.dynamicAs<DecalMesh>(); }

    // Copies the mesh into mesh.
    int getMesh(const Ptr<Mesh>& mesh) const;
    void setMeshName(const char* path) { meshName_ = path ? path : ""; }
    const char* getMeshName() const { return meshName_.c_str(); }
    Math::BoundBox getBoundBox() const override { return mesh_->getBoundBox(); }
    // The mesh as projected; the revision changes whenever the mesh does.
    detail::DrawGeometry getDrawGeometry() const;
    // Adds "mesh_name".
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    DecalMesh();
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;

private:
    Ptr<Mesh> mesh_;
    std::string meshName_;
    uint64_t revision_;
};

}  // namespace Unigine
