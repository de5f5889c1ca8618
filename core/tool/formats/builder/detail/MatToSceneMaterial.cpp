/*
 * Converts engine materials into materials of the scene being written, one per distinct SZKTLMat.
 * ToSceneMaterial answers from the cache or adds a material to the scene and has fillMaterial fill
 * it. Texture slots go through ToSceneTexture, while the extras files are placed by
 * PlaceTextureFile and kept by name. The scene must exist before the first uncached call.
 */
#include "core/tool/formats/builder/detail/SenceSaveSteps.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::detail {

using ZKSmartPyramid::SZKTLMat;

namespace {

// Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 becomes 1.
float channel(std::uint8_t value) { return static_cast<float>(value / 255.0); }

ygltf::SceneVec4 toVec4(const SZKTLMat::CZKIMVector4& value)
{
    return {static_cast<float>(value[0]), static_cast<float>(value[1]), static_cast<float>(value[2]),
            static_cast<float>(value[3])};
}

ygltf::SceneTexture* optionalTexture(SZKTLGltfSenceState& state, const std::wstring& source)
{
    // An empty slot gives a null texture, and no scene texture is requested for it.
    return source.empty() ? nullptr : ToSceneTexture(state, source);
}

// The name an extras file is referred to by; the file is placed like a texture.
std::string extrasFileName(SZKTLGltfSenceState& state, const std::wstring& source)
{
    // An empty slot keeps an empty name, which the reading side's setExtrasFile skips.
    if (source.empty())
        return {};
    std::wstring resolved;
    return CZKTLStrTool::CvtWStrToUtf8(PlaceTextureFile(state, source, resolved));
}

void fillMaterial(SZKTLGltfSenceState& state, const SZKTLMat& mat, ygltf::SceneMaterial& out)
{
    // Without emission the new material keeps its default colour, scale and texture, even if the
    // record holds other values.
    if (mat.emission) {
        out.emission = {channel(mat.emissionColor.r), channel(mat.emissionColor.g), channel(mat.emissionColor.b)};
        out.emissionTexture = optionalTexture(state, mat.emissionTexture);
        out.emissionScale = static_cast<float>(mat.emissionPower);
    }
    // With texturePbrMat set, no metal-rough block is written, so the base colour, its textures,
    // metalness and roughness are left out. useTexturePbrMat below records that choice.
    if (!mat.texturePbrMat) {
        auto pbr = std::make_unique<ygltf::ScenePbrMetalRough>();
        pbr->baseColor = {channel(mat.albedoColor.r), channel(mat.albedoColor.g), channel(mat.albedoColor.b),
                          channel(mat.albedoColor.a)};
        pbr->baseColorTexture = optionalTexture(state, mat.albedoTexture);
        pbr->metalRoughTexture = optionalTexture(state, mat.metalRoughImage);
        pbr->metallic = static_cast<float>(mat.metalness);
        pbr->roughness = static_cast<float>(mat.roughness);
        out.pbrMetalRough = std::move(pbr);
    }
    out.normalTexture = optionalTexture(state, mat.normalTexture);
    out.doubleSided = mat.twoSidedFace;
    // Alpha test wins when both flags are set. SceneMaterialToMat reads 1 back as alphaTest and 2
    // as comTransparent.
    out.alphaMode = mat.alphaTest ? 1 : mat.comTransparent ? 2 : 0;
    out.zbufferPriority = mat.ZBufferPriority();
    out.useTexturePbrMat = mat.texturePbrMat;
    out.specular = static_cast<float>(mat.specular);
    out.normalScale = static_cast<float>(mat.normalScale);
    out.translucent = static_cast<float>(mat.translucent);
    out.castWorldShadow = mat.castWorldShadow;
    out.castShadow = mat.castShadow;
    out.aoMapTxtFile = extrasFileName(state, mat.aoMapTexture);
    out.lightMapTxtFile = extrasFileName(state, mat.lightmapTexture);
    out.virTxtFile = extrasFileName(state, mat.virTexture);
    out.lightMap = mat.lightmap;
    out.lightMapIntensity = static_cast<float>(mat.lightmapIntensity);
    out.planarReflection = mat.planarReflection;
    out.plnReflectDis = static_cast<float>(mat.plnReflectDis);
    out.materialMask = mat.materialMask;
    out.deferredRender = mat.deferred;
    out.virSize = mat.virSize;
    out.edgeLine = mat.virEdgeLine;
    out.uvTrans = toVec4(mat.uvTrans);
    out.subsurfaceColor = toVec4(mat.subsurfaceClr);
    out.underwaterFogColor = toVec4(mat.underwaterFogClr);
}

}  // namespace

ygltf::SceneMaterial* ToSceneMaterial(SZKTLGltfSenceState& state, const SZKTLMat& mat)
{
    const auto cached = state.materialCache.find(mat);
    if (cached != state.materialCache.end())
        return cached->second;
    // The scene owns the material. Its address stays valid when the vector grows, because only the
    // unique_ptr moves, so the cache can hold a plain pointer.
    ygltf::SceneMaterial* made =
        state.scene->materials.emplace_back(std::make_unique<ygltf::SceneMaterial>()).get();
    fillMaterial(state, mat, *made);
    // Cached only once filled, so an exception in fillMaterial leaves no half-filled material to
    // be found later.
    state.materialCache.emplace(mat, made);
    return made;
}

}  // namespace ZKSmartTool::detail
