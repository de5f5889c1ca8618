/*
 * Overlays one attribute on another: a value whose flag bit is set in the source replaces the
 * target's, and the rest of the target stays as it was. CopyFlaggedZkgValues moves the values that
 * materials also have, the others are assigned here, and the target's flag words then take over
 * the source's bits.
 */
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgAttrValues.h"

using ZKSmartZkg::SZKLGZkgAttr;

void CZKTLGeoTool::MergeZkgAttr(SZKLGZkgAttr& target, const SZKLGZkgAttr& source)
{
    using A = SZKLGZkgAttr;
    if (source.flags < 16 && source.extFlags < A::kAlbedoColor)
        return;

    const std::uint16_t f = source.flags;
    if (f & A::kColor)
        target.color = source.color;
    if (f & A::kZBufferPriority)
        target.zbufferPriority = source.zbufferPriority;
    if (f & A::kTexture)
        target.texture = source.texture;
    if (f & A::kProperties) {
        // Two flagged maps are joined key by key, with the source winning on a shared key; an
        // unflagged target map counts as unset and is replaced whole.
        if (target.flags & A::kProperties) {
            for (const auto& [key, value] : source.properties)
                target.properties[key] = value;
        } else {
            target.properties = source.properties;
        }
    }
    // Done only now, since the test above needs the target's old properties bit.
    target.flags |= f & (A::kColor | A::kZBufferPriority | A::kTexture | A::kProperties);

    const std::uint32_t e = source.extFlags;
    ZKSmartTool::CopyFlaggedZkgValues(source, target);
    if (e & A::kAlbedoColor)
        target.albedoColor = source.albedoColor;
    if (e & A::kNormalTexture)
        target.normalTexture = source.normalTexture;
    if (e & A::kAoMapTexture)
        target.aoMapTexture = source.aoMapTexture;
    if (e & A::kEmission)
        target.emissionTexture = source.emissionTexture;
    if (e & A::kLightmap)
        target.lightmapTexture = source.lightmapTexture;
    // Every ext bit of the source is set, the bit-only ones (two-sided, shadows) included.
    target.extFlags |= e & ~(A::kAlbedoColor - 1);
}
