#pragma once

#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartTool {

// Copies the plain values the attribute's ext bits mark as set into a target
// with fields of the same names (another attribute or a material). Textures
// and bit-only settings are the caller's: they differ between targets.
template <class Target>
void CopyFlaggedZkgValues(const ZKSmartZkg::SZKLGZkgAttr& attr, Target& target)
{
    using A = ZKSmartZkg::SZKLGZkgAttr;
    const std::uint32_t e = attr.extFlags;
    if (e & A::kMetalness)
        target.metalness = attr.metalness;
    if (e & A::kRoughness)
        target.roughness = attr.roughness;
    if (e & A::kSpecular)
        target.specular = attr.specular;
    if (e & A::kNormalScale)
        target.normalScale = attr.normalScale;
    if (e & A::kTranslucent)
        target.translucent = attr.translucent;
    if (e & A::kEmission) {
        target.emissionColor = attr.emissionColor;
        target.emissionPower = attr.emissionPower;
    }
    if (e & A::kLightmap)
        target.lightmapIntensity = attr.lightmapIntensity;
    if (e & A::kPlnReflectDis)
        target.plnReflectDis = attr.plnReflectDis;
    if (e & A::kMaterialMask)
        target.materialMask = attr.materialMask;
}

}  // namespace ZKSmartTool
