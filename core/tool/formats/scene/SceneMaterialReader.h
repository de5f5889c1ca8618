#pragma once

#include <memory>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"

// Reading of a document's images and materials into the scene model: ReadImages
// first, then ReadMaterials. A texture, sampler or buffer index beyond its list
// throws std::out_of_range, a sampler code outside the tables
// std::out_of_range("invalid map<K, T> key"), and an extras member of the wrong
// kind nlohmann::json::type_error 302.
namespace ygltf {

// One scene texture per document image, in order, with its decoded pixels: 8-bit
// pixels become an RGBA `image` named by a new lower-case GUID, float pixels the
// `hdr` pixels. Pixel data smaller than its size says, or of more than 4
// components, is left out.
void ReadImages(const glTF& document, SceneGroup& scene);

// Fills one texture slot from a texture reference. A negative index leaves both
// slots alone; a texture without an image (or naming an image that does not
// exist) empties the texture slot. Otherwise the sampling slot gets a new info
// from the texture's sampler, whose `factor` is `factor` (the normal scale or the
// occlusion strength).
void ReadTextureInfo(const glTF& document, const SceneGroup& scene, const glTFTextureInfo& info,
                     SceneTexture*& texture, std::unique_ptr<SceneTextureInfo>& sampling, float factor = 1.0f);

// One scene material per document material, in order. A material without
// metallic-roughness part takes the diffuse texture of a "KHR_technique_webgl" or
// "KHR_techniques_webgl" extension as its base-colour texture; such an extension
// that is neither null nor an object throws nlohmann::json::type_error 305.
void ReadMaterials(const glTF& document, SceneGroup& scene);

}  // namespace ygltf
