#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTF.h"

namespace ygltf::detail {

// The JSON form of each value of one enumeration: a name or a number. Tables
// are built once, on first use, and are read-only afterwards.
class glTFEnumTable {
public:
    struct NamedValue {
        int value;
        const char* name;
    };

    static glTFEnumTable Names(std::initializer_list<NamedValue> entries);
    // Tables whose JSON form is the value itself.
    static glTFEnumTable Numbers(std::initializer_list<int> values);

    // Throws std::out_of_range("invalid map<K, T> key") for a value the table
    // does not hold, not set (-1) included.
    nlohmann::json ToJson(int value) const;
    // A name table takes only a string, a number table only an integer; false
    // when the table does not hold the value.
    bool FromJson(const nlohmann::json& json, int& value) const;

private:
    glTFEnumTable() = default;

    std::map<int, nlohmann::json> m_jsonByValue;
    std::map<std::string, int> m_valueByName;
    std::map<std::int64_t, int> m_valueByNumber;
};

const glTFEnumTable& EnumTable(glTFBufferViewTarget);
const glTFEnumTable& EnumTable(glTFAccessorComponentType);
const glTFEnumTable& EnumTable(glTFAccessorType);
const glTFEnumTable& EnumTable(glTFAccessorSparseIndicesComponentType);
const glTFEnumTable& EnumTable(glTFMeshPrimitiveMode);
const glTFEnumTable& EnumTable(glTFMaterialAlphaMode);
const glTFEnumTable& EnumTable(glTFImageMimeType);
const glTFEnumTable& EnumTable(glTFSamplerMagFilter);
const glTFEnumTable& EnumTable(glTFSamplerMinFilter);
const glTFEnumTable& EnumTable(glTFSamplerWrapS);
const glTFEnumTable& EnumTable(glTFSamplerWrapT);
const glTFEnumTable& EnumTable(glTFCameraType);
const glTFEnumTable& EnumTable(glTFAnimationChannelTargetPath);
const glTFEnumTable& EnumTable(glTFAnimationSamplerInterpolation);

template <typename Enum>
nlohmann::json EnumToJson(Enum value) {
    return EnumTable(value).ToJson(static_cast<int>(value));
}

template <typename Enum>
bool EnumFromJson(const nlohmann::json& json, Enum& value) {
    int read = 0;
    if (!EnumTable(value).FromJson(json, read)) return false;
    value = static_cast<Enum>(read);
    return true;
}

}  // namespace ygltf::detail
