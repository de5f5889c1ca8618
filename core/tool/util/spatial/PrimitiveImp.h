#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/tool/util/spatial/Primitive.h"
#include "core/tool/util/spatial/detail/StoredForm.h"
#include "core/tool/util/spatial/detail/VertexWeld.h"

namespace glm {

// Array-backed primitive: V coordinates (3 per vertex), A vertex ids, I indices and a
// flag byte per index. The float form is what callers build; the 16-bit forms are
// the base of PrimitivePack and return their raw values here.
template <typename V, typename A, typename I, typename T, int Opt>
class PrimitiveImp : public Primitive<T, Opt> {
public:
    using VertexType = V;
    using IdType = A;
    using IndexType = I;
    static constexpr bool kPacked = false;

    Vec3<T> GetVertex(uint32_t vertex) const override {
        const V* p = vertices_.get() + size_t(vertex) * 3;
        return {T(p[0]), T(p[1]), T(p[2])};
    }
    bool HasVertexIds() const override { return vertexIds_ != nullptr; }
    uint32_t GetVertexId(uint32_t vertex) const override { return vertexIds_[vertex]; }
    uint32_t GetIndex(uint32_t position) const override { return indices_[position]; }
    bool HasIndexFlags() const override { return indexFlags_ != nullptr; }
    uint8_t GetIndexFlag(uint32_t position) const override { return indexFlags_[position]; }
    uint32_t GetIndexCount() const override { return indexCount_; }
    const Box3<T>& GetBox() const override { return box_; }
    Matrix4<T> GetMatrix() const override { return IdentityMatrix<T>(); }
    bool SetMatrix(const Matrix4<T>&) override { return false; }

    uint32_t GetVertexCount() const { return vertexCount_; }
    bool HasVertices() const { return vertices_ != nullptr; }
    bool HasIndices() const { return indices_ != nullptr; }

    // Raw arrays for the code that fills a primitive; sized by the Resize calls.
    V* VertexData() { return vertices_.get(); }
    const V* VertexData() const { return vertices_.get(); }
    A* VertexIdData() { return vertexIds_.get(); }
    const A* VertexIdData() const { return vertexIds_.get(); }
    I* IndexData() { return indices_.get(); }
    const I* IndexData() const { return indices_.get(); }
    uint8_t* IndexFlagData() { return indexFlags_.get(); }
    const uint8_t* IndexFlagData() const { return indexFlags_.get(); }

    void SetBox(const Box3<T>& box) { box_ = box; }

    // Replaces the vertex array by `valueCount` coordinates (valueCount / 3 vertices)
    // and, when `withIds`, the id array by one per vertex; without it the id array
    // stays as it was.
    void ResizeVertices(uint32_t valueCount, bool withIds) {
        vertices_ = std::make_unique<V[]>(valueCount);
        vertexCount_ = valueCount / 3;
        if (withIds) vertexIds_ = std::make_unique<A[]>(vertexCount_);
    }

    // Replaces the index array and, when `withFlags`, the flag array.
    void ResizeIndices(uint32_t count, bool withFlags) {
        indices_ = std::make_unique<I[]>(count);
        indexCount_ = count;
        if (withFlags) indexFlags_ = std::make_unique<uint8_t[]>(count);
    }

    void UpdateBox() {
        box_.Clear();
        for (uint32_t v = 0; v < vertexCount_; ++v) box_.Include(this->GetVertex(v));
    }

    // Float form: the vertices are the end points of the elements in element order.
    // Vertices equal within 1e-6 per axis and with equal ids become one; the index
    // array gets one entry per former vertex. Index flags are left alone.
    void WeldVertices() {
        static_assert(std::is_same_v<V, float>, "welding works on the float form");
        const detail::WeldResult weld =
            detail::WeldVertexList(vertices_.get(), vertexIds_.get(), vertexCount_);
        const bool withIds = vertexIds_ != nullptr;
        auto oldVertices = std::move(vertices_);
        auto oldIds = std::move(vertexIds_);
        ResizeVertices(uint32_t(weld.kept.size() * 3), withIds);
        for (size_t k = 0; k < weld.kept.size(); ++k) {
            const size_t source = weld.kept[k];
            for (int axis = 0; axis < 3; ++axis) vertices_[k * 3 + axis] = oldVertices[source * 3 + axis];
            if (withIds) vertexIds_[k] = oldIds[source];
        }
        indices_ = std::make_unique<I[]>(weld.remap.size());
        indexCount_ = uint32_t(weld.remap.size());
        for (size_t i = 0; i < weld.remap.size(); ++i) indices_[i] = I(weld.remap[i]);
    }

    // Body of the stored form: content flags (bit 0 vertices, 1 vertex ids, 2 indices,
    // 3 index flags, from the arrays that exist), vertex count, per vertex x, y, z and
    // its id, index count, per index the index and its flag, the box as six doubles
    // and its valid byte.
    void WritePrimitive(detail::StoredFormWriter& out) const {
        const uint8_t content = (vertices_ ? kHasVertices : 0) | (vertexIds_ ? kHasIds : 0) |
                                (indices_ ? kHasIndices : 0) | (indexFlags_ ? kHasIndexFlags : 0);
        out.Byte(content);
        out.UInt32(vertexCount_);
        if (vertices_) {
            for (uint32_t v = 0; v < vertexCount_; ++v) {
                for (int axis = 0; axis < 3; ++axis) writeScalar(out, vertices_[size_t(v) * 3 + axis]);
                if (vertexIds_) writeScalar(out, vertexIds_[v]);
            }
        }
        out.UInt32(indexCount_);
        if (indices_) {
            for (uint32_t i = 0; i < indexCount_; ++i) {
                writeScalar(out, indices_[i]);
                if (indexFlags_) out.Byte(indexFlags_[i]);
            }
        }
        for (int axis = 0; axis < 3; ++axis) out.Double(double(box_.min[axis]));
        for (int axis = 0; axis < 3; ++axis) out.Double(double(box_.max[axis]));
        out.Byte(box_.valid);
    }

    // Reads a stored body. Only the arrays whose bit is set are read, and replaced;
    // the vertex ids and index flags then exist exactly when their bits are set. A
    // count without its array, a count larger than the stream holds, an index
    // outside the vertices or a cut-short stream gives false and an empty primitive.
    bool ReadPrimitive(detail::StoredFormReader& in) {
        if (readBody(in)) return true;
        vertices_.reset();
        vertexIds_.reset();
        vertexCount_ = 0;
        indices_.reset();
        indexFlags_.reset();
        indexCount_ = 0;
        box_.Clear();
        return false;
    }

protected:
    static constexpr uint8_t kHasVertices = 1;
    static constexpr uint8_t kHasIds = 2;
    static constexpr uint8_t kHasIndices = 4;
    static constexpr uint8_t kHasIndexFlags = 8;

    template <typename U>
    static void writeScalar(detail::StoredFormWriter& out, U value) {
        if constexpr (std::is_same_v<U, float>) {
            out.Float(value);
        } else if constexpr (sizeof(U) == 2) {
            out.UInt16(value);
        } else {
            out.UInt32(value);
        }
    }

    template <typename U>
    static bool readScalar(detail::StoredFormReader& in, U& value) {
        if constexpr (std::is_same_v<U, float>) {
            return in.Float(value);
        } else if constexpr (sizeof(U) == 2) {
            uint16_t v = 0;
            if (!in.UInt16(v)) return false;
            value = U(v);
            return true;
        } else {
            uint32_t v = 0;
            if (!in.UInt32(v)) return false;
            value = U(v);
            return true;
        }
    }

    bool readBody(detail::StoredFormReader& in) {
        uint8_t content = 0;
        uint32_t vertexCount = 0;
        if (!in.Byte(content) || !in.UInt32(vertexCount)) return false;
        if (content & kHasVertices) {
            const bool withIds = content & kHasIds;
            const uint64_t vertexSize = 3 * sizeof(V) + (withIds ? sizeof(A) : 0);
            if (vertexCount > UINT32_MAX / 3 || !in.HasRoom(vertexCount, vertexSize)) return false;
            ResizeVertices(vertexCount * 3, withIds);
            if (!withIds) vertexIds_.reset();
            for (uint32_t v = 0; v < vertexCount; ++v) {
                for (int axis = 0; axis < 3; ++axis) {
                    if (!readScalar(in, vertices_[size_t(v) * 3 + axis])) return false;
                }
                if (withIds && !readScalar(in, vertexIds_[v])) return false;
            }
        } else if (vertexCount != 0) {
            return false;
        } else {
            vertexCount_ = 0;
        }

        uint32_t indexCount = 0;
        if (!in.UInt32(indexCount)) return false;
        if (content & kHasIndices) {
            const bool withFlags = content & kHasIndexFlags;
            if (!in.HasRoom(indexCount, sizeof(I) + (withFlags ? 1 : 0))) return false;
            ResizeIndices(indexCount, withFlags);
            if (!withFlags) indexFlags_.reset();
            for (uint32_t i = 0; i < indexCount; ++i) {
                if (!readScalar(in, indices_[i]) || uint32_t(indices_[i]) >= vertexCount_) return false;
                if (withFlags && !in.Byte(indexFlags_[i])) return false;
            }
        } else if (indexCount != 0) {
            return false;
        } else {
            indexCount_ = 0;
        }

        double corners[6];
        for (double& value : corners) {
            if (!in.Double(value)) return false;
        }
        for (int axis = 0; axis < 3; ++axis) {
            box_.min[axis] = T(corners[axis]);
            box_.max[axis] = T(corners[3 + axis]);
        }
        return in.Byte(box_.valid);
    }

    std::unique_ptr<V[]> vertices_;
    std::unique_ptr<A[]> vertexIds_;
    uint32_t vertexCount_ = 0;
    std::unique_ptr<I[]> indices_;
    std::unique_ptr<uint8_t[]> indexFlags_;
    uint32_t indexCount_ = 0;
    Box3<T> box_;
};

}  // namespace glm
