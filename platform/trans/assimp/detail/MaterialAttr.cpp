/*
 * Translates an Assimp material into the native attribute record. Each property is queried on its
 * own, and a colour or PBR factor sets its flag bit only when the query succeeds. Texture
 * references go through the shared TextureStreams, which stores the image and returns its name; an
 * empty name leaves the texture's flag unset.
 */
#include "platform/trans/assimp/detail/MaterialAttr.h"

#include <assimp/material.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ZKSmartTrans {
namespace detail {

namespace {

using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgClr;

std::uint8_t toByte(float value)
{
    // Clamped first, because a value above 1 would wrap in a byte; 0.5 gives 127.5, which rounds
    // to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SZKLGZkgClr toClr(const aiColor4D& colour, float alpha)
{
    return SZKLGZkgClr(toByte(colour.r), toByte(colour.g), toByte(colour.b), toByte(alpha));
}

// The first texture of the first type that has one.
std::string textureReference(const aiMaterial& material, std::initializer_list<aiTextureType> types)
{
    for (aiTextureType type : types) {
        aiString path;
        // An entry with an empty path counts as no texture, so the search goes on to the next
        // type.
        if (material.GetTexture(type, 0, &path) == AI_SUCCESS && path.length > 0)
            return path.C_Str();
    }
    return std::string();
}

// A material emits when its emissive colour has a component above zero or its emissive texture
// could be stored. Beside a texture a given colour is kept even if black; only an absent one
// becomes white.
void addEmission(const aiMaterial& material, TextureStreams& textures, SZKLGZkgAttr& attr)
{
    aiColor4D colour(0.0f, 0.0f, 0.0f, 1.0f);
    const bool hasColour = aiGetMaterialColor(&material, AI_MATKEY_COLOR_EMISSIVE, &colour) == AI_SUCCESS;
    const bool glows = hasColour && (colour.r > 0.0f || colour.g > 0.0f || colour.b > 0.0f);
    attr.emissionTexture = textures.Add(textureReference(material, {aiTextureType_EMISSIVE, aiTextureType_EMISSION_COLOR}));
    if (!glows && attr.emissionTexture.empty())
        return;
    if (!hasColour)
        colour = aiColor4D(1.0f, 1.0f, 1.0f, 1.0f);  // a texture alone glows at its own strength
    attr.extFlags |= SZKLGZkgAttr::kEmission;
    attr.emissionColor = toClr(colour, 1.0f);
    float intensity = 1.0f;
    if (material.Get(AI_MATKEY_EMISSIVE_INTENSITY, intensity) == AI_SUCCESS)
        attr.emissionPower = intensity;
}

}  // namespace

SZKLGZkgAttr MaterialAttr(const aiMaterial& material, TextureStreams& textures)
{
    using A = SZKLGZkgAttr;
    A attr;
    // Opacity, where a format gives it, is the alpha; glTF gives the base colour's alpha there too.
    float opacity = 1.0f;
    const bool hasOpacity = material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS;
    aiColor4D colour;
    if (aiGetMaterialColor(&material, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS) {
        attr.flags |= A::kColor;
        // With an opacity of 0.5, the colour (1, 0.5, 0.25) becomes (255, 128, 64, 128); without
        // one the colour's own alpha is used.
        attr.color = toClr(colour, hasOpacity ? opacity : colour.a);
    }
    if (aiGetMaterialColor(&material, AI_MATKEY_BASE_COLOR, &colour) == AI_SUCCESS) {
        attr.extFlags |= A::kAlbedoColor;
        attr.albedoColor = toClr(colour, hasOpacity ? opacity : colour.a);
    }
    // Shared by both queries below; each uses it only after its own success, so metalness cannot
    // leak into roughness.
    float factor = 0.0f;
    if (material.Get(AI_MATKEY_METALLIC_FACTOR, factor) == AI_SUCCESS) {
        attr.extFlags |= A::kMetalness;
        attr.metalness = factor;
    }
    if (material.Get(AI_MATKEY_ROUGHNESS_FACTOR, factor) == AI_SUCCESS) {
        attr.extFlags |= A::kRoughness;
        attr.roughness = factor;
    }

    attr.texture = textures.Add(textureReference(material, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR}));
    if (!attr.texture.empty())
        attr.flags |= A::kTexture;
    attr.normalTexture = textures.Add(textureReference(material, {aiTextureType_NORMALS, aiTextureType_NORMAL_CAMERA}));
    if (!attr.normalTexture.empty())
        attr.extFlags |= A::kNormalTexture;

    // The flag is a negative: a material that says nothing counts as two-sided, and only an
    // explicit 0 sets it.
    int twoSided = 1;
    if (material.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS && twoSided == 0)
        attr.extFlags |= A::kNotTwoSided;
    addEmission(material, textures, attr);
    return attr;
}

}  // namespace detail
}  // namespace ZKSmartTrans
