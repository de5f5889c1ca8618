#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFAccessor.h"
#include "core/tool/formats/gltf/glTFMaterial.h"
#include "core/tool/formats/gltf/glTFMesh.h"
#include "core/tool/formats/gltf/glTFNode.h"
#include "core/tool/formats/gltf/glTFProperty.h"

namespace ygltf {

struct glTFAsset : glTFProperty {
    std::string copyright;
    std::string generator;
    std::string minVersion;
    std::string version;
};

struct glTFScene : glTFChildOfRootProperty {
    std::vector<int> nodes;
};

// The root of a glTF 2.0 document; it owns every object of the document.
// Indices between objects are positions in these lists, -1 for none, and are
// never checked against the lists.
struct glTF : glTFProperty {
    std::vector<std::unique_ptr<glTFAccessor>> accessors;
    std::vector<std::unique_ptr<glTFAnimation>> animations;
    std::unique_ptr<glTFAsset> asset;
    std::vector<std::unique_ptr<glTFBufferView>> bufferViews;
    std::vector<std::unique_ptr<glTFBuffer>> buffers;
    std::vector<std::unique_ptr<glTFCamera>> cameras;
    std::vector<std::string> extensionsRequired;
    std::vector<std::string> extensionsUsed;
    std::vector<std::unique_ptr<glTFImage>> images;
    std::vector<std::unique_ptr<glTFMaterial>> materials;
    std::vector<std::unique_ptr<glTFMesh>> meshes;
    std::vector<std::unique_ptr<glTFNode>> nodes;
    std::vector<std::unique_ptr<glTFSampler>> samplers;
    int scene = -1;
    std::vector<std::unique_ptr<glTFScene>> scenes;
    std::vector<std::unique_ptr<glTFSkin>> skins;
    std::vector<std::unique_ptr<glTFTexture>> textures;

    // Lookup in the list of T (accessors, buffer views, buffers, meshes, nodes
    // or textures): null for a negative index; an index at or beyond the end
    // throws std::out_of_range("invalid vector<T> subscript").
    template <typename T>
    T* get(int index) const;
};

template <>
glTFAccessor* glTF::get<glTFAccessor>(int index) const;
template <>
glTFBufferView* glTF::get<glTFBufferView>(int index) const;
template <>
glTFBuffer* glTF::get<glTFBuffer>(int index) const;
template <>
glTFMesh* glTF::get<glTFMesh>(int index) const;
template <>
glTFNode* glTF::get<glTFNode>(int index) const;
template <>
glTFTexture* glTF::get<glTFTexture>(int index) const;

}  // namespace ygltf
