#pragma once

// The engine's base materials that the scene manager's drawables inherit from.
namespace ZKSmartUnigine {

constexpr const char* kMeshBaseName = "custom_mesh_base";
constexpr const char* kVirtualBaseName = "vir_base";
constexpr const char* kTerrainBaseName = "terrain_mesh_base";
constexpr const char* kHoleMeshBaseName = "mesh_base";

}  // namespace ZKSmartUnigine
