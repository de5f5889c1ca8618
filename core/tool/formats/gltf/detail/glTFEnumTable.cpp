/*
 * Translates enumeration values to and from their JSON form, which is a name for some enumerations
 * and the number itself for others. Names and Numbers each fill the map for writing and one of the
 * two maps for reading; FromJson tells the kind of table by which of those is filled. The
 * EnumTable overloads at the end hold one table per enumeration, and the argument's type alone
 * picks the overload, so its value may still be unset.
 */
#include "core/tool/formats/gltf/detail/glTFEnumTable.h"

#include <stdexcept>

namespace ygltf::detail {

glTFEnumTable glTFEnumTable::Names(std::initializer_list<NamedValue> entries) {
    glTFEnumTable table;
    for (const NamedValue& entry : entries) {
        // Both directions are filled from the same entry, so a value written by ToJson reads back
        // as itself as long as no value or name is listed twice; a later duplicate would replace
        // the earlier one.
        table.m_jsonByValue[entry.value] = entry.name;
        table.m_valueByName[entry.name] = entry.value;
    }
    return table;
}

glTFEnumTable glTFEnumTable::Numbers(std::initializer_list<int> values) {
    glTFEnumTable table;
    for (int value : values) {
        table.m_jsonByValue[value] = value;
        table.m_valueByNumber[value] = value;
    }
    return table;
}

nlohmann::json glTFEnumTable::ToJson(int value) const {
    auto found = m_jsonByValue.find(value);
    if (found == m_jsonByValue.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

bool glTFEnumTable::FromJson(const nlohmann::json& json, int& value) const {
    if (!m_valueByName.empty()) {
        // get_ref would throw on a JSON value that is not a string, so such input is looked up as
        // an empty name, which none of the tables below holds.
        auto found =
            m_valueByName.find(json.is_string() ? json.get_ref<const std::string&>() : std::string());
        // `value` is left untouched on failure, here and in the number branch, so the caller keeps
        // its previous setting.
        if (found == m_valueByName.end()) return false;
        value = found->second;
        return true;
    }
    // Checks the JSON type and not the amount: 5126 is accepted, 5126.0 is stored as a
    // floating-point number and refused.
    if (!json.is_number_integer()) return false;
    // Integers beyond the signed 64-bit range wrap to negative numbers, which
    // no table holds.
    auto found = m_valueByNumber.find(json.get<std::int64_t>());
    if (found == m_valueByNumber.end()) return false;
    value = found->second;
    return true;
}

const glTFEnumTable& EnumTable(glTFBufferViewTarget) {
    // Being local statics, the tables are built on the first call, which C++ makes thread-safe,
    // and the returned reference stays valid until the program ends.
    static const glTFEnumTable table = glTFEnumTable::Numbers({34962, 34963});
    return table;
}

const glTFEnumTable& EnumTable(glTFAccessorComponentType) {
    // 5124 is absent, so an accessor with signed 32-bit components is refused on reading.
    static const glTFEnumTable table = glTFEnumTable::Numbers({5120, 5121, 5122, 5123, 5125, 5126});
    return table;
}

const glTFEnumTable& EnumTable(glTFAccessorType) {
    // The numbers must match the enumerators of glTFAccessorType. They exist in memory alone: 2 is
    // written as "VEC3".
    static const glTFEnumTable table = glTFEnumTable::Names(
        {{0, "SCALAR"}, {1, "VEC2"}, {2, "VEC3"}, {3, "VEC4"}, {4, "MAT2"}, {5, "MAT3"}, {6, "MAT4"}});
    return table;
}

const glTFEnumTable& EnumTable(glTFAccessorSparseIndicesComponentType) {
    static const glTFEnumTable table = glTFEnumTable::Numbers({5121, 5123, 5125});
    return table;
}

const glTFEnumTable& EnumTable(glTFMeshPrimitiveMode) {
    static const glTFEnumTable table = glTFEnumTable::Numbers({0, 1, 2, 3, 4, 5, 6});
    return table;
}

const glTFEnumTable& EnumTable(glTFMaterialAlphaMode) {
    static const glTFEnumTable table = glTFEnumTable::Names({{0, "OPAQUE"}, {1, "MASK"}, {2, "BLEND"}});
    return table;
}

const glTFEnumTable& EnumTable(glTFImageMimeType) {
    static const glTFEnumTable table = glTFEnumTable::Names({{0, "image/jpeg"}, {1, "image/png"}});
    return table;
}

const glTFEnumTable& EnumTable(glTFSamplerMagFilter) {
    static const glTFEnumTable table = glTFEnumTable::Numbers({9728, 9729});
    return table;
}

const glTFEnumTable& EnumTable(glTFSamplerMinFilter) {
    // Wider than the magnification table: 9984 to 9987 are accepted here and refused there.
    static const glTFEnumTable table = glTFEnumTable::Numbers({9728, 9729, 9984, 9985, 9986, 9987});
    return table;
}

const glTFEnumTable& EnumTable(glTFSamplerWrapS) {
    static const glTFEnumTable table = glTFEnumTable::Numbers({33071, 33648, 10497});
    return table;
}

const glTFEnumTable& EnumTable(glTFSamplerWrapT) {
    // Same values as for S, but a separate enumeration needs its own overload.
    static const glTFEnumTable table = glTFEnumTable::Numbers({33071, 33648, 10497});
    return table;
}

const glTFEnumTable& EnumTable(glTFCameraType) {
    static const glTFEnumTable table = glTFEnumTable::Names({{0, "perspective"}, {1, "orthographic"}});
    return table;
}

const glTFEnumTable& EnumTable(glTFAnimationChannelTargetPath) {
    static const glTFEnumTable table =
        glTFEnumTable::Names({{0, "translation"}, {1, "rotation"}, {2, "scale"}, {3, "weights"}});
    return table;
}

const glTFEnumTable& EnumTable(glTFAnimationSamplerInterpolation) {
    static const glTFEnumTable table =
        glTFEnumTable::Names({{0, "LINEAR"}, {1, "STEP"}, {2, "CATMULLROMSPLINE"}, {3, "CUBICSPLINE"}});
    return table;
}

}  // namespace ygltf::detail
