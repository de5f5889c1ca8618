#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/Primitive.h"
#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/SpatialMatrix.h"
#include "core/tool/util/spatial/Vec3.h"

class SpatialScene;

namespace glm {
bool SetSpatialMatrix(SpatialScene& scene, PrimitiveSpatial<double, 0>* spatial,
                      const Matrix4<double>& matrix);
}

// A box query (boxMode) or a ray query over the triangle tree (triangles) or the
// segment tree.
struct SpatialQuery {
    bool boxMode = false;
    bool triangles = true;
    glm::Box3<double> box;
    glm::Vec3<double> origin;
    glm::Vec3<double> direction;  // need not be unit length
    // Distance within which a segment or an edge counts as touched.
    double tolerance = 0;
    // Ray queries: every touching element, or only the nearest one.
    bool allHits = false;
};

// The elements found in one spatial object.
struct SpatialHit {
    // The object's GetOwner: the cluster for a placement, the wrapped object for a wrapper.
    glm::PrimitiveSpatial<double, 0>* owner = nullptr;
    bool cluster = false;
    // For a placement or a wrapper its transformed primitive.
    glm::Primitive<double, 0>* primitive = nullptr;
    std::vector<uint32_t> elements;
    // All-hits ray queries: one byte per element.
    std::vector<uint8_t> hitFlags;
};

struct SpatialQueryResult {
    std::vector<SpatialHit> hits;
    // The nearest point of a nearest-mode ray query.
    glm::Vec3<double> hitPoint;
};

// The spatial objects of a scene in two R-trees, one for step lines (kind 2) and
// one for everything else, each entry keyed by the box its primitive had when it
// was inserted. The scene owns its objects.
class SpatialScene {
public:
    using Spatial = glm::PrimitiveSpatial<double, 0>;
    using Tree = glm::SceneTree<double, 0>;

    SpatialScene() = default;
    SpatialScene(const SpatialScene&) = delete;
    SpatialScene& operator=(const SpatialScene&) = delete;
    ~SpatialScene();

    // Takes the object and enters it (a cluster: its placements) into its tree.
    // Returns the object's owner. An object already in the scene is not entered twice.
    Spatial* AddSpatial(std::unique_ptr<Spatial> object);
    // Removes and destroys an object of the scene (with its wrapper or placements);
    // any other pointer is ignored.
    void RemoveSpatial(Spatial* object);
    void Clear();
    // Appends the hits; true when at least one was added. A nearest-mode ray query
    // replaces the hits at its first hit.
    bool Query(const SpatialQuery& query, SpatialQueryResult& result) const;

    bool Contains(const Spatial* object) const;
    // Every object added and not removed, in pointer order.
    std::vector<Spatial*> GetObjects() const;

private:
    friend bool glm::SetSpatialMatrix(SpatialScene&, Spatial*, const glm::Matrix4<double>&);

    Tree& treeFor(const Spatial& object) { return object.GetKind() == 2 ? segmentTree_ : triangleTree_; }
    const Tree& treeFor(bool triangles) const { return triangles ? triangleTree_ : segmentTree_; }
    bool queryBox(const SpatialQuery& query, SpatialQueryResult& result) const;
    bool queryRay(const SpatialQuery& query, SpatialQueryResult& result) const;

    Tree triangleTree_;
    Tree segmentTree_;
    // Object -> what owns it: the object itself or, once placed by a matrix, its wrapper.
    std::map<Spatial*, std::unique_ptr<Spatial>, std::less<>> objects_;
};
