#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"

namespace ygltf {

// The index of the document buffer of that name, made when there is none yet.
using SceneBufferLookup = std::function<int(const std::string& name)>;

// Writes the scene's textures and materials into a document: WriteImages first,
// then WriteMaterials (textures refer to the images written before). Sampling
// values outside the sampler tables throw std::out_of_range("invalid map<K, T> key").
class SceneMaterialWriter {
public:
    SceneMaterialWriter(const SceneGroup& scene, glTF& document, SceneBufferLookup bufferOf);

    // One image per scene texture. Pixels are encoded (PNG with alpha, else JPEG)
    // into the buffer with the empty name; a texture whose pixels do not encode, or
    // that has neither pixels nor a path, gets no image.
    void WriteImages();

    // A new texture (and, for a sampling other than the default, a new sampler);
    // -1 for no texture. Its "source" is the image written for the texture, none
    // when the texture got no image.
    int AddTexture(const SceneTexture* texture, const SceneTextureInfo* info);

    // One material per scene material, with its extras.
    void WriteMaterials();

private:
    int imageOf(const SceneTexture* texture) const;
    bool writeImage(const SceneTexture& texture);

    const SceneGroup& m_scene;
    glTF& m_document;
    SceneBufferLookup m_bufferOf;
    // Document image per scene texture, -1 for a texture left without one.
    std::vector<int> m_imageOfTexture;
};

}  // namespace ygltf
