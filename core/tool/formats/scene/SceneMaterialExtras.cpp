/*
 * Moves a material's engine settings to and from a JSON object through one table, kExtras, which
 * pairs each key with a pointer to a SceneMaterial member. Both directions walk the table with
 * std::visit, so the type of the member pointer picks the Writer or Reader overload that handles
 * the value. Writing compares against a default-built SceneMaterial and leaves out what matches,
 * while reading leaves a member alone when its key is absent. Settings left out on writing
 * therefore come back correctly only into a material that still holds its defaults.
 */
#include "core/tool/formats/scene/SceneMaterialExtras.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "core/tool/formats/gltf/glTFDocumentReader.h"

namespace ygltf {
namespace {

using nlohmann::json;

constexpr float kFloatTolerance = 1e-6f;

// "material_mask" is written as the unsigned reading of its 32 bits.
struct UnsignedField {
    // The wrapper makes this a variant alternative of its own. Where std::int32_t is int, a bare
    // member pointer would have the type of the first alternative and could not select a different
    // overload.
    std::int32_t SceneMaterial::*member;
};

using Field = std::variant<int SceneMaterial::*, UnsignedField, bool SceneMaterial::*, float SceneMaterial::*,
                           std::string SceneMaterial::*, SceneVec4 SceneMaterial::*>;

// A new setting of an existing kind needs just a row in the table. A new kind also needs an
// alternative in Field and an overload in both Writer and Reader, or std::visit does not compile.
struct ExtrasEntry {
    const char* key;
    Field field;
};

// In the order the settings are written and read.
const ExtrasEntry kExtras[] = {
    {"zbufferPriority", &SceneMaterial::zbufferPriority},
    {"use_texture_pbrmat", &SceneMaterial::useTexturePbrMat},
    {"emission_scale", &SceneMaterial::emissionScale},
    {"specular", &SceneMaterial::specular},
    {"normal_scale", &SceneMaterial::normalScale},
    {"translucent", &SceneMaterial::translucent},
    {"cast_world_shadow", &SceneMaterial::castWorldShadow},
    {"cast_shadow", &SceneMaterial::castShadow},
    {"ao_map_txt_file", &SceneMaterial::aoMapTxtFile},
    {"light_map", &SceneMaterial::lightMap},
    {"light_map_intensity", &SceneMaterial::lightMapIntensity},
    {"light_map_txt_file", &SceneMaterial::lightMapTxtFile},
    {"planar_reflection", &SceneMaterial::planarReflection},
    {"pln_reflect_dis", &SceneMaterial::plnReflectDis},
    {"material_mask", UnsignedField{&SceneMaterial::materialMask}},
    {"deferred_render", &SceneMaterial::deferredRender},
    {"vir_size", &SceneMaterial::virSize},
    {"vir_txt_file", &SceneMaterial::virTxtFile},
    {"edge_line", &SceneMaterial::edgeLine},
    {"uv_trans", &SceneMaterial::uvTrans},
    {"subsurface_color", &SceneMaterial::subsurfaceColor},
    {"underwater_fog_color", &SceneMaterial::underwaterFogColor},
};

// The negated less-than makes NaN count as different. Against a default of 1, 1.0000005 passes as
// equal and 1.01 does not.
bool differs(float value, float fallback) {
    return !(std::fabs(value - fallback) < kFloatTolerance);
}

// Any number or boolean, a floating-point number truncated toward zero (and
// saturated at the 32-bit range), an integer by its low 32 bits.
std::int32_t readInteger(const json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // NaN fails both range comparisons below and would reach the cast, which is undefined for
        // it.
        if (std::isnan(number)) return 0;
        // The range is checked before the cast because converting an out-of-range double to an
        // integer is undefined: 3e9 gives 2147483647, while -2.7 has already become -2.
        if (number <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
        if (number >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(number);
    }
    // Restores a mask stored in unsigned form: 4294967294 comes back as -2.
    if (value.is_number_unsigned()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
    // Raises type_error 302 for every kind that is not a number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
}

// Any number or boolean; another kind raises type_error 302.
float readFloat(const json& value) {
    float number = 0;
    if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
    if (!ReadValue(number, value)) return value.get<float>();
    return number;
}

struct Writer {
    const SceneMaterial& material;
    const SceneMaterial& defaults;
    // Starts out null and becomes an object on the first assignment through operator[], so it
    // stays null if nothing is written.
    json& extras;
    const char* key;

    void operator()(int SceneMaterial::*member) const {
        if (material.*member != defaults.*member) extras[key] = material.*member;
    }
    void operator()(UnsignedField field) const {
        // The comparison is signed but the stored number is unsigned: -2 is written as 4294967294,
        // and the default -1 is left out.
        if (material.*field.member != defaults.*field.member)
            extras[key] = static_cast<std::uint32_t>(material.*field.member);
    }
    void operator()(bool SceneMaterial::*member) const {
        if (material.*member != defaults.*member) extras[key] = material.*member;
    }
    void operator()(float SceneMaterial::*member) const {
        if (differs(material.*member, defaults.*member)) extras[key] = material.*member;
    }
    void operator()(std::string SceneMaterial::*member) const {
        if (!(material.*member).empty()) extras[key] = material.*member;
    }
    void operator()(SceneVec4 SceneMaterial::*member) const {
        if (material.*member != defaults.*member) extras[key] = material.*member;
    }
};

struct Reader {
    SceneMaterial& material;
    const json& value;

    void operator()(int SceneMaterial::*member) const { material.*member = readInteger(value); }
    void operator()(UnsignedField field) const { material.*field.member = readInteger(value); }
    void operator()(bool SceneMaterial::*member) const { material.*member = value.get<bool>(); }
    void operator()(float SceneMaterial::*member) const { material.*member = readFloat(value); }
    void operator()(std::string SceneMaterial::*member) const { material.*member = value.get<std::string>(); }
    // The result of ReadValue is dropped, so a value of the wrong shape does not stop the reading
    // of later settings.
    void operator()(SceneVec4 SceneMaterial::*member) const { ReadValue(material.*member, value); }
};

}  // namespace

json WriteMaterialExtras(const SceneMaterial& material) {
    // The defaults come from the member initialisers, so changing an initialiser also changes
    // which values are left out and what an absent key means.
    const SceneMaterial defaults;
    json extras;
    for (const ExtrasEntry& entry : kExtras) std::visit(Writer{material, defaults, extras, entry.key}, entry.field);
    return extras;
}

void ReadMaterialExtras(const json& extras, SceneMaterial& material) {
    if (!extras.is_object()) return;
    for (const ExtrasEntry& entry : kExtras) {
        auto value = extras.find(entry.key);
        // An exception from one setting ends the loop with the settings of earlier rows already
        // stored.
        if (value != extras.end()) std::visit(Reader{material, *value}, entry.field);
    }
}

}  // namespace ygltf
