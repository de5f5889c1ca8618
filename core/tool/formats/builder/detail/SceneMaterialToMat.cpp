/*
 * Builds an engine material record from a material of the loaded scene. SceneMaterialToMat looks
 * in the cache first; otherwise it fills emission, the metal-rough block, flags and extras in turn
 * and stores the result. Several steps write only values that differ from a default, so the record
 * passed in supplies the rest. Texture paths are resolved once and shared through the state.
 */
#include "core/tool/formats/builder/detail/SceneMaterialToMat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/formats/builder/detail/RootRelativePath.h"
#include "core/tool/formats/builder/detail/TruncToInt.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::detail {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartPyramid::SZKTLMat;

// Texture path the scene reader gives an image read from a "data:" uri: the
// image comes from the file itself and has no file of its own.
const std::string kInlineImagePath = "inlines";

std::uint8_t colorByte(float component)
{
    // Clamping keeps out-of-range components from wrapping in the byte: 1.5 gives 255 and -0.2
    // gives 0.
    return static_cast<std::uint8_t>(std::clamp(TruncToInt(component * 255.0), 0, 255));
}

CZKIMVector4 toVector4(const ygltf::SceneVec4& value)
{
    return CZKIMVector4(value[0], value[1], value[2], value[3]);
}

// The texture's file as a path below the root folder, computed once per texture;
// "" without a texture or a file.
const std::wstring& texturePath(SZKTLGltfSenceState& state, const ygltf::SceneTexture* texture)
{
    // Static, so that a reference can be returned when there is no texture.
    static const std::wstring none;
    if (!texture)
        return none;
    // The entry is added empty and stays so for inline images and refused uris, so those are not
    // resolved again. References into a std::map survive later insertions.
    const auto [entry, added] = state.loadedTexturePaths.try_emplace(texture);
    if (added && !texture->path.empty() && texture->path != kInlineImagePath)
        entry->second = RootRelativePath(state.relDir, CZKTLStrTool::CvtUtf8ToWStr(texture->path));
    return entry->second;
}

// The texture's path, or the name of its decoded image when it has no file.
void setTexture(SZKTLGltfSenceState& state, const ygltf::SceneTexture* texture, std::wstring& path,
                std::wstring& imageName)
{
    // The path is written before the image name. fillPbr relies on this order when it passes the
    // same string for both.
    path = texturePath(state, texture);
    if (!path.empty())
        return;
    const auto image = state.images.find(texture);
    if (image != state.images.end())
        imageName = image->second->name;
}

// Names of engine texture files carried in the extras lie beside the document.
void setExtrasFile(const SZKTLGltfSenceState& state, const std::string& name, std::wstring& path)
{
    // relDir ends with "/", so "ao.img" in "/models/" becomes "/models/ao.img". An empty name
    // leaves the slot as it was.
    if (!name.empty())
        path = state.relDir + CZKTLStrTool::CvtUtf8ToWStr(name);
}

void fillEmission(SZKTLGltfSenceState& state, const ygltf::SceneMaterial& material, SZKTLMat& mat)
{
    const auto& emission = material.emission;
    // A black emission with scale 1 counts as none and leaves the record's emission fields alone.
    // The tolerance absorbs float rounding of the scale.
    if (emission[0] != 0 || emission[1] != 0 || emission[2] != 0 ||
        std::fabs(material.emissionScale - 1.0) >= 1e-6) {
        mat.emission = true;
        mat.emissionColor = {colorByte(emission[0]), colorByte(emission[1]), colorByte(emission[2]), 255};
        mat.emissionPower = material.emissionScale;
    }
    const std::wstring& path = texturePath(state, material.emissionTexture);
    // A texture alone also turns emission on; colour and power then stay as the record had them.
    if (!path.empty()) {
        mat.emissionTexture = path;
        mat.emission = true;
    }
}

void fillPbr(SZKTLGltfSenceState& state, const ygltf::ScenePbrMetalRough& pbr, SZKTLMat& mat)
{
    const auto& color = pbr.baseColor;
    // White leaves the record's own colour in place. Otherwise alpha starts at 255 and the next
    // test replaces it, so an alpha of 0.4 ends as 102.
    if (color[0] != 1 || color[1] != 1 || color[2] != 1)
        mat.albedoColor = {colorByte(color[0]), colorByte(color[1]), colorByte(color[2]), 255};
    if (color[3] != 1)
        mat.albedoColor.a = colorByte(color[3]);
    if (pbr.baseColorTexture)
        setTexture(state, pbr.baseColorTexture, mat.albedoTexture, mat.name);
    // This slot has no separate name field, so an image without a file puts its name where the
    // path would go.
    if (pbr.metalRoughTexture)
        setTexture(state, pbr.metalRoughTexture, mat.metalRoughImage, mat.metalRoughImage);
    mat.metalness = pbr.metallic;
    mat.roughness = pbr.roughness;
}

void fillExtras(const SZKTLGltfSenceState& state, const ygltf::SceneMaterial& material, SZKTLMat& mat)
{
    // A priority of 2 gives a coefficient of -0.02. Zero leaves both inflation fields untouched.
    if (material.zbufferPriority != 0) {
        mat.geometryInflation = true;
        mat.geometryInflationCoefficient = material.zbufferPriority * -0.01;
    }
    // These values are copied even at their defaults, so they replace what the caller's record
    // held.
    mat.texturePbrMat = material.useTexturePbrMat;
    mat.specular = material.specular;
    mat.normalScale = material.normalScale;
    mat.translucent = material.translucent;
    mat.castWorldShadow = material.castWorldShadow;
    mat.castShadow = material.castShadow;
    mat.lightmap = material.lightMap;
    mat.lightmapIntensity = material.lightMapIntensity;
    mat.planarReflection = material.planarReflection;
    mat.plnReflectDis = material.plnReflectDis;
    mat.materialMask = material.materialMask;
    mat.deferred = material.deferredRender;
    mat.virSize = material.virSize;
    mat.virEdgeLine = material.edgeLine;
    mat.uvTrans = toVector4(material.uvTrans);
    mat.subsurfaceClr = toVector4(material.subsurfaceColor);
    mat.underwaterFogClr = toVector4(material.underwaterFogColor);
    setExtrasFile(state, material.aoMapTxtFile, mat.aoMapTexture);
    setExtrasFile(state, material.lightMapTxtFile, mat.lightmapTexture);
    setExtrasFile(state, material.virTxtFile, mat.virTexture);
}

}  // namespace

void SceneMaterialToMat(SZKTLGltfSenceState& state, const ygltf::SceneMaterial& material, SZKTLMat& mat)
{
    // Materials are keyed by address, so they must stay alive and in place while the cache is
    // used.
    const auto cached = state.loadedMaterials.find(&material);
    if (cached != state.loadedMaterials.end()) {
        // Replaces the whole record, including fields the caller had set; callers put their own
        // values in afterwards, as AddGeometry does.
        mat = cached->second;
        return;
    }
    fillEmission(state, material, mat);
    if (material.pbrMetalRough)
        fillPbr(state, *material.pbrMetalRough, mat);
    if (material.normalTexture)
        mat.normalTexture = texturePath(state, material.normalTexture);
    mat.twoSidedFace = material.doubleSided;
    // Any other mode leaves both flags as they came in.
    if (material.alphaMode == 1)
        mat.alphaTest = true;
    else if (material.alphaMode == 2)
        mat.comTransparent = true;
    fillExtras(state, material, mat);
    // The stored copy includes whatever the first caller's record held in fields not written here.
    state.loadedMaterials.emplace(&material, mat);
}

}  // namespace ZKSmartTool::detail
