/*
 * Builds a four-vertex quad on the first request, keeps it, and lends it out as draw geometry
 * whose revision changes only when the size does.
 */
#include "platform/engine/detail/QuadGeometry.h"

#include "platform/engine/detail/MeshData.h"

namespace Unigine {
namespace detail {

QuadGeometry::QuadGeometry() : mesh_(std::make_unique<MeshData>()) {}

QuadGeometry::~QuadGeometry() = default;

DrawGeometry QuadGeometry::geometry(float width, float height) {
    // Revision 0 means nothing has been built yet, so even a first request for 0 x 0 makes the
    // mesh.
    if (revision_ == 0 || width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        const float x = 0.5f * width, y = 0.5f * height;
        MeshSurface surface;
        surface.name = "quad";
        surface.vertices = {Math::vec3(-x, -y, 0), Math::vec3(x, -y, 0), Math::vec3(x, y, 0),
                            Math::vec3(-x, y, 0)};
        surface.normals.assign(4, Math::vec3(0, 0, 1));
        surface.texCoords0 = {Math::vec2(0, 1), Math::vec2(1, 1), Math::vec2(1, 0), Math::vec2(0, 0)};
        surface.indices = {0, 1, 2, 0, 2, 3};
        surface.bounds = Math::BoundBox(Math::vec3(-x, -y, 0), Math::vec3(x, y, 0));
        mesh_->surfaces.assign(1, surface);
        mesh_->bounds = surface.bounds;
        revision_ = nextDrawRevision();
    }
    DrawGeometry geometry;
    // A borrowed pointer: it is valid only while this object lives, and a later call with another
    // size changes the mesh behind it.
    geometry.mesh = mesh_.get();
    geometry.revision = revision_;
    return geometry;
}

}  // namespace detail
}  // namespace Unigine
