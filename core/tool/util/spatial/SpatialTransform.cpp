/*
 * Moves a scene object by exchanging its tree entry, wrapping it on the first real transform. The
 * tree entry, the wrapper link and the owning slot must change together, since removal and queries
 * rely on all three agreeing.
 */
#include "core/tool/util/spatial/SpatialTransform.h"

#include <memory>

#include "core/tool/util/spatial/PrimitiveInstance.h"
#include "core/tool/util/spatial/PrimitiveSpatialInstance.h"

namespace glm {

bool SetSpatialMatrix(SpatialScene& scene, PrimitiveSpatial<double, 0>* spatial,
                      const Matrix4<double>& matrix) {
    if (!spatial || spatial->IsCluster()) return false;
    const auto owner = scene.objects_.find(spatial);
    if (owner == scene.objects_.end()) return false;
    PrimitiveSpatial<double, 0>* wrapper = spatial->GetWrapper();
    if (!wrapper && IsIdentity(matrix)) return true;

    SpatialScene::Tree& tree = scene.treeFor(*spatial);
    if (wrapper) {
        Primitive<double, 0>* instance = wrapper->GetPrimitive();
        // The old entry must come out before SetMatrix, while GetBox still gives the box it was
        // inserted under.
        tree.Remove(instance->GetBox(), wrapper);
        instance->SetMatrix(matrix);
        tree.Insert(instance->GetBox(), wrapper);
        return true;
    }

    tree.Remove(spatial->GetPrimitive()->GetBox(), spatial);
    auto instance = std::make_unique<PrimitiveInstance<double, 0>>(PrimitiveInstance<double, 0>::kNoInstance,
                                                                   spatial->GetPrimitive(), matrix);
    // Ownership passes into the wrapper and the slot stays empty until the end; `spatial` remains
    // valid because the object itself does not move.
    auto placed =
        std::make_unique<PrimitiveSpatialInstance<double, 0>>(std::move(instance), std::move(owner->second));
    spatial->SetWrapper(placed.get());
    tree.Insert(placed->GetPrimitive()->GetBox(), placed.get());
    owner->second = std::move(placed);
    return true;
}

}  // namespace glm
