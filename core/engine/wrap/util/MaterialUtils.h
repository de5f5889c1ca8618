#pragma once

// Materials found by name or derived from the engine's base materials. The
// engine's material registry is the only store: a name is looked up first.
#include <string>

#include "platform/engine/Materials.h"

namespace ZKSmartUnigine {

// Kinds of base material: 0 "mesh_base", 1 "decal_base", 2 "gui_base".
enum EZKUNMaterialKind { MaterialKindMesh = 0, MaterialKindDecal = 1, MaterialKindGui = 2 };

// The material named name, else a new child of the kind's base material with
// all of the base's values; empty for another kind or a missing base.
Unigine::Ptr<Unigine::Material> CreateMaterialByKind(const std::string& name, int kind);
Unigine::Ptr<Unigine::Material> GetMaterialByKind(const std::string& name, int kind);
// The material named name, else a new child of the material named baseName.
Unigine::Ptr<Unigine::Material> FindOrInheritMaterial(const std::string& name, const std::string& baseName);

}  // namespace ZKSmartUnigine
