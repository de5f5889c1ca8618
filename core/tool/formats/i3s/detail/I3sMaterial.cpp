/*
 * Reads colours, shininess and transparency from the definition's params, has CZKTLGeoTool turn
 * them into metalness and roughness, and stores the result in a default-constructed material.
 */
#include "core/tool/formats/i3s/detail/I3sMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartTool::i3s {
namespace {

// A colour component in 0..1 as a byte, truncated; values outside 0..1 are clamped.
std::uint8_t toByte(double component)
{
    // The negated comparison also sends NaN to 0, since NaN compares false with everything.
    if (!(component > 0.0))
        return 0;
    if (component >= 1.0)
        return 255;
    return static_cast<std::uint8_t>(component * 255.0);
}

// Three numbers, or white.
ZKIM::GeometryPrimitiveResource::CZKIMVector colourOf(const CZKTLJson& value)
{
    if (!value.IsArray() || value.GetArySize() != 3)
        return ZKIM::GeometryPrimitiveResource::CZKIMVector(1.0, 1.0, 1.0);
    return ZKIM::GeometryPrimitiveResource::CZKIMVector(value[0].AsDouble(), value[1].AsDouble(), value[2].AsDouble());
}

constexpr double kUnsetTolerance = 1e-6;

}  // namespace

ZKSmartPyramid::SZKTLMat materialFromDefinition(const CZKTLJson& definition)
{
    ZKSmartPyramid::SZKTLMat material;
    const CZKTLJson params = definition[L"params"];
    const auto diffuse = colourOf(params[L"diffuse"]);
    const auto specular = colourOf(params[L"specular"]);
    const double shininess = params[L"shininess"].AsDouble();
    const double transparency = params[L"transparency"].AsDouble();

    // Shininess 1024 gives log2(1024) / 10 = 1; the lower limit of 1 keeps the logarithm from
    // going negative.
    const double glossiness = std::log2(std::max(shininess, 1.0)) / 10.0;
    double metallic = 0.0;
    double roughness = 1.0;
    CZKTLGeoTool::ConvertToMetallicRoughness(diffuse, specular, glossiness, metallic, roughness);

    material.albedoColor.r = toByte(diffuse.GetX());
    material.albedoColor.g = toByte(diffuse.GetY());
    material.albedoColor.b = toByte(diffuse.GetZ());
    // Transparency 0.25 gives alpha 0.75 * 255 = 191.25, cut to 191. Transparency 0 leaves alpha
    // and the flag at their defaults.
    if (transparency != 0.0) {
        material.albedoColor.a = toByte(1.0 - transparency);
        material.comTransparent = true;
    }
    // Metalness within the tolerance of 0, and roughness within it of 1, is not written, so the
    // field keeps its default.
    if (std::fabs(metallic) > kUnsetTolerance)
        material.metalness = metallic;
    if (std::fabs(roughness - 1.0) > kUnsetTolerance)
        material.roughness = roughness;
    material.twoSidedFace = true;
    return material;
}

}  // namespace ZKSmartTool::i3s
