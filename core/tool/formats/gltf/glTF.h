#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFAccessor.h"
#include "core/tool/formats/gltf/glTFMaterial.h"
#include "core/tool/formats/gltf/glTFMesh.h"
#include "core/tool/formats/gltf/glTFNode.h"
#include "core/tool/formats/gltf/glTFProperty.h"
#include "core/tool/util/Status.h"

namespace ygltf {

// The glTF library reports failures with the tools library's results.
using ZKSmartTool::Result;
using ZKSmartTool::Status;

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
    // fails with "invalid vector<T> subscript".
    template <typename T>
    Result<T*> find(int index) const;

    // As find, with the failure thrown as std::out_of_range.
    template <typename T>
    T* get(int index) const {
        Result<T*> found = find<T>(index);
        if (!found) throw std::out_of_range(found.reason());
        return found.value();
    }
};

template <>
Result<glTFAccessor*> glTF::find<glTFAccessor>(int index) const;
template <>
Result<glTFBufferView*> glTF::find<glTFBufferView>(int index) const;
template <>
Result<glTFBuffer*> glTF::find<glTFBuffer>(int index) const;
template <>
Result<glTFMesh*> glTF::find<glTFMesh>(int index) const;
template <>
Result<glTFNode*> glTF::find<glTFNode>(int index) const;
template <>
Result<glTFTexture*> glTF::find<glTFTexture>(int index) const;

}  // namespace ygltf
