/*
 * Resolves materials by name in the engine's registry and derives a child from a base material
 * when the name is new. The kind-based functions only translate a kind into a base name and leave
 * the derivation to the name-based one.
 */
#include "core/engine/wrap/util/MaterialUtils.h"

using Unigine::Material;
using Unigine::Materials;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

const char* baseMaterialName(int kind) {
    switch (kind) {
        case MaterialKindMesh:
            return "mesh_base";
        case MaterialKindDecal:
            return "decal_base";
        case MaterialKindGui:
            return "gui_base";
        default:
            return nullptr;
    }
}

}  // namespace

Ptr<Material> CreateMaterialByKind(const std::string& name, int kind) {
    // The name is looked up before the kind is judged, so an existing material is returned even
    // for an unknown kind, and its own base is not compared.
    if (Ptr<Material> found = Materials::get()->findMaterial(name.c_str())) return found;
    const char* baseName = baseMaterialName(kind);
    if (!baseName) return Ptr<Material>();
    return FindOrInheritMaterial(name, baseName);
}

Ptr<Material> GetMaterialByKind(const std::string& name, int kind) {
    return CreateMaterialByKind(name, kind);
}

Ptr<Material> FindOrInheritMaterial(const std::string& name, const std::string& baseName) {
    if (Ptr<Material> found = Materials::get()->findMaterial(name.c_str())) return found;
    const Ptr<Material> base = Materials::get()->findMaterial(baseName.c_str());
    if (!base) return Ptr<Material>();
    return base->inherit(name.c_str());
}

}  // namespace ZKSmartUnigine
