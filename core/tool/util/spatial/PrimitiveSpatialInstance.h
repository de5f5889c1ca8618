#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "core/tool/util/spatial/PrimitiveInstance.h"
#include "core/tool/util/spatial/PrimitiveSpatial.h"

namespace glm {

// Searches another spatial object through a PrimitiveInstance, so that one element
// index serves at any place, orientation and scale. Hits report the wrapped
// object's owner, its element numbers and points in world coordinates.
template <typename T, int Opt>
class PrimitiveSpatialInstance : public PrimitiveSpatial<T, Opt> {
public:
    // Wraps an object that stays with its owner (a cluster placement).
    PrimitiveSpatialInstance(std::unique_ptr<PrimitiveInstance<T, Opt>> instance,
                             PrimitiveSpatial<T, Opt>* spatial)
        : instance_(std::move(instance)), spatial_(spatial) {}
    // Wraps an object and owns it from now on (an object's world transform).
    PrimitiveSpatialInstance(std::unique_ptr<PrimitiveInstance<T, Opt>> instance,
                             std::unique_ptr<PrimitiveSpatial<T, Opt>> spatial)
        : ownedSpatial_(std::move(spatial)), instance_(std::move(instance)), spatial_(ownedSpatial_.get()) {}

    PrimitiveInstance<T, Opt>* GetPrimitive() const override { return instance_.get(); }

    bool SearchByBox(const Box3<T>& box, std::vector<uint32_t>& elements) const override {
        const Matrix4<T> matrix = instance_->GetMatrix();
        if (IsIdentity(matrix)) return spatial_->SearchByBox(box, elements);
        Matrix4<T> inverse;
        if (!InvertMatrix(matrix, inverse)) return false;
        return spatial_->SearchByBox(TransformBox(inverse, box), elements);
    }

    bool SearchByRay(const Vec3<T>& origin, const Vec3<T>& direction, std::vector<uint32_t>& elements,
                     std::vector<uint8_t>* hitFlags, Vec3<T>& hitPoint, T tolerance) const override {
        const Matrix4<T> matrix = instance_->GetMatrix();
        if (IsIdentity(matrix))
            return spatial_->SearchByRay(origin, direction, elements, hitFlags, hitPoint, tolerance);
        Matrix4<T> inverse;
        if (!InvertMatrix(matrix, inverse)) return false;
        const Vec3<T> localOrigin = TransformPoint(inverse, origin);
        Vec3<T> localDirection = TransformDirection(inverse, direction);
        const T w = TransformedDirectionW(inverse, direction);
        localDirection = localDirection / std::sqrt(localDirection.Dot(localDirection) + w * w);
        if (!spatial_->SearchByRay(localOrigin, localDirection, elements, hitFlags, hitPoint, tolerance))
            return false;
        hitPoint = TransformPoint(matrix, hitPoint);
        return true;
    }

    bool IsCluster() const override { return spatial_->IsCluster(); }
    int32_t GetKind() const override { return spatial_->GetKind(); }
    bool IsSelectable() const override { return spatial_->IsSelectable(); }
    void SetSelectable(bool selectable) override { spatial_->SetSelectable(selectable); }
    PrimitiveSpatial<T, Opt>* GetOwner() override { return spatial_->GetOwner(); }

    PrimitiveSpatial<T, Opt>* GetSpatial() const { return spatial_; }

private:
    std::unique_ptr<PrimitiveSpatial<T, Opt>> ownedSpatial_;  // null for cluster placements
    std::unique_ptr<PrimitiveInstance<T, Opt>> instance_;
    PrimitiveSpatial<T, Opt>* spatial_;
};

}  // namespace glm
