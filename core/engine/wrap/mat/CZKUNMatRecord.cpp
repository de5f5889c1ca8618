/*
 * Copies a whole material record into an engine material and back, one accessor call per field.
 * Writing pushes the fields through the setters, some of which act only while a state such as
 * emission or blending is on, so the sequence of calls decides what arrives. Reading asks the
 * getters, which report fixed values for members whose state is off, so a record need not come
 * back as it went in. Records hold texture paths as wide strings and the material takes UTF-8, so
 * paths are converted in both directions.
 */
#include "core/engine/wrap/mat/CZKUNMat.h"

#include "core/tool/util/CZKTLStrTool.h"

using ZKSmartPyramid::SZKTLMat;

namespace ZKSmartUnigine {

namespace {

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }
std::wstring wide(const std::string& text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

}  // namespace

// Each gate state is applied just before the members it gates.
void CZKUNMat::SetMat(const SZKTLMat& mat) {
    SetAlbedoTexture(utf8(mat.albedoTexture));
    SetNormalTexture(utf8(mat.normalTexture));
    SetAlbedoColor(mat.albedoColor);
    SetMetalness(mat.metalness);
    SetRoughness(mat.roughness);
    SetSpecular(mat.specular);
    SetNormalScale(mat.normalScale);
    SetTranslucent(mat.translucent);
    EnableTwoSidedFace(mat.twoSidedFace);
    EnableCastWorldShadow(mat.castWorldShadow);
    EnableCastShadow(mat.castShadow);
    SetAOMapTexture(utf8(mat.aoMapTexture));
    EnableEmission(mat.emission);
    SetEmissionColor(mat.emissionColor);
    SetEmissionPower(mat.emissionPower);
    SetEmissionTexture(utf8(mat.emissionTexture));
    EnableLightmap(mat.lightmap);
    SetLightmapIntensity(mat.lightmapIntensity);
    SetLightmapTexture(utf8(mat.lightmapTexture));
    EnablePlanarReflection(mat.planarReflection);
    SetPlnReflectDis(mat.plnReflectDis);
    EnableGeometryInflation(mat.geometryInflation);
    SetGeometryInflationCoefficient(mat.geometryInflationCoefficient);
    // The cast keeps the bit pattern, so a record's -1 becomes 0xffffffff, and the cast back in
    // GetMat restores -1.
    SetMaterialMask(std::uint32_t(mat.materialMask));
    // Must follow SetAlbedoColor, which turns blending on for an alpha such as 128. A record with
    // that alpha and comTransparent false ends up unblended only because this call comes later.
    EnableComTransparent(mat.comTransparent);
    EnableWokeflow(mat.wokeflow);
    SetOrder(mat.order);
    SetTransparent(mat.transparent);
    SetTransparentPow(mat.transparentPow);
    // Shares its stored value with SetLightmapIntensity, so the later call wins: intensity 4.0
    // with scale 0.75 reads back as 0.75 for both.
    SetLightmapScale(mat.lightmapScale);
    SetDiffuseTexture(utf8(mat.diffuseTexture));
    EnableDeferred(mat.deferred);
    SetSubsurfaceClr(mat.subsurfaceClr);
    SetUnderwaterFogClr(mat.underwaterFogClr);
    // Clearing the alpha test would also end the blending set above.
    if (mat.alphaTest) EnableAlphaTest(true);
    SetDiffuseColor(mat.diffuseColor);
    SetSpecularColor(mat.specularColor);
    SetGloss(mat.gloss);
}

// Overwrites only the fields assigned here; others, such as name and virSize, keep what the caller
// put in them.
void CZKUNMat::GetMat(SZKTLMat& mat) const {
    mat.albedoTexture = wide(GetAlbedoTexture());
    mat.normalTexture = wide(GetNormalTexture());
    mat.albedoColor = GetAlbedoColor();
    mat.metalness = GetMetalness();
    mat.roughness = GetRoughness();
    mat.specular = GetSpecular();
    mat.normalScale = GetNormalScale();
    mat.translucent = GetTranslucent();
    mat.twoSidedFace = IsTwoSidedFace();
    mat.castWorldShadow = IsCastWorldShadow();
    mat.castShadow = IsCastShadow();
    mat.aoMapTexture = wide(GetAOMapTexture());
    mat.emission = IsEmission();
    mat.emissionColor = GetEmissionColor();
    mat.emissionPower = GetEmissionPower();
    mat.emissionTexture = wide(GetEmissionTexture());
    mat.lightmap = IsLightmap();
    mat.lightmapIntensity = GetLightmapIntensity();
    mat.lightmapTexture = wide(GetLightmapTexture());
    mat.planarReflection = IsPlanarReflection();
    mat.plnReflectDis = GetPlnReflectDis();
    mat.geometryInflation = IsGeometryInflation();
    mat.geometryInflationCoefficient = GetGeometryInflationCoefficient();
    mat.materialMask = std::int32_t(GetMaterialMask());
    mat.comTransparent = IsComTransparent();
    mat.wokeflow = IsWorkeflow();
    mat.order = GetOrder();
    mat.transparent = float(GetTransparent());
    mat.transparentPow = float(GetTransparentPow());
    mat.lightmapScale = float(GetLightmapScale());
    mat.diffuseTexture = wide(GetDiffuseTexture());
    mat.deferred = IsDeferred();
    mat.subsurfaceClr = GetSubsurfaceClr();
    mat.underwaterFogClr = GetUnderwaterFogClr();
    mat.alphaTest = IsAlphaTest();
    mat.diffuseColor = GetDiffuseColor();
    mat.specularColor = GetSpecularColor();
    mat.gloss = GetGloss();
}

}  // namespace ZKSmartUnigine
