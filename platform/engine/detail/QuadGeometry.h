#pragma once

#include <memory>

#include "platform/engine/detail/DrawGeometry.h"

namespace Unigine {
namespace detail {

// A width x height quad centred on the origin in the x-y plane, facing +z, one
// surface, texture row 0 at its top edge; remade when the size changes.
class QuadGeometry {
public:
    QuadGeometry();
    ~QuadGeometry();
    DrawGeometry geometry(float width, float height);

private:
    std::unique_ptr<MeshData> mesh_;
    float width_ = 0.0f, height_ = 0.0f;
    uint64_t revision_ = 0;
};

}  // namespace detail
}  // namespace Unigine
