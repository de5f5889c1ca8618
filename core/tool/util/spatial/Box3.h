#pragma once

#include <cstdint>

#include "core/tool/util/spatial/Vec3.h"

namespace glm {

// Axis-aligned box whose six components are set one by one. Bits of `valid`:
// 1 min x, 2 min y, 4 min z, 8 max x, 16 max y, 32 max z; a box with valid 0 is
// empty and its coordinates mean nothing.
template <typename S>
struct Box3 {
    static constexpr uint8_t kComplete = 0x3F;

    S min[3] = {0, 0, 0};
    S max[3] = {0, 0, 0};
    uint8_t valid = 0;

    Box3() = default;
    Box3(const Vec3<S>& lo, const Vec3<S>& hi)
        : min{lo.x, lo.y, lo.z}, max{hi.x, hi.y, hi.z}, valid(kComplete) {}

    bool IsEmpty() const { return valid == 0; }
    bool IsComplete() const { return valid == kComplete; }
    void Clear() { valid = 0; }

    // Widens each component that is unset or lies inside the point.
    void Include(S x, S y, S z) {
        const S p[3] = {x, y, z};
        for (int axis = 0; axis < 3; ++axis) {
            const uint8_t minBit = uint8_t(1u << axis);
            if (!(valid & minBit) || p[axis] < min[axis]) {
                min[axis] = p[axis];
                valid |= minBit;
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            const uint8_t maxBit = uint8_t(8u << axis);
            if (!(valid & maxBit) || p[axis] > max[axis]) {
                max[axis] = p[axis];
                valid |= maxBit;
            }
        }
    }
    void Include(const Vec3<S>& p) { Include(p.x, p.y, p.z); }

    Vec3<S> Min() const { return {min[0], min[1], min[2]}; }
    Vec3<S> Max() const { return {max[0], max[1], max[2]}; }
};

}  // namespace glm
