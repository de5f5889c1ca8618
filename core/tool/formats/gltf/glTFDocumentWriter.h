#pragma once

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTF.h"

namespace ygltf {

// Writers of the document model into a JSON value. Each one makes the value an
// object (keeping members it already holds) and sets the object's members,
// leaving out those at their defaults. An enumeration value that its table
// does not hold throws std::out_of_range("invalid map<K, T> key") and leaves
// the value partly written. An absent asset, channel target or sparse indices
// or values part is left out.
void WriteDocument(const glTF& root, nlohmann::json& value);
// The document's JSON; an enumeration value outside its table fails with
// "invalid map<K, T> key".
Result<nlohmann::json> DocumentJson(const glTF& root);

void WriteObject(const glTFAsset& asset, nlohmann::json& value);
void WriteObject(const glTFScene& scene, nlohmann::json& value);
void WriteObject(const glTFBuffer& buffer, nlohmann::json& value);
void WriteObject(const glTFBufferView& bufferView, nlohmann::json& value);
void WriteObject(const glTFAccessor& accessor, nlohmann::json& value);
void WriteObject(const glTFAccessorSparse& sparse, nlohmann::json& value);
void WriteObject(const glTFAccessorSparseIndices& indices, nlohmann::json& value);
void WriteObject(const glTFAccessorSparseValues& values, nlohmann::json& value);
void WriteObject(const glTFMesh& mesh, nlohmann::json& value);
void WriteObject(const glTFMeshPrimitive& primitive, nlohmann::json& value);
void WriteObject(const glTFMaterial& material, nlohmann::json& value);
void WriteObject(const glTFMaterialPbrMetallicRoughness& pbr, nlohmann::json& value);
void WriteObject(const glTFMaterialPbrSpecularGlossiness& pbr, nlohmann::json& value);
void WriteObject(const glTFTextureInfo& info, nlohmann::json& value);
void WriteObject(const glTFMaterialNormalTextureInfo& info, nlohmann::json& value);
void WriteObject(const glTFMaterialOcclusionTextureInfo& info, nlohmann::json& value);
void WriteObject(const glTFTexture& texture, nlohmann::json& value);
void WriteObject(const glTFImage& image, nlohmann::json& value);
void WriteObject(const glTFSampler& sampler, nlohmann::json& value);
void WriteObject(const glTFNode& node, nlohmann::json& value);
void WriteObject(const glTFCamera& camera, nlohmann::json& value);
void WriteObject(const glTFCameraOrthographic& orthographic, nlohmann::json& value);
void WriteObject(const glTFCameraPerspective& perspective, nlohmann::json& value);
void WriteObject(const glTFSkin& skin, nlohmann::json& value);
void WriteObject(const glTFAnimation& animation, nlohmann::json& value);
void WriteObject(const glTFAnimationChannel& channel, nlohmann::json& value);
void WriteObject(const glTFAnimationChannelTarget& target, nlohmann::json& value);
void WriteObject(const glTFAnimationSampler& sampler, nlohmann::json& value);

}  // namespace ygltf
