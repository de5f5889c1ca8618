#pragma once

#include <string>

// A city block as a native model file, in millimetres: a ground slab and
// 12 x 12 buildings, each an outer shell of 12 triangles with 16 floor slabs
// of 12 triangles inside it (29,388 triangles); the outline keeps the shells
// and drops the slabs. Empty on success, else the reason.
namespace outlinebench {

constexpr std::size_t kCityBlockTriangles = 12 + 144 * (12 + 16 * 12);

std::string writeCityBlock(const std::string& path);

}  // namespace outlinebench
