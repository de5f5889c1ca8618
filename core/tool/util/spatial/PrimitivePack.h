#pragma once

#include <cmath>
#include <cstdint>

#include "core/tool/util/spatial/PrimitiveImp.h"

namespace glm {

// Compact primitive: coordinates quantized to 16 bits over the bounding box, a
// packed value q standing for q * scale + box min on its axis.
template <typename V, typename A, typename I, typename T, int Opt>
class PrimitivePack : public PrimitiveImp<V, A, I, T, Opt> {
public:
    static_assert(std::is_same_v<V, unsigned short>, "packed coordinates are 16-bit");
    static constexpr bool kPacked = true;

    // Quantization steps span the box in 0x7FFF steps; an axis flatter than this
    // has scale 0 and decodes to the box minimum.
    static constexpr double kSteps = 32767.0;
    static constexpr double kFlatScale = 1e-9;

    Vec3<T> GetVertex(uint32_t vertex) const override {
        const V* p = this->vertices_.get() + size_t(vertex) * 3;
        return {T(p[0]) * scale_[0] + this->box_.min[0], T(p[1]) * scale_[1] + this->box_.min[1],
                T(p[2]) * scale_[2] + this->box_.min[2]};
    }

    const T* GetScale() const { return scale_; }
    void SetScale(const T scale[3]) {
        for (int axis = 0; axis < 3; ++axis) scale_[axis] = scale[axis];
    }

    // Fills this primitive from a float-form source whose box is current.
    template <typename SourceA, typename SourceI>
    void PackFrom(const PrimitiveImp<float, SourceA, SourceI, T, Opt>& source) {
        this->box_ = source.GetBox();
        for (int axis = 0; axis < 3; ++axis)
            scale_[axis] = (this->box_.max[axis] - this->box_.min[axis]) / kSteps;

        const uint32_t vertexCount = source.GetVertexCount();
        const bool withIds = source.HasVertexIds();
        this->ResizeVertices(vertexCount * 3, withIds);
        if (!withIds) this->vertexIds_.reset();
        for (uint32_t v = 0; v < vertexCount; ++v) {
            const Vec3<T> p = source.GetVertex(v);
            const T coordinates[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; ++axis)
                this->vertices_[size_t(v) * 3 + axis] = quantize(coordinates[axis], axis);
            if (withIds) this->vertexIds_[v] = A(source.GetVertexId(v));
        }

        const uint32_t indexCount = source.GetIndexCount();
        const bool withFlags = source.HasIndexFlags();
        this->ResizeIndices(indexCount, withFlags);
        if (!withFlags) this->indexFlags_.reset();
        for (uint32_t i = 0; i < indexCount; ++i) {
            this->indices_[i] = I(source.GetIndex(i));
            if (withFlags) this->indexFlags_[i] = source.GetIndexFlag(i);
        }
    }

private:
    // Truncated toward zero; values outside the 16-bit range (a stale box) are clamped.
    V quantize(T coordinate, int axis) const {
        if (scale_[axis] < kFlatScale) return 0;
        const T q = std::trunc((coordinate - this->box_.min[axis]) / scale_[axis]);
        if (!(q > 0)) return 0;
        if (q >= T(0xFFFF)) return V(0xFFFF);
        return V(q);
    }

    T scale_[3] = {0, 0, 0};
};

}  // namespace glm
