/*
 * Orders attributes so that they can serve as keys. The two flag words are compared first; only
 * when both are equal are the fields looked at, and then just those whose bit is set. The helpers
 * return a negative, zero or positive number, and the first result other than zero decides.
 */
#include "platform/zkg/SZKLGZkgAttr.h"

#include <tuple>

#include "platform/zkg/StrictOrder.h"

namespace ZKSmartZkg {
namespace {

constexpr double kPbrTolerance = 1e-6;

int compareColor(const SZKLGZkgClr& a, const SZKLGZkgClr& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Needs only operator<. A NaN would come out equal to everything and break the order, so
// floating-point fields go through compareTotal or compareSnapped instead.
template <typename T>
int compareValue(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareTransf(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& a,
                  const ZKIM::GeometryPrimitiveResource::CZKIMTransf& b)
{
    const auto left = a.GetMatrixData();
    const auto right = b.GetMatrixData();
    for (std::size_t i = 0; i < left.size(); ++i)
        if (int c = compareTotal(left[i], right[i]))
            return c;
    return 0;
}

int compareProperties(const std::map<std::wstring, std::wstring>& a, const std::map<std::wstring, std::wstring>& b)
{
    // Comparing sizes first lets the loop test only the end of the left map. It also means that a
    // map with fewer entries sorts first, whatever its keys are.
    if (int c = compareValue(a.size(), b.size()))
        return c;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (int c = left->first.compare(right->first))
            return c;
        if (int c = left->second.compare(right->second))
            return c;
    }
    return 0;
}

// Snapping to a grid keeps equality transitive. With a plain difference limit of 1e-6, 0 would
// equal 8e-7 and 8e-7 would equal 1.6e-6, yet 0 and 1.6e-6 would differ, which a sorted container
// cannot handle.
int comparePbr(double a, double b)
{
    return compareSnapped(a, b, kPbrTolerance);
}

// Both attributes carry the same flag words here.
int compareFlaggedFields(const SZKLGZkgAttr& a, const SZKLGZkgAttr& b)
{
    using A = SZKLGZkgAttr;
    const std::uint16_t f = a.flags;
    const std::uint32_t e = a.extFlags;
    int c = 0;
    // A clear bit skips the comparison, so leftover values in an unused field never separate two
    // attributes. The sequence of these tests is part of the order.
    if ((f & A::kColor) && (c = compareColor(a.color, b.color)))
        return c;
    if ((f & A::kZBufferPriority) && (c = compareValue(a.zbufferPriority, b.zbufferPriority)))
        return c;
    if ((f & A::kTexture) && (c = a.texture.compare(b.texture)))
        return c;
    if ((f & A::kAuxLevel) && (c = compareValue(a.auxLevel, b.auxLevel)))
        return c;
    if ((f & A::kTransf) && (c = compareTransf(a.transf, b.transf)))
        return c;
    if ((f & A::kProperties) && (c = compareProperties(a.properties, b.properties)))
        return c;
    // One bit covers both fields, so they are compared together; kEmission and kLightmap below
    // work the same way.
    if (f & A::kAuxFloatCode) {
        if ((c = compareValue(a.auxCode, b.auxCode)) || (c = compareTotal(a.auxFloat, b.auxFloat)))
            return c;
    }
    if ((e & A::kAlbedoColor) && (c = compareColor(a.albedoColor, b.albedoColor)))
        return c;
    if ((e & A::kNormalTexture) && (c = a.normalTexture.compare(b.normalTexture)))
        return c;
    if ((e & A::kMetalness) && (c = comparePbr(a.metalness, b.metalness)))
        return c;
    if ((e & A::kRoughness) && (c = comparePbr(a.roughness, b.roughness)))
        return c;
    if ((e & A::kSpecular) && (c = comparePbr(a.specular, b.specular)))
        return c;
    if ((e & A::kNormalScale) && (c = comparePbr(a.normalScale, b.normalScale)))
        return c;
    if ((e & A::kTranslucent) && (c = comparePbr(a.translucent, b.translucent)))
        return c;
    if ((e & A::kAoMapTexture) && (c = a.aoMapTexture.compare(b.aoMapTexture)))
        return c;
    if (e & A::kEmission) {
        if ((c = compareColor(a.emissionColor, b.emissionColor)) ||
            (c = a.emissionTexture.compare(b.emissionTexture)) || (c = comparePbr(a.emissionPower, b.emissionPower)))
            return c;
    }
    if (e & A::kLightmap) {
        if ((c = comparePbr(a.lightmapIntensity, b.lightmapIntensity)) ||
            (c = a.lightmapTexture.compare(b.lightmapTexture)))
            return c;
    }
    if ((e & A::kPlnReflectDis) && (c = comparePbr(a.plnReflectDis, b.plnReflectDis)))
        return c;
    // Compared as unsigned, so the default -1 becomes 0xFFFFFFFF and sorts after every other mask.
    if (e & A::kMaterialMask)
        return compareValue(static_cast<std::uint32_t>(a.materialMask), static_cast<std::uint32_t>(b.materialMask));
    return 0;
}

}  // namespace

// Red decides first and alpha last: (1, 9, 9, 255) sorts before (2, 0, 0, 0).
bool SZKLGZkgClr::operator<(const SZKLGZkgClr& other) const
{
    return std::tie(r, g, b, a) < std::tie(other.r, other.g, other.b, other.a);
}

bool SZKLGZkgClr::operator==(const SZKLGZkgClr& other) const
{
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

bool SZKLGZkgAttr::operator<(const SZKLGZkgAttr& other) const
{
    // Settling the flag words here is what lets compareFlaggedFields test the bits of one side
    // only. An attribute with flags 0x10 sorts before one with 0x80, whatever their fields hold.
    if (flags != other.flags)
        return flags < other.flags;
    if (extFlags != other.extFlags)
        return extFlags < other.extFlags;
    // No bit that carries a field: every such attribute is the same key.
    if (flags < 16 && extFlags < kAlbedoColor)
        return false;
    return compareFlaggedFields(*this, other) < 0;
}

}  // namespace ZKSmartZkg
