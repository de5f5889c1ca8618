/*
 * Keeps the materials of the program in one list and offers lookup, loading and removal on top of
 * it. The list starts with the base materials, built when the registry is first used, and grows
 * through makeChild, which refuses a name or GUID already in use, so a search by either has one
 * answer. Materials holds no list of its own and passes its calls on to the registry.
 */
#include "platform/engine/Materials.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/detail/MaterialDefinition.h"

namespace Unigine {
namespace detail {
namespace {

// Base materials get GUIDs made from their names, so they stay the same between runs.
UGUID guidOfName(const std::string& name) {
    // Two running hashes over the same bytes supply 64 bits each, and together they fill the 32
    // hex digits. With four dashes and the final zero the text takes 37 of the 40 chars. Changing
    // this arithmetic changes the GUIDs of the base materials.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : name) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32),
                  unsigned(a >> 16 & 0xffff), unsigned(a & 0xffff), unsigned(b >> 48),
                  (unsigned long long)(b & 0xffffffffffffull));
    return UGUID(text);
}

// Values already in into win, since insert leaves existing keys alone. If into has state 2 = 1 and
// from has 2 = 0 and 3 = 1, into ends with 2 = 1 and 3 = 1.
void mergeMissing(MaterialOverrides& into, const MaterialOverrides& from) {
    into.states.insert(from.states.begin(), from.states.end());
    into.parameters.insert(from.parameters.begin(), from.parameters.end());
    into.textures.insert(from.textures.begin(), from.textures.end());
    for (int i = 0; i < NUM_OPTIONS; ++i)
        if (!into.options[i]) into.options[i] = from.options[i];
}

}  // namespace

MaterialRegistry& MaterialRegistry::get() {
    static MaterialRegistry registry;
    return registry;
}

MaterialRegistry::MaterialRegistry() {
    // A parent has to come before its children in the definitions, because findByName sees just
    // the materials added so far. The address of each definition is kept, so the list has to
    // outlive the materials.
    for (const MaterialDefinition& definition : baseMaterialDefinitions()) {
        Ptr<Material> base = Ptr<Material>::adopt(new Material);
        base->definition_ = &definition;
        base->editable_ = false;
        base->name_ = definition.name;
        base->guid_ = guidOfName(definition.name);
        if (!definition.parentName.empty()) base->parent_ = findByName(definition.parentName);
        materials_.push_back(base);
    }
}

Ptr<Material> MaterialRegistry::findByName(const std::string& name) const {
    for (const Ptr<Material>& m : materials_)
        if (m->name_ == name) return m;
    return {};
}

Ptr<Material> MaterialRegistry::findByGuid(const UGUID& guid) const {
    for (const Ptr<Material>& m : materials_)
        if (m->guid_ == guid) return m;
    return {};
}

Ptr<Material> MaterialRegistry::makeChild(const Ptr<Material>& parent, const char* name, const UGUID& guid,
                                          const char* what) {
    const std::string childName = name ? name : "";
    if (!parent) {
        Log::error("Material::%s(): no parent material\n", what);
        return {};
    }
    if (childName.empty() || findByName(childName)) {
        Log::error("Material::%s(): the name \"%s\" is empty or taken\n", what, childName.c_str());
        return {};
    }
    if (!guid.isValid() || findByGuid(guid)) {
        Log::error("Material::%s(): the GUID %s is empty or taken\n", what, guid.getString());
        return {};
    }
    Ptr<Material> child = Ptr<Material>::adopt(new Material);
    child->definition_ = parent->definition_;
    child->parent_ = parent;
    child->name_ = childName;
    child->guid_ = guid;
    materials_.push_back(child);
    return child;
}

int MaterialRegistry::remove(const UGUID& guid) {
    Ptr<Material> doomed = findByGuid(guid);
    if (!doomed || !doomed->editable_) return 0;
    // Direct children take over the overrides they lack and move up to the grandparent. This has
    // to happen before destroy, or their values would be lost and parent_ would refer to a
    // destroyed material.
    for (const Ptr<Material>& m : materials_) {
        if (m->parent_ != doomed) continue;
        mergeMissing(*m->own_, *doomed->own_);
        m->parent_ = doomed->parent_;
    }
    materials_.erase(std::find(materials_.begin(), materials_.end(), doomed));
    doomed.destroy();
    return 1;
}

}  // namespace detail

Materials* Materials::get() {
    static Materials instance;
    detail::MaterialRegistry::get();
    return &instance;
}

Ptr<Material> Materials::findMaterial(const char* name) const {
    return detail::MaterialRegistry::get().findByName(name ? name : "");
}

Ptr<Material> Materials::findMaterialByGUID(const UGUID& guid) const {
    return detail::MaterialRegistry::get().findByGuid(guid);
}

Ptr<Material> Materials::loadMaterial(const char* path) {
    Ptr<Xml> xml = Xml::create();
    if (!xml->load(path)) {
        Log::error("Materials::loadMaterial(): can't read \"%s\"\n", path ? path : "");
        return {};
    }
    // A file whose GUID is already registered gives back the existing material, and the rest of
    // the file is not read into it.
    if (Ptr<Material> known = findMaterialByGUID(UGUID(xml->getArg("guid")))) return known;
    return detail::readMaterialXml(xml, path);
}

int Materials::removeMaterial(const UGUID& guid, int) {
    return detail::MaterialRegistry::get().remove(guid);
}

int Materials::getNumMaterials() const {
    return int(detail::MaterialRegistry::get().all().size());
}

// Numbers follow the order of registration, base materials first. Removing a material shifts the
// later ones down by one, so a number should not be kept across removals.
Ptr<Material> Materials::getMaterial(int num) const {
    const auto& all = detail::MaterialRegistry::get().all();
    if (num >= 0 && size_t(num) < all.size()) return all[size_t(num)];
    Log::error("Materials::getMaterial(): bad material number %d\n", num);
    return {};
}

}  // namespace Unigine
