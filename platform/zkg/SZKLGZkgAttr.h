#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartZkg {

// A colour of four bytes; a == 255 is opaque. Read as one little-endian word,
// alpha is the top byte.
struct SZKLGZkgClr
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    SZKLGZkgClr() = default;
    SZKLGZkgClr(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    bool operator<(const SZKLGZkgClr& other) const;
    bool operator==(const SZKLGZkgClr& other) const;
    bool operator!=(const SZKLGZkgClr& other) const { return !(*this == other); }
};

// Appearance of a geometry. A field carries a value only when its bit is set
// in `flags` or `extFlags`; comparison and merging ignore the others.
struct SZKLGZkgAttr
{
    // Bits of `flags`.
    static constexpr std::uint16_t kColor = 0x10;
    static constexpr std::uint16_t kZBufferPriority = 0x40;
    static constexpr std::uint16_t kTexture = 0x80;
    static constexpr std::uint16_t kAuxFloatCode = 0x200;
    static constexpr std::uint16_t kAuxLevel = 0x400;
    static constexpr std::uint16_t kTransf = 0x4000;
    static constexpr std::uint16_t kProperties = 0x8000;
    // Bits of `extFlags`.
    static constexpr std::uint32_t kAlbedoColor = 0x20000;
    static constexpr std::uint32_t kNormalTexture = 0x40000;
    static constexpr std::uint32_t kMetalness = 0x80000;
    static constexpr std::uint32_t kRoughness = 0x100000;
    static constexpr std::uint32_t kSpecular = 0x200000;
    static constexpr std::uint32_t kNormalScale = 0x400000;
    static constexpr std::uint32_t kTranslucent = 0x800000;
    static constexpr std::uint32_t kNotTwoSided = 0x1000000;
    static constexpr std::uint32_t kNoWorldShadow = 0x2000000;
    static constexpr std::uint32_t kNoShadow = 0x4000000;
    static constexpr std::uint32_t kAoMapTexture = 0x8000000;
    static constexpr std::uint32_t kEmission = 0x10000000;
    static constexpr std::uint32_t kLightmap = 0x20000000;
    static constexpr std::uint32_t kPlnReflectDis = 0x40000000;
    static constexpr std::uint32_t kMaterialMask = 0x80000000;

    std::uint16_t flags = 0;
    SZKLGZkgClr color;
    std::uint32_t zbufferPriority = 0;
    std::wstring texture;
    float auxFloat = 0.0f;
    std::uint8_t auxCode = 0;
    std::uint8_t auxLevel = 0;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    std::map<std::wstring, std::wstring> properties;
    std::uint32_t extFlags = 0;
    SZKLGZkgClr albedoColor;
    std::wstring normalTexture;
    double metalness = 0.0;
    double roughness = 1.0;
    double specular = 0.5;
    double normalScale = 1.0;
    double translucent = 0.0;
    std::wstring aoMapTexture;
    SZKLGZkgClr emissionColor;
    std::wstring emissionTexture;
    double emissionPower = 1.0;
    double lightmapIntensity = 1.0;
    std::wstring lightmapTexture;
    double plnReflectDis = -1.0;
    std::int32_t materialMask = -1;

    // Strict weak order over the fields whose bits are set; the PBR doubles are
    // compared on a 2e-6 grid, so values within 1e-6 of a grid point are equal.
    bool operator<(const SZKLGZkgAttr& other) const;
};

}  // namespace ZKSmartZkg
