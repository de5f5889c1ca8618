#pragma once

#include "core/tool/formats/gltf/glTFMaterial.h"
#include "core/tool/formats/scene/SceneMaterial.h"

// Program sampling values and their glTF sampler codes, both ways. A value that
// a table does not hold throws std::out_of_range("invalid map<K, T> key").
namespace ygltf::detail {

glTFSamplerWrapS ToGltfWrapS(int wrap);
glTFSamplerWrapT ToGltfWrapT(int wrap);
glTFSamplerMagFilter ToGltfMagFilter(int filter);
glTFSamplerMinFilter ToGltfMinFilter(int filter);

// An absent code (-1) gives the default of its field.
int FromGltfWrap(int code);
int FromGltfMagFilter(int code);
int FromGltfMinFilter(int code);

}  // namespace ygltf::detail
