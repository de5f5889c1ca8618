#pragma once

// Where per-instance data lives in the square float images of a patch table.
// Instance id n has the texel (n % 1024, n / 1024); a PBR record id k takes the
// two neighbouring texels (2 (k % 512), k / 512) and (2 (k % 512) + 1, k / 512).
#include <cstdint>

namespace ZKSmartUnigine {

constexpr int kPatchTableSize = 1024;
constexpr std::int32_t kMaxPatchId = kPatchTableSize * kPatchTableSize - 1;
constexpr std::int32_t kMaxPbrId = kPatchTableSize * kPatchTableSize / 2 - 1;

struct SZKUNTexel {
    int x = 0;
    int y = 0;
};

inline bool IsPatchId(std::int32_t id) { return id >= 0 && id <= kMaxPatchId; }
inline bool IsPbrId(std::int32_t id) { return id >= 0 && id <= kMaxPbrId; }

inline SZKUNTexel PatchTexel(std::int32_t id) { return {id % kPatchTableSize, id / kPatchTableSize}; }
// The first of the record's two texels.
inline SZKUNTexel PbrTexel(std::int32_t id) {
    constexpr std::int32_t perRow = kPatchTableSize / 2;
    return {2 * (id % perRow), id / perRow};
}

}  // namespace ZKSmartUnigine
