#pragma once

#include <cstdint>
#include <vector>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/Primitive.h"
#include "core/tool/util/spatial/SpatialTree.h"
#include "core/tool/util/spatial/Vec3.h"
#include "platform/format/CZKFTInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace glm {

// Where Serialize writes (writer set) or reads from (writer null). Reading needs the
// stream under the reader as well: every count read is checked against the bytes
// it has left.
struct SpatialArchive {
    ZKSmartSerial::CZKFTSerialWriter* writer = nullptr;
    ZKSmartSerial::CZKFTSerialReader* reader = nullptr;
    ZKSmartFormat::CZKFTInStream* source = nullptr;
};

// A primitive together with an index of its elements: says which elements lie in a
// box and which ones a ray touches. Element numbers are those of GetPrimitive.
template <typename T, int Opt>
class PrimitiveSpatial {
public:
    PrimitiveSpatial() = default;
    PrimitiveSpatial(const PrimitiveSpatial&) = delete;
    PrimitiveSpatial& operator=(const PrimitiveSpatial&) = delete;
    virtual ~PrimitiveSpatial() = default;

    virtual Primitive<T, Opt>* GetPrimitive() const = 0;
    // Appends the elements that may lie in the box; true when any was appended.
    virtual bool SearchByBox(const Box3<T>& box, std::vector<uint32_t>& elements) const = 0;
    // With `hitFlags` every element within `tolerance` of the ray is appended with
    // its flag byte; without, only the nearest one is kept in `elements` and its
    // point written to `hitPoint`.
    virtual bool SearchByRay(const Vec3<T>& origin, const Vec3<T>& direction, std::vector<uint32_t>& elements,
                             std::vector<uint8_t>* hitFlags, Vec3<T>& hitPoint, T tolerance) const = 0;
    virtual bool IsCluster() const = 0;
    // 2 for segments, 3 for triangles.
    virtual int32_t GetKind() const = 0;
    virtual bool IsSelectable() const = 0;
    virtual void SetSelectable(bool selectable) = 0;
    // The object reported in hits.
    virtual PrimitiveSpatial* GetOwner() = 0;
    // Writes or reads the stored form; false when nothing was stored or the stored
    // form was refused.
    virtual bool Serialize(SpatialArchive& archive) {
        (void)archive;
        return false;
    }
    virtual PrimitiveSpatial* GetWrapper() const { return nullptr; }
    virtual void SetWrapper(PrimitiveSpatial* wrapper) { (void)wrapper; }
};

// Tree of whole spatial objects, keyed by their primitives' boxes.
template <typename T, int Opt>
using SceneTree = SpatialTree<PrimitiveSpatial<T, Opt>*, T, 0>;

}  // namespace glm
