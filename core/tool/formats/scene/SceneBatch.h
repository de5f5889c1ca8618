#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/formats/SceneValues.h"

// Records that tie vertices and instances to component classes.
namespace ygltf {

// One component class; the lists hold one entry per instance, in batch-id order.
struct BatchClass {
    std::string name;
    std::vector<std::string> guids;
    std::vector<std::int32_t> indexes;
    std::vector<std::string> dirs;
    std::vector<std::string> infos;
};

// Simple PBR values of one batch.
struct BatchPbrRecord {
    SceneVec3 color{0, 0, 0};
    float factor1 = 0;
    float factor2 = 0;
    // A whole number.
    float code = 0;
};

// Instance placements: instance k is drawn with matrix k of `transfs` and belongs
// to batch id k of `transfbatchids`.
struct SceneInstanceFields {
    std::vector<SceneMatrix> transfs;
    std::vector<std::int32_t> transfbatchids;
};

}  // namespace ygltf
