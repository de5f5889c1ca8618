#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/gltf/glTFReadPath.h"

// Strict reading of a JSON value into the document model. Every reader
// returns false at the first malformed value, missing required key, unknown
// enumeration value, wrong array length or wrong element kind; the path then
// names the failing key (or, for a missing required key, the object lacking
// it). Nothing is thrown for a malformed document, and nothing is checked
// across objects: indices are not compared with the lists they point into.
namespace ygltf {

// Reads a whole document into an empty root. On success the path holds only
// "glTF" again; on failure the caller discards the root and reports
// path.Text().
bool ReadDocument(glTF& root, const nlohmann::json& value, glTFReadPath& path);

// Marks an int, or a list of ints, to be read as indices: any number is
// accepted, a floating-point one truncated toward zero (and -1 when it lies
// outside the 32-bit range). Plain ints accept integers only.
struct glTFIndexRef {
    int& index;
};
struct glTFIndexListRef {
    std::vector<int>& indices;
};
inline glTFIndexRef AsIndex(int& index) {
    return {index};
}
inline glTFIndexListRef AsIndexList(std::vector<int>& indices) {
    return {indices};
}

// Conversions of one value of one kind; they leave the path alone. A failed
// conversion leaves the destination partly or wholly as it was.
bool ReadValue(std::string& text, const nlohmann::json& value);
bool ReadValue(bool& flag, const nlohmann::json& value);
bool ReadValue(float& number, const nlohmann::json& value);
bool ReadValue(double& number, const nlohmann::json& value);
// Integers only; the low 32 bits of the JSON integer.
bool ReadValue(int& number, const nlohmann::json& value);
bool ReadValue(glTFIndexRef destination, const nlohmann::json& value);
bool ReadValue(std::vector<float>& numbers, const nlohmann::json& value);
bool ReadValue(std::vector<double>& numbers, const nlohmann::json& value);
bool ReadValue(std::vector<int>& numbers, const nlohmann::json& value);
bool ReadValue(glTFIndexListRef destination, const nlohmann::json& value);
bool ReadValue(std::vector<std::string>& texts, const nlohmann::json& value);
bool ReadValue(glTFAttributeMap& attributes, const nlohmann::json& value);
bool ReadValue(std::vector<glTFAttributeMap>& targets, const nlohmann::json& value);
// "extensions": an object whose members are kept as raw JSON.
bool ReadValue(std::map<std::string, nlohmann::json>& extensions, const nlohmann::json& value);
// "extras": any value, copied as it stands.
bool ReadValue(nlohmann::json& extras, const nlohmann::json& value);

// Enumerations: a name table takes only one of its strings (case-sensitive),
// a number table only one of its integers.
bool ReadValue(glTFBufferViewTarget& target, const nlohmann::json& value);
bool ReadValue(glTFAccessorComponentType& componentType, const nlohmann::json& value);
bool ReadValue(glTFAccessorType& type, const nlohmann::json& value);
bool ReadValue(glTFAccessorSparseIndicesComponentType& componentType, const nlohmann::json& value);
bool ReadValue(glTFMeshPrimitiveMode& mode, const nlohmann::json& value);
bool ReadValue(glTFMaterialAlphaMode& alphaMode, const nlohmann::json& value);
bool ReadValue(glTFImageMimeType& mimeType, const nlohmann::json& value);
bool ReadValue(glTFSamplerMagFilter& filter, const nlohmann::json& value);
bool ReadValue(glTFSamplerMinFilter& filter, const nlohmann::json& value);
bool ReadValue(glTFSamplerWrapS& wrap, const nlohmann::json& value);
bool ReadValue(glTFSamplerWrapT& wrap, const nlohmann::json& value);
bool ReadValue(glTFCameraType& type, const nlohmann::json& value);
bool ReadValue(glTFAnimationChannelTargetPath& path, const nlohmann::json& value);
bool ReadValue(glTFAnimationSamplerInterpolation& interpolation, const nlohmann::json& value);

// An array of exactly N numbers.
template <typename Number, std::size_t N>
bool ReadValue(std::array<Number, N>& numbers, const nlohmann::json& value) {
    if (!value.is_array() || value.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!ReadValue(numbers[i], value[i])) return false;
    }
    return true;
}

// Object readers: the value must be an object; the object is created in the
// slot when the slot is empty.
bool ReadObject(std::unique_ptr<glTFAsset>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFScene>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFBuffer>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFBufferView>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAccessor>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAccessorSparse>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAccessorSparseIndices>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAccessorSparseValues>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMesh>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMeshPrimitive>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFKhrDracoMeshCompression>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFTorvePrimitiveCompression>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMaterial>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMaterialPbrMetallicRoughness>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMaterialPbrSpecularGlossiness>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFTextureInfo>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMaterialNormalTextureInfo>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFMaterialOcclusionTextureInfo>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFTexture>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFImage>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFSampler>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFNode>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFCamera>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFCameraOrthographic>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFCameraPerspective>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFSkin>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAnimation>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAnimationChannel>& slot, const nlohmann::json& value, glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAnimationChannelTarget>& slot, const nlohmann::json& value,
                glTFReadPath& path);
bool ReadObject(std::unique_ptr<glTFAnimationSampler>& slot, const nlohmann::json& value, glTFReadPath& path);

namespace detail {

template <typename Destination>
bool ReadMember(Destination& destination, const nlohmann::json& value, glTFReadPath&) {
    return ReadValue(destination, value);
}

template <typename Object>
bool ReadMember(std::unique_ptr<Object>& slot, const nlohmann::json& value, glTFReadPath& path) {
    return ReadObject(slot, value, path);
}

// Each element is read into a new object; the path never holds positions.
template <typename Object>
bool ReadMember(std::vector<std::unique_ptr<Object>>& list, const nlohmann::json& value, glTFReadPath& path) {
    if (!value.is_array()) return false;
    list.clear();
    list.resize(value.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!ReadObject(list[i], value[i], path)) return false;
    }
    return true;
}

}  // namespace detail

// Reads the member `key` of `parent` into the destination. An absent member
// (or a parent that is not an object) leaves the destination at its default
// and succeeds. On failure the key stays on the path.
template <typename Destination>
bool ReadKey(Destination&& destination, const char* key, const nlohmann::json& parent, glTFReadPath& path) {
    if (!parent.is_object()) return true;
    auto member = parent.find(key);
    if (member == parent.end()) return true;
    path.Push(key);
    if (!detail::ReadMember(destination, *member, path)) return false;
    path.Pop();
    return true;
}

// As ReadKey, but a missing member fails without touching the path, which then
// ends at the object that lacks it.
template <typename Destination>
bool ReadRequiredKey(Destination&& destination, const char* key, const nlohmann::json& parent,
                     glTFReadPath& path) {
    if (!parent.is_object() || !parent.contains(key)) return false;
    return ReadKey(std::forward<Destination>(destination), key, parent, path);
}

}  // namespace ygltf
