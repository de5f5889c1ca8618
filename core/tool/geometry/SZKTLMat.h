#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMVector4.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartPyramid {

// A material of the scene side; the key of every material map, so its field
// order decides the order in which converters emit materials.
struct SZKTLMat
{
    using CZKIMVector4 = ZKIM::GeometryPrimitiveResource::CZKIMVector4;
    using SZKLGZkgClr = ZKSmartZkg::SZKLGZkgClr;

    // `type` of the material under which line segments are kept as step lines.
    static constexpr std::int32_t kStepLineType = 5;

    std::int32_t type = 0;
    std::wstring name;
    std::wstring albedoTexture;
    std::wstring normalTexture;
    SZKLGZkgClr albedoColor{255, 255, 255, 255};
    double metalness = 0.0;
    double roughness = 1.0;
    double specular = 0.5;
    double normalScale = 1.0;
    double translucent = 0.0;
    bool twoSidedFace = false;
    bool castWorldShadow = true;
    bool castShadow = true;
    std::wstring aoMapTexture;
    bool emission = false;
    SZKLGZkgClr emissionColor{255, 255, 255, 255};
    double emissionPower = 1.0;
    std::wstring emissionTexture;
    bool lightmap = false;
    double lightmapIntensity = 1.0;
    std::wstring lightmapTexture;
    bool planarReflection = false;
    double plnReflectDis = -1.0;
    bool geometryInflation = false;
    double geometryInflationCoefficient = 1.0;
    std::int32_t materialMask = -1;
    bool comTransparent = false;
    bool wokeflow = false;
    std::int32_t order = 0;
    float transparent = 1.0f;
    float transparentPow = 1.0f;
    float lightmapScale = 0.5f;
    std::wstring diffuseTexture;
    bool deferred = true;
    bool pretrans = false;
    bool onlyTextureColor = false;
    bool texturePbrMat = false;
    bool flatNormal = false;
    float virSize = 2.0f;
    std::wstring virTexture;
    bool virEdgeLine = false;
    CZKIMVector4 uvTrans{1.0, 1.0, 0.0, 0.0};  // scale u, scale v, offset u, offset v
    std::wstring metalRoughImage;
    std::vector<CZKIMVector4> preTransArea;
    CZKIMVector4 subsurfaceClr{-1.0, -1.0, -1.0, -1.0};  // all -1: unset
    CZKIMVector4 underwaterFogClr{-1.0, -1.0, -1.0, -1.0};
    bool alphaTest = false;
    SZKLGZkgClr diffuseColor{255, 255, 255, 255};
    SZKLGZkgClr specularColor{0, 0, 0, 255};
    double gloss = 0.0;

    // Field by field, with doubles in a total order (NaN after every number).
    bool operator<(const SZKTLMat& other) const;
    // The z-buffer priority that `geometryInflationCoefficient` holds as
    // priority x -0.01, rounded half away from zero; 0 without `geometryInflation`.
    std::int32_t ZBufferPriority() const;
};

}  // namespace ZKSmartPyramid
