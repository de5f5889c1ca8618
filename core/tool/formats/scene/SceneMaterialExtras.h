#pragma once

#include <nlohmann/json.hpp>

#include "core/tool/formats/scene/SceneMaterial.h"

// The engine settings of a material that glTF has no place for, carried as
// members of the material's "extras". A setting is written only when it differs
// from its default (floats by 1e-6 or more, 4-float settings in any component).
namespace ygltf {

// The extras object of the material, or null when every setting is at its default.
nlohmann::json WriteMaterialExtras(const SceneMaterial& material);

// Reads each setting present in the extras object. Integer and float settings take
// numbers and booleans, bool settings only booleans, text settings only strings;
// another kind raises nlohmann::json::type_error 302. A 4-float setting that is not
// an array of four numbers is ignored (kept as far as it was read).
void ReadMaterialExtras(const nlohmann::json& extras, SceneMaterial& material);

}  // namespace ygltf
