#pragma once

#include <cstdint>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/SpatialMatrix.h"
#include "core/tool/util/spatial/Vec3.h"

namespace glm {

// Read interface of indexed geometry: vertices, optional vertex ids, indices whose
// consecutive pairs are segments or triples are triangles, an optional flag byte per
// index and a bounding box. Positions, boxes and matrices are read as T whatever the
// storage. No operation checks its vertex number or index position.
template <typename T, int Opt>
class Primitive {
public:
    Primitive() = default;
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;
    virtual ~Primitive() = default;

    virtual Vec3<T> GetVertex(uint32_t vertex) const = 0;
    virtual bool HasVertexIds() const = 0;
    virtual uint32_t GetVertexId(uint32_t vertex) const = 0;
    virtual uint32_t GetIndex(uint32_t position) const = 0;
    virtual bool HasIndexFlags() const = 0;
    virtual uint8_t GetIndexFlag(uint32_t position) const = 0;
    virtual uint32_t GetIndexCount() const = 0;
    virtual const Box3<T>& GetBox() const = 0;
    virtual Matrix4<T> GetMatrix() const = 0;
    virtual bool SetMatrix(const Matrix4<T>& matrix) = 0;
};

}  // namespace glm
