/*
 * Orders materials so they can be map keys, and overlays one material on another. The ordering
 * walks through the fields one after another and stops at the first difference, so two materials
 * share a map entry only when all compared fields agree. MergeMat works the other way round: it
 * treats a source field at its default as not set and leaves the target's value in place.
 */
#include "core/tool/geometry/SZKTLMat.h"

#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/zkg/StrictOrder.h"

namespace ZKSmartPyramid {
namespace {

using ZKSmartZkg::compareTotal;

// Needs only operator<. NaN would come out equal to every number here, so metalness, roughness and
// similar values go through compareTotal instead.
template <typename T>
int compareValue(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareVector4(const SZKTLMat::CZKIMVector4& a, const SZKTLMat::CZKIMVector4& b)
{
    for (int i = 0; i < 4; ++i)
        if (int c = compareTotal(a[i], b[i]))
            return c;
    return 0;
}

// The shorter list sorts first whatever it contains. Equal sizes are also what allows the loop to
// index both lists with one counter.
int compareAreas(const std::vector<SZKTLMat::CZKIMVector4>& a, const std::vector<SZKTLMat::CZKIMVector4>& b)
{
    if (int c = compareValue(a.size(), b.size()))
        return c;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (int c = compareVector4(a[i], b[i]))
            return c;
    return 0;
}

// Field by field; the first difference decides.
int compareMaterials(const SZKTLMat& a, const SZKTLMat& b)
{
    // A field added to the material has to be compared in this chain as well; otherwise materials
    // that differ only in it fall together in every map keyed by material, and one of them is
    // lost.
    if (int c = compareValue(a.type, b.type))
        return c;
    if (int c = a.name.compare(b.name))
        return c;
    if (int c = a.albedoTexture.compare(b.albedoTexture))
        return c;
    if (int c = a.normalTexture.compare(b.normalTexture))
        return c;
    if (int c = a.metalRoughImage.compare(b.metalRoughImage))
        return c;
    if (int c = compareValue(a.albedoColor, b.albedoColor))
        return c;
    if (int c = compareTotal(a.metalness, b.metalness))
        return c;
    if (int c = compareTotal(a.roughness, b.roughness))
        return c;
    if (int c = compareTotal(a.specular, b.specular))
        return c;
    if (int c = compareTotal(a.normalScale, b.normalScale))
        return c;
    if (int c = compareTotal(a.translucent, b.translucent))
        return c;
    if (int c = compareValue(a.twoSidedFace, b.twoSidedFace))
        return c;
    if (int c = compareValue(a.castWorldShadow, b.castWorldShadow))
        return c;
    if (int c = compareValue(a.castShadow, b.castShadow))
        return c;
    if (int c = a.aoMapTexture.compare(b.aoMapTexture))
        return c;
    if (int c = compareValue(a.emission, b.emission))
        return c;
    if (int c = compareValue(a.emissionColor, b.emissionColor))
        return c;
    if (int c = compareTotal(a.emissionPower, b.emissionPower))
        return c;
    if (int c = a.emissionTexture.compare(b.emissionTexture))
        return c;
    if (int c = compareValue(a.lightmap, b.lightmap))
        return c;
    if (int c = compareTotal(a.lightmapIntensity, b.lightmapIntensity))
        return c;
    if (int c = a.lightmapTexture.compare(b.lightmapTexture))
        return c;
    if (int c = compareValue(a.planarReflection, b.planarReflection))
        return c;
    if (int c = compareTotal(a.plnReflectDis, b.plnReflectDis))
        return c;
    if (int c = compareValue(a.geometryInflation, b.geometryInflation))
        return c;
    if (int c = compareTotal(a.geometryInflationCoefficient, b.geometryInflationCoefficient))
        return c;
    // Compared as unsigned, so -1 becomes 4294967295 and sorts after every other mask.
    if (int c = compareValue(static_cast<std::uint32_t>(a.materialMask), static_cast<std::uint32_t>(b.materialMask)))
        return c;
    if (int c = compareValue(a.comTransparent, b.comTransparent))
        return c;
    if (int c = compareValue(a.wokeflow, b.wokeflow))
        return c;
    if (int c = compareValue(a.order, b.order))
        return c;
    if (int c = compareTotal(a.transparent, b.transparent))
        return c;
    if (int c = compareTotal(a.transparentPow, b.transparentPow))
        return c;
    if (int c = compareTotal(a.lightmapScale, b.lightmapScale))
        return c;
    if (int c = a.diffuseTexture.compare(b.diffuseTexture))
        return c;
    if (int c = compareValue(a.deferred, b.deferred))
        return c;
    if (int c = compareValue(a.pretrans, b.pretrans))
        return c;
    if (int c = compareValue(a.onlyTextureColor, b.onlyTextureColor))
        return c;
    if (int c = compareValue(a.texturePbrMat, b.texturePbrMat))
        return c;
    if (int c = compareValue(a.flatNormal, b.flatNormal))
        return c;
    if (int c = compareTotal(a.virSize, b.virSize))
        return c;
    if (int c = a.virTexture.compare(b.virTexture))
        return c;
    if (int c = compareValue(a.virEdgeLine, b.virEdgeLine))
        return c;
    if (int c = compareVector4(a.uvTrans, b.uvTrans))
        return c;
    if (int c = compareVector4(a.subsurfaceClr, b.subsurfaceClr))
        return c;
    if (int c = compareVector4(a.underwaterFogClr, b.underwaterFogClr))
        return c;
    if (int c = compareValue(a.alphaTest, b.alphaTest))
        return c;
    if (int c = compareValue(a.diffuseColor, b.diffuseColor))
        return c;
    if (int c = compareValue(a.specularColor, b.specularColor))
        return c;
    if (int c = compareTotal(a.gloss, b.gloss))
        return c;
    if (int c = compareAreas(a.preTransArea, b.preTransArea))
        return c;
    // Zero means equal in every field above, which a map treats as the same key.
    return 0;
}

// How far a number must be from its default before MergeMat takes it as set.
constexpr double kDefaultTolerance = 1e-6;

// All four channels must be 255, so white with a lower fourth channel already counts as a colour
// of its own.
bool isWhite(const ZKSmartZkg::SZKLGZkgClr& color)
{
    return color == ZKSmartZkg::SZKLGZkgClr(255, 255, 255, 255);
}

}  // namespace

bool SZKTLMat::operator<(const SZKTLMat& other) const
{
    return compareMaterials(*this, other) < 0;
}

std::int32_t SZKTLMat::ZBufferPriority() const
{
    // A positive coefficient gives a negative priority: 0.5 becomes -50. lround rounds halves away
    // from zero, so 0.125 gives -12.5 and then -13. The coefficient has no effect while
    // geometryInflation is off.
    return geometryInflation ? static_cast<std::int32_t>(std::lround(geometryInflationCoefficient * -100.0)) : 0;
}

}  // namespace ZKSmartPyramid

// Overlays `source` on `target`. Since a default counts as not set, a source cannot bring a field
// back to its default: a target roughness of 0.3 stays 0.3 under a source with 1.0. Fields not
// handled here, such as name and type, remain the target's.
void CZKTLGeoTool::MergeMat(ZKSmartPyramid::SZKTLMat& target, const ZKSmartPyramid::SZKTLMat& source)
{
    using ZKSmartPyramid::kDefaultTolerance;
    if (!ZKSmartPyramid::isWhite(source.albedoColor))
        target.albedoColor = source.albedoColor;
    if (source.geometryInflation) {
        target.geometryInflation = true;
        target.geometryInflationCoefficient = source.geometryInflationCoefficient;
    }
    // The UV transform belongs to the texture and travels with it; a source without an albedo
    // texture leaves both alone, even if its uvTrans differs.
    if (!source.albedoTexture.empty()) {
        target.albedoTexture = source.albedoTexture;
        target.uvTrans = source.uvTrans;
    }
    if (!source.normalTexture.empty())
        target.normalTexture = source.normalTexture;
    // The numbers below follow one pattern, each with its own default: 0 here, 1 for roughness and
    // normalScale, 0.5 for specular. A roughness of 1.0000005 is within the tolerance and is
    // ignored, and so is NaN, because its comparison is false.
    if (std::abs(source.metalness) > kDefaultTolerance)
        target.metalness = source.metalness;
    if (std::abs(source.roughness - 1.0) > kDefaultTolerance)
        target.roughness = source.roughness;
    if (std::abs(source.specular - 0.5) > kDefaultTolerance)
        target.specular = source.specular;
    if (std::abs(source.normalScale - 1.0) > kDefaultTolerance)
        target.normalScale = source.normalScale;
    if (std::abs(source.translucent) > kDefaultTolerance)
        target.translucent = source.translucent;
    // Flags move in one direction only: a source can switch two-sided faces on, but not off again.
    if (source.twoSidedFace)
        target.twoSidedFace = true;
    // Casting shadows is the default, so here only false is carried over.
    if (!source.castWorldShadow)
        target.castWorldShadow = false;
    if (!source.castShadow)
        target.castShadow = false;
    if (!source.aoMapTexture.empty())
        target.aoMapTexture = source.aoMapTexture;
    // The emission values are taken as a group once the source emits, without testing each one: an
    // empty emissionTexture in the source replaces the target's texture.
    if (source.emission) {
        target.emission = true;
        target.emissionColor = source.emissionColor;
        target.emissionPower = source.emissionPower;
        target.emissionTexture = source.emissionTexture;
    }
    // The same group rule applies: intensity and texture are replaced together.
    if (source.lightmap) {
        target.lightmap = true;
        target.lightmapIntensity = source.lightmapIntensity;
        target.lightmapTexture = source.lightmapTexture;
    }
    if (source.planarReflection) {
        target.planarReflection = true;
        target.plnReflectDis = source.plnReflectDis;
    }
    // -1 stands for no mask; 0 is a real value and overrides the target.
    if (source.materialMask != -1)
        target.materialMask = source.materialMask;
    if (source.comTransparent)
        target.comTransparent = true;
}
