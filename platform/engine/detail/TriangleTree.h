#pragma once

#include <vector>

#include "platform/engine/MathLib.h"
#include "platform/engine/detail/MeshData.h"

namespace Unigine {
namespace detail {

// A bounding-volume tree over the triangles of one mesh surface (those whose
// three indices name vertices), so that the nearest hit of a segment tests a
// few triangles instead of all. It keeps only the tree and the triangles'
// places; the vertices are read from the surface it was built from, which
// must stay as it was.
class TriangleTree {
public:
    explicit TriangleTree(const MeshSurface& surface);

    // The nearest crossing of segment p0 + t * direction (t in 0..1) with a
    // triangle, either face, as the triangle-by-triangle search finds it: its
    // t and the place of its first index, the lowest of equally near ones.
    bool nearest(const MeshSurface& surface, const Math::vec3& p0, const Math::vec3& direction, float& t,
                 int& first) const;

private:
    static constexpr int WIDTH = 2;
    // Slot i of a node holds a box, axis by axis beside the other's, around
    // node child[i] (count[i] == 0) or around places child[i]..child[i] +
    // count[i] - 1 of firsts_.
    struct TreeNode {
        float lo[3][WIDTH];
        float hi[3][WIDTH];
        int child[WIDTH];
        int count[WIDTH];
        int used = 0;  // slots filled
    };

    // Fills the slot with places begin..end, as a leaf or a node of its own.
    void fillSlot(const MeshSurface& surface, int at, int slot, int begin, int end);

    std::vector<TreeNode> nodes_;
    std::vector<int> firsts_;  // the place of each triangle's first index, in tree order
};

// Point, normal and first-index place of a segment's hit at t with the
// triangle whose first index sits at `first`, into those asked for.
void describeTriangleHit(const MeshSurface& surface, const Math::vec3& p0, const Math::vec3& direction, float t,
                         int first, Math::vec3* point, Math::vec3* normal, int* index);

}  // namespace detail
}  // namespace Unigine
