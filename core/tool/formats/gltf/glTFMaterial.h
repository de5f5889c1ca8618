#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFProperty.h"

namespace ygltf {

// A reference from a material to a texture.
struct glTFTextureInfo : glTFProperty {
    int index = -1;
    int texCoord = 0;
};

struct glTFMaterialNormalTextureInfo : glTFTextureInfo {
    float scale = 1.0f;
};

struct glTFMaterialOcclusionTextureInfo : glTFTextureInfo {
    float strength = 1.0f;
};

struct glTFMaterialPbrMetallicRoughness : glTFProperty {
    std::array<float, 4> baseColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<glTFTextureInfo> baseColorTexture;
    float metallicFactor = 1.0f;
    std::unique_ptr<glTFTextureInfo> metallicRoughnessTexture;
    float roughnessFactor = 1.0f;
};

// "KHR_materials_pbrSpecularGlossiness".
struct glTFMaterialPbrSpecularGlossiness : glTFProperty {
    std::array<float, 4> diffuseFactor{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<glTFTextureInfo> diffuseTexture;
    float glossinessFactor = 1.0f;
    std::array<float, 3> specularFactor{1.0f, 1.0f, 1.0f};
    std::unique_ptr<glTFTextureInfo> specularGlossinessTexture;
};

enum class glTFMaterialAlphaMode : int {
    NotSet = -1,
    Opaque = 0,
    Mask = 1,
    Blend = 2,
};

struct glTFMaterial : glTFChildOfRootProperty {
    float alphaCutoff = 0.5f;
    glTFMaterialAlphaMode alphaMode = glTFMaterialAlphaMode::Opaque;
    bool doubleSided = false;
    std::array<float, 3> emissiveFactor{0.0f, 0.0f, 0.0f};
    std::unique_ptr<glTFTextureInfo> emissiveTexture;
    std::unique_ptr<glTFMaterialNormalTextureInfo> normalTexture;
    std::unique_ptr<glTFMaterialOcclusionTextureInfo> occlusionTexture;
    std::unique_ptr<glTFMaterialPbrMetallicRoughness> pbrMetallicRoughness;
    // Typed form of the member of the same name inside "extensions".
    std::unique_ptr<glTFMaterialPbrSpecularGlossiness> KHR_materials_pbrSpecularGlossiness;
};

// Pairs an image with a sampler.
struct glTFTexture : glTFChildOfRootProperty {
    int sampler = -1;
    int source = -1;
};

enum class glTFImageMimeType : int {
    NotSet = -1,
    ImageJpeg = 0,
    ImagePng = 1,
};

// Pixels of a decoded image, row by row with interleaved channels: `bytes`
// for ordinary images, `floats` for high-dynamic-range ones.
struct glTFImageData {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<float> floats;
};

struct glTFImage : glTFChildOfRootProperty {
    int bufferView = -1;
    glTFImageMimeType mimeType = glTFImageMimeType::NotSet;
    // A file name relative to the document, or a "data:" URI.
    std::string uri;
    // Filled once the image has been decoded; never in JSON.
    glTFImageData data;
};

// OpenGL filter and wrap codes.
enum class glTFSamplerMagFilter : int {
    NotSet = -1,
    Nearest = 9728,
    Linear = 9729,
};

enum class glTFSamplerMinFilter : int {
    NotSet = -1,
    Nearest = 9728,
    Linear = 9729,
    NearestMipmapNearest = 9984,
    LinearMipmapNearest = 9985,
    NearestMipmapLinear = 9986,
    LinearMipmapLinear = 9987,
};

enum class glTFSamplerWrapS : int {
    NotSet = -1,
    ClampToEdge = 33071,
    MirroredRepeat = 33648,
    Repeat = 10497,
};

enum class glTFSamplerWrapT : int {
    NotSet = -1,
    ClampToEdge = 33071,
    MirroredRepeat = 33648,
    Repeat = 10497,
};

struct glTFSampler : glTFChildOfRootProperty {
    glTFSamplerMagFilter magFilter = glTFSamplerMagFilter::NotSet;
    glTFSamplerMinFilter minFilter = glTFSamplerMinFilter::NotSet;
    glTFSamplerWrapS wrapS = glTFSamplerWrapS::Repeat;
    glTFSamplerWrapT wrapT = glTFSamplerWrapT::Repeat;
};

}  // namespace ygltf
