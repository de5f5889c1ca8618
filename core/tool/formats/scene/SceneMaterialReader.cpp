/*
 * Converts the images and materials of a parsed glTF document into scene textures and scene
 * materials. ReadImages appends a texture for each image, even a null one, so that an image index
 * also serves as an index into scene.textures. ReadMaterials then follows each texture reference
 * from document texture to image index to scene texture, and stores a plain pointer to the texture
 * along with sampling settings owned by the material. This lookup matches only if scene.textures
 * was empty before ReadImages and keeps its order afterwards.
 */
#include "core/tool/formats/scene/SceneMaterialReader.h"

#include <cstdint>
#include <stdexcept>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/scene/SceneMaterialExtras.h"
#include "core/tool/formats/scene/detail/SceneSamplerTables.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ygltf {
namespace {

using nlohmann::json;

// An RGBA pixel block must stay below 2^32 bytes.
constexpr std::uint64_t kMaxPixelBlockBytes = 0xFFFFFFFFull;

// Width * height pixels of `components` values each are present.
template <typename Sample>
bool hasPixels(const glTFImageData& data, const std::vector<Sample>& samples) {
    // Limiting components to 1 to 4 here lets toRgba treat its default case as exactly four.
    if (data.width <= 0 || data.height <= 0 || data.components < 1 || data.components > 4) return false;
    // The product is formed in 64 bits because two large int sizes would overflow 32. An image of
    // 32768 x 32768 has 2^30 pixels, which at four values each makes 2^32, one more than the
    // limit, so it is refused.
    const std::uint64_t pixels = std::uint64_t(data.width) * std::uint64_t(data.height);
    return pixels * 4 <= kMaxPixelBlockBytes && samples.size() >= pixels * std::uint64_t(data.components);
}

// One pixel of n components as RGBA: grey (v, v, v, opaque), two components
// (c0, c1, 0, opaque), three (c0, c1, c2, opaque), four copied.
template <typename Sample>
void toRgba(const Sample* source, int components, Sample opaque, Sample* rgba) {
    switch (components) {
    case 1:
        rgba[0] = rgba[1] = rgba[2] = source[0];
        rgba[3] = opaque;
        break;
    case 2:
        rgba[0] = source[0];
        rgba[1] = source[1];
        rgba[2] = 0;
        rgba[3] = opaque;
        break;
    case 3:
        rgba[0] = source[0];
        rgba[1] = source[1];
        rgba[2] = source[2];
        rgba[3] = opaque;
        break;
    default:
        for (int i = 0; i < 4; ++i) rgba[i] = source[i];
        break;
    }
}

// Does no checking of its own, so hasPixels must have accepted the data first. Source and target
// advance at different steps: with three components, pixel 2 is read from sample 6 and written at
// value 8. Samples beyond the last pixel are ignored.
template <typename Sample>
std::vector<Sample> rgbaPixels(const glTFImageData& data, const std::vector<Sample>& samples, Sample opaque) {
    const std::size_t pixels = std::size_t(data.width) * std::size_t(data.height);
    std::vector<Sample> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) toRgba(&samples[i * data.components], data.components, opaque, &rgba[i * 4]);
    return rgba;
}

std::unique_ptr<ZKSmartZkg::SZKLGZkgGeoImage> readImage8(const glTFImageData& data) {
    auto image = std::make_unique<ZKSmartZkg::SZKLGZkgGeoImage>();
    image->width = static_cast<std::uint32_t>(data.width);
    image->height = static_cast<std::uint32_t>(data.height);
    image->name = ZKSmartPyramid::MakeGuidText();
    CZKTLStrTool::MakeLower(image->name);
    // The template argument is spelled out because the literal 255 is an int and would conflict
    // with the type deduced from the byte vector.
    image->pixels = rgbaPixels<std::uint8_t>(data, data.bytes, 255);
    return image;
}

// For a text shorter than five characters, compare looks at what there is, so an empty URI simply
// gives false. The match is case-sensitive.
bool isDataUri(const std::string& uri) {
    return uri.compare(0, 5, "data:") == 0;
}

const glTFSampler& samplerAt(const glTF& document, int index) {
    // A negative index turns into a huge std::size_t, so the one comparison rejects it as well.
    if (std::size_t(index) >= document.samplers.size() || !document.samplers[index])
        throw std::out_of_range("invalid vector<T> subscript");
    return *document.samplers[index];
}

// The scene texture of the document texture at `index`; null when the texture,
// its image or the scene texture does not exist.
SceneTexture* sceneTextureOf(const glTF& document, const SceneGroup& scene, int index) {
    if (index < 0 || std::size_t(index) >= document.textures.size() || !document.textures[index]) return nullptr;
    // The document texture's source is an image index, used directly on scene.textures because
    // ReadImages keeps the two lists in step.
    const int source = document.textures[index]->source;
    if (source < 0 || std::size_t(source) >= scene.textures.size()) return nullptr;
    return scene.textures[source].get();
}

// A number as a texture index, truncated toward zero; -1 for anything else.
int techniqueIndex(const json& value) {
    int index = -1;
    ReadValue(AsIndex(index), value);
    return index;
}

// The remaining members keep their initial values: white base colour, metallic 0, roughness 1 and
// no sampling info.
std::unique_ptr<ScenePbrMetalRough> diffuseOnly(SceneTexture* texture) {
    auto pbr = std::make_unique<ScenePbrMetalRough>();
    pbr->baseColorTexture = texture;
    return pbr;
}

// The base-colour part of older technique extensions, or null. Member access goes
// through a copy so that a value of the wrong kind raises as the JSON library does.
std::unique_ptr<ScenePbrMetalRough> readTechniques(const glTF& document, const SceneGroup& scene,
                                                   const glTFMaterial& material) {
    std::unique_ptr<ScenePbrMetalRough> result;
    auto technique = material.extensions.find("KHR_technique_webgl");
    if (technique != material.extensions.end()) {
        json copy = technique->second;
        // On the non-const copy, operator[] adds a missing member as null. A missing "values" or
        // "diffuse" thus ends as index -1 and a null texture instead of an error.
        if (SceneTexture* texture = sceneTextureOf(document, scene, techniqueIndex(copy["values"]["diffuse"])))
            result = diffuseOnly(texture);
    }
    // Looked up even if the first extension gave a result, so when both name a usable texture this
    // one wins. If it yields no texture, the earlier result stays.
    auto techniques = material.extensions.find("KHR_techniques_webgl");
    if (techniques != material.extensions.end()) {
        json copy = techniques->second;
        json& values = copy["values"];
        if (values.contains("u_diffuse") && values["u_diffuse"].is_object()) {
            const json& diffuse = values["u_diffuse"];
            // A missing "index" falls back to null, which techniqueIndex turns into -1.
            if (SceneTexture* texture = sceneTextureOf(document, scene, techniqueIndex(diffuse.value("index", json()))))
                result = diffuseOnly(texture);
        }
    }
    return result;
}

// Builds on a default SceneMaterial, so whatever the document does not set keeps the initial
// value. The technique extensions are consulted only without a metallic-roughness part, and the
// result may then have no pbrMetalRough. The specular-glossiness part is read independently, so a
// material can carry both.
std::unique_ptr<SceneMaterial> readMaterial(const glTF& document, const SceneGroup& scene,
                                            const glTFMaterial& source) {
    auto material = std::make_unique<SceneMaterial>();
    material->name = source.name;
    material->emission = source.emissiveFactor;
    if (source.emissiveTexture)
        ReadTextureInfo(document, scene, *source.emissiveTexture, material->emissionTexture, material->emissionInfo);
    if (const glTFMaterialPbrMetallicRoughness* pbr = source.pbrMetallicRoughness.get()) {
        auto part = std::make_unique<ScenePbrMetalRough>();
        part->baseColor = pbr->baseColorFactor;
        part->metallic = pbr->metallicFactor;
        part->roughness = pbr->roughnessFactor;
        if (pbr->baseColorTexture)
            ReadTextureInfo(document, scene, *pbr->baseColorTexture, part->baseColorTexture, part->baseColorInfo);
        if (pbr->metallicRoughnessTexture)
            ReadTextureInfo(document, scene, *pbr->metallicRoughnessTexture, part->metalRoughTexture,
                            part->metalRoughInfo);
        material->pbrMetalRough = std::move(part);
    } else {
        material->pbrMetalRough = readTechniques(document, scene, source);
    }
    if (const glTFMaterialPbrSpecularGlossiness* pbr = source.KHR_materials_pbrSpecularGlossiness.get()) {
        auto part = std::make_unique<ScenePbrSpecGloss>();
        part->diffuse = pbr->diffuseFactor;
        part->specular = pbr->specularFactor;
        part->glossiness = pbr->glossinessFactor;
        if (pbr->diffuseTexture)
            ReadTextureInfo(document, scene, *pbr->diffuseTexture, part->diffuseTexture, part->diffuseInfo);
        if (pbr->specularGlossinessTexture)
            ReadTextureInfo(document, scene, *pbr->specularGlossinessTexture, part->specGlossTexture,
                            part->specGlossInfo);
        material->pbrSpecGloss = std::move(part);
    }
    if (source.normalTexture)
        ReadTextureInfo(document, scene, *source.normalTexture, material->normalTexture, material->normalInfo,
                        source.normalTexture->scale);
    if (source.occlusionTexture)
        ReadTextureInfo(document, scene, *source.occlusionTexture, material->occlusionTexture,
                        material->occlusionInfo, source.occlusionTexture->strength);
    material->doubleSided = source.doubleSided;
    // An unset mode keeps the default 0, opaque. The direct cast relies on the enum's numbers
    // matching the 0, 1, 2 of SceneMaterial::alphaMode.
    if (source.alphaMode != glTFMaterialAlphaMode::NotSet) material->alphaMode = static_cast<int>(source.alphaMode);
    ReadMaterialExtras(source.extras, *material);
    return material;
}

}  // namespace

void ReadImages(const glTF& document, SceneGroup& scene) {
    for (const auto& image : document.images) {
        auto texture = std::make_unique<SceneTexture>();
        // A null image still adds an empty texture below; skipping it would shift the index of
        // each later one.
        if (image) {
            texture->name = image->name;
            // The payload of a data URI is not kept as a path; its pixels are taken from
            // image->data.
            texture->path = isDataUri(image->uri) ? "inlines" : image->uri;
            if (image->extras.is_object() && image->extras.contains("exFlag"))
                texture->exFlag = image->extras["exFlag"].get<std::string>();
            const glTFImageData& data = image->data;
            // Bytes take precedence: if they are present but fail the size check, the floats are
            // not tried and the texture stays without pixels.
            if (!data.bytes.empty()) {
                if (hasPixels(data, data.bytes)) texture->image = readImage8(data);
            } else if (hasPixels(data, data.floats)) {
                texture->hdr = {data.width, data.height, rgbaPixels(data, data.floats, 1.0f)};
            }
        }
        scene.textures.push_back(std::move(texture));
    }
}

void ReadTextureInfo(const glTF& document, const SceneGroup& scene, const glTFTextureInfo& info,
                     SceneTexture*& texture, std::unique_ptr<SceneTextureInfo>& sampling, float factor) {
    if (info.index < 0) return;
    const glTFTexture* source = document.get<glTFTexture>(info.index);
    if (!source) return;
    // Only the texture slot is cleared here; the sampling slot keeps what it held. With two scene
    // textures, a source of 2 or more ends up in this branch.
    if (source->source < 0 || std::size_t(source->source) >= scene.textures.size()) {
        texture = nullptr;
        return;
    }
    texture = scene.textures[source->source].get();
    if (!texture) return;
    // Created even when the texture names no sampler, in which case the initial values stand:
    // repeat, linear magnification and linear-mipmap-linear minification.
    sampling = std::make_unique<SceneTextureInfo>();
    if (source->sampler >= 0) {
        // May throw, and by then both slots have already been assigned.
        const glTFSampler& sampler = samplerAt(document, source->sampler);
        sampling->magFilter = detail::FromGltfMagFilter(static_cast<int>(sampler.magFilter));
        sampling->minFilter = detail::FromGltfMinFilter(static_cast<int>(sampler.minFilter));
        sampling->wrapS = detail::FromGltfWrap(static_cast<int>(sampler.wrapS));
        sampling->wrapT = detail::FromGltfWrap(static_cast<int>(sampler.wrapT));
    }
    sampling->factor = factor;
}

void ReadMaterials(const glTF& document, SceneGroup& scene) {
    for (const auto& material : document.materials) {
        // A null entry becomes a default material so that later materials keep their positions.
        scene.materials.push_back(material ? readMaterial(document, scene, *material) : std::make_unique<SceneMaterial>());
    }
}

}  // namespace ygltf
