#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/tool/util/spatial/PrimitiveInstance.h"
#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/PrimitiveSpatialInstance.h"

namespace glm {

// Instanced geometry: one prototype shared by numbered placements, each a
// PrimitiveSpatialInstance with its own matrix whose vertex ids read as its number.
// The cluster itself is never in a tree; while it is in a scene its placements are,
// and every placement change is mirrored there at once.
template <typename T, int Opt>
class PrimitiveCluster : public PrimitiveSpatial<T, Opt> {
public:
    using Placement = PrimitiveSpatialInstance<T, Opt>;

    explicit PrimitiveCluster(std::unique_ptr<PrimitiveSpatial<T, Opt>> prototype)
        : prototype_(std::move(prototype)) {}
    ~PrimitiveCluster() override {
        ClearInstances();
        prototype_.reset();
    }

    Primitive<T, Opt>* GetPrimitive() const override { return prototype_->GetPrimitive(); }
    bool SearchByBox(const Box3<T>& box, std::vector<uint32_t>& elements) const override {
        return prototype_->SearchByBox(box, elements);
    }
    bool SearchByRay(const Vec3<T>& origin, const Vec3<T>& direction, std::vector<uint32_t>& elements,
                     std::vector<uint8_t>* hitFlags, Vec3<T>& hitPoint, T tolerance) const override {
        return prototype_->SearchByRay(origin, direction, elements, hitFlags, hitPoint, tolerance);
    }
    bool IsCluster() const override { return true; }
    int32_t GetKind() const override { return prototype_->GetKind(); }
    bool IsSelectable() const override { return prototype_->IsSelectable(); }
    void SetSelectable(bool selectable) override { prototype_->SetSelectable(selectable); }
    PrimitiveSpatial<T, Opt>* GetOwner() override { return this; }

    // Removes every placement, in ascending number, from the tree and destroys it.
    void ClearInstances() {
        for (auto& [number, placement] : instances_) {
            if (tree_) tree_->Remove(placement->GetPrimitive()->GetBox(), placement.get());
            placement.reset();
        }
        instances_.clear();
    }

    // Replaces or adds the placement of `number`.
    void SetInstance(uint32_t number, const Matrix4<T>& matrix) {
        auto found = instances_.find(number);
        if (found != instances_.end()) {
            if (tree_) tree_->Remove(found->second->GetPrimitive()->GetBox(), found->second.get());
            instances_.erase(found);
        }
        auto instance =
            std::make_unique<PrimitiveInstance<T, Opt>>(int32_t(number), prototype_->GetPrimitive(), matrix);
        auto placement = std::make_unique<Placement>(std::move(instance), this);
        if (tree_) tree_->Insert(placement->GetPrimitive()->GetBox(), placement.get());
        instances_.emplace(number, std::move(placement));
    }

    const std::map<uint32_t, std::unique_ptr<Placement>>& GetInstances() const { return instances_; }
    PrimitiveSpatial<T, Opt>* GetPrototype() const { return prototype_.get(); }

    // The scene tree that holds the placements; set by the scene that takes the cluster.
    SceneTree<T, Opt>* GetTree() const { return tree_; }
    void SetTree(SceneTree<T, Opt>* tree) { tree_ = tree; }

private:
    std::map<uint32_t, std::unique_ptr<Placement>> instances_;
    std::unique_ptr<PrimitiveSpatial<T, Opt>> prototype_;
    SceneTree<T, Opt>* tree_ = nullptr;
};

}  // namespace glm
