#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/SceneValues.h"
#include "core/tool/util/SZKTLRgbaImage.h"
#include "platform/zkg/SZKLGZkgGeo.h"

// Appearance records of the scene model. Texture slots point at textures of the
// same scene group; the sampling beside a slot belongs to the material.
namespace ygltf {

// Float RGBA pixels, row after row.
struct SceneFloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;
};

struct SceneTexture {
    std::string name;
    // File path or name of the image; "inlines" for an image read from a "data:" URI.
    std::string path;
    // Free text carried in the image's extras under "exFlag".
    std::string exFlag;
    // Pixels to be written; width or height 0 when there are none.
    ZKSmartTool::SZKTLRgbaImage ldr;
    // Filled by the reader from float image data.
    SceneFloatImage hdr;
    // Filled by the reader from 8-bit image data; may be handed out before the
    // scene group is destroyed.
    std::unique_ptr<ZKSmartZkg::SZKLGZkgGeoImage> image;
};

// How one material slot samples its texture.
struct SceneTextureInfo {
    // 1 repeat, 2 clamp to edge, 3 mirrored repeat.
    int wrapS = 1;
    int wrapT = 1;
    // 1 linear, 2 nearest.
    int magFilter = 1;
    // 1 linear, 2 nearest, 3 linear-mipmap-linear, 4 nearest-mipmap-nearest,
    // 5 linear-mipmap-nearest, 6 nearest-mipmap-linear.
    int minFilter = 3;
    // Normal-map scale for the normal slot, occlusion strength for the occlusion slot.
    float factor = 1.0f;

    bool IsDefaultSampling() const { return wrapS == 1 && wrapT == 1 && magFilter == 1 && minFilter == 3; }
};

struct ScenePbrMetalRough {
    SceneVec4 baseColor{1, 1, 1, 1};
    float metallic = 0;
    float roughness = 1;
    SceneTexture* baseColorTexture = nullptr;
    SceneTexture* metalRoughTexture = nullptr;
    std::unique_ptr<SceneTextureInfo> baseColorInfo;
    std::unique_ptr<SceneTextureInfo> metalRoughInfo;
};

struct ScenePbrSpecGloss {
    SceneVec4 diffuse{0, 0, 0, 1};
    SceneVec3 specular{0, 0, 0};
    float glossiness = 1;
    SceneTexture* diffuseTexture = nullptr;
    SceneTexture* specGlossTexture = nullptr;
    std::unique_ptr<SceneTextureInfo> diffuseInfo;
    std::unique_ptr<SceneTextureInfo> specGlossInfo;
};

struct SceneMaterial {
    std::string name;
    SceneVec3 emission{0, 0, 0};
    SceneTexture* emissionTexture = nullptr;
    std::unique_ptr<SceneTextureInfo> emissionInfo;
    std::unique_ptr<ScenePbrMetalRough> pbrMetalRough;
    std::unique_ptr<ScenePbrSpecGloss> pbrSpecGloss;
    SceneTexture* occlusionTexture = nullptr;
    SceneTexture* normalTexture = nullptr;
    std::unique_ptr<SceneTextureInfo> occlusionInfo;
    std::unique_ptr<SceneTextureInfo> normalInfo;
    bool doubleSided = true;
    // 0 opaque, 1 mask, 2 blend.
    int alphaMode = 0;

    // Engine settings carried in the material's "extras" (SceneMaterialExtras.h).
    int zbufferPriority = 0;
    bool useTexturePbrMat = false;
    float emissionScale = 1.0f;
    float specular = 0.5f;
    float normalScale = 1.0f;
    float translucent = 0.0f;
    bool castWorldShadow = true;
    bool castShadow = true;
    std::string aoMapTxtFile;
    bool lightMap = false;
    float lightMapIntensity = 1.0f;
    std::string lightMapTxtFile;
    bool planarReflection = false;
    float plnReflectDis = -1.0f;
    std::int32_t materialMask = -1;
    bool deferredRender = true;
    float virSize = 2.0f;
    std::string virTxtFile;
    bool edgeLine = false;
    SceneVec4 uvTrans{1, 1, 0, 0};
    SceneVec4 subsurfaceColor{-1, -1, -1, -1};
    SceneVec4 underwaterFogColor{-1, -1, -1, -1};
};

}  // namespace ygltf
