#pragma once

#include <cstdint>

#include "core/tool/util/spatial/Primitive.h"
#include "core/tool/util/spatial/SpatialMatrix.h"

namespace glm {

// A primitive seen through a matrix, without copying its vertices: vertices and the
// box come out transformed, indices and flags as they are. An instance id of 0 or
// more stands for the id of every vertex (the placement number of a cluster).
template <typename T, int Opt>
class PrimitiveInstance : public Primitive<T, Opt> {
public:
    static constexpr int32_t kNoInstance = -1;

    PrimitiveInstance(int32_t instanceId, const Primitive<T, Opt>* primitive, const Matrix4<T>& matrix)
        : instanceId_(instanceId), primitive_(primitive) {
        SetMatrix(matrix);
    }

    Vec3<T> GetVertex(uint32_t vertex) const override {
        const Vec3<T> p = primitive_->GetVertex(vertex);
        return identity_ ? p : TransformPoint(matrix_, p);
    }
    bool HasVertexIds() const override { return instanceId_ >= 0 || primitive_->HasVertexIds(); }
    uint32_t GetVertexId(uint32_t vertex) const override {
        return instanceId_ >= 0 ? uint32_t(instanceId_) : primitive_->GetVertexId(vertex);
    }
    uint32_t GetIndex(uint32_t position) const override { return primitive_->GetIndex(position); }
    bool HasIndexFlags() const override { return primitive_->HasIndexFlags(); }
    uint8_t GetIndexFlag(uint32_t position) const override { return primitive_->GetIndexFlag(position); }
    uint32_t GetIndexCount() const override { return primitive_->GetIndexCount(); }
    const Box3<T>& GetBox() const override { return box_; }
    Matrix4<T> GetMatrix() const override { return matrix_; }

    // Stores the matrix and moves the primitive's box by it.
    bool SetMatrix(const Matrix4<T>& matrix) override {
        matrix_ = matrix;
        identity_ = IsIdentity(matrix);
        box_ = TransformBox(matrix, primitive_->GetBox());
        return true;
    }

    int32_t GetInstanceId() const { return instanceId_; }

private:
    Matrix4<T> matrix_{};
    bool identity_ = false;
    int32_t instanceId_ = kNoInstance;
    const Primitive<T, Opt>* primitive_ = nullptr;
    Box3<T> box_;
};

}  // namespace glm
