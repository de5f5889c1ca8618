#pragma once

// One engine material, configured without the engine's material interface:
// states, parameters (numbers, colours, vectors, texts) and textures looked up
// by their engine names, and the material's own flags. An absent name is
// skipped: setters change nothing and getters give the stated default. A
// gated member does nothing while its state is off (the value is lost, not
// kept for later) and its getter gives the default. Copies share the material;
// every member but construction, assignment and IsValid needs one.
#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/engine/Materials.h"
#include "platform/geomodel/CZKIMVector4.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

class CZKUNMat {
public:
    using CZKIMVector4 = ZKIM::GeometryPrimitiveResource::CZKIMVector4;
    using SZKLGZkgClr = ZKSmartZkg::SZKLGZkgClr;

    enum EZKUNTransparentType { TransparentNone = 0, TransparentAlphaTest = 1, TransparentBlend = 2 };
    // The engine's blend factors.
    enum EZKUNBlendInfo {
        BlendNone = 0,
        BlendZero,
        BlendSrcColor,
        BlendOne,
        BlendOneMinusSrcColor,
        BlendSrcAlpha,
        BlendOneMinusSrcAlpha,
        BlendDestColor,
        BlendOneMinusDestColor,
        BlendDestAlpha,
        BlendOneMinusDestAlpha
    };

    CZKUNMat() = default;
    explicit CZKUNMat(const Unigine::Ptr<Unigine::Material>& material);

    bool IsValid() const;
    std::wstring GetName() const;
    std::string GetUGuid() const;
    void SetPath(const std::string& path);
    bool Save();
    // The engine material, for the engine layer's own classes.
    const Unigine::Ptr<Unigine::Material>& GetMatPtr() const { return material_; }

    // Applies the record's material fields in a fixed order (gates first, then
    // what they gate); blending set by comTransparent survives unless alphaTest is set.
    void SetMat(const ZKSmartPyramid::SZKTLMat& mat);
    // Overwrites those fields with the material's values; the others keep theirs.
    void GetMat(ZKSmartPyramid::SZKTLMat& mat) const;

    // States: true only for the engine value 1.
    void SetState(const std::string& name, bool enabled);
    void EnableEmission(bool enabled);
    bool IsEmission() const;
    void EnableWokeflow(bool enabled);
    bool IsWorkeflow() const;
    void EnableLightmap(bool enabled);
    bool IsLightmap() const;
    void EnablePlanarReflection(bool enabled);
    bool IsPlanarReflection() const;
    void EnableGeometryInflation(bool enabled);
    bool IsGeometryInflation() const;
    void EnableDeferred(bool enabled);
    bool IsDeferred() const;
    void EnablePretrans(bool enabled);
    bool IsPretrans() const;
    // Also sets the blend factors: (3, 1) on, (5, 6) off.
    void EnableOnlyTextureColor(bool enabled);
    bool IsOnlyTextureColor() const;
    void EnableTexturePbrMat(bool enabled);
    bool IsOnlyTexturePbrMat() const;
    void SetVirEdgeLine(bool enabled);
    bool GetVirEdgeLine() const;
    void EnableVegetation(bool enabled);
    bool IsVegetation() const;

    // Material flags.
    void EnableTwoSidedFace(bool enabled);
    void SetTwoSided(bool enabled);
    bool IsTwoSidedFace() const;
    void EnableCastShadow(bool enabled);
    void SetCastShadow(bool enabled);
    bool IsCastShadow() const;
    void EnableCastWorldShadow(bool enabled);
    void SetCastWorldShadow(bool enabled);
    bool IsCastWorldShadow() const;
    void SetDepthMask(bool enabled);
    void SetOrder(int order);
    int GetOrder() const;
    void SetTransparentType(EZKUNTransparentType type);
    EZKUNTransparentType GetTransparentType() const;
    void SetBlendFunc(EZKUNBlendInfo src, EZKUNBlendInfo dst);
    void GetBlendFunc(EZKUNBlendInfo& src, EZKUNBlendInfo& dst) const;
    // On: blending with factors (5, 6); off: no transparency, factors kept.
    void EnableComTransparent(bool enabled);
    bool IsComTransparent() const;
    void EnableAlphaTest(bool enabled);
    bool IsAlphaTest() const;

    // Number parameters, stored as floats; 0 when absent or gated off.
    void SetMetalness(double value);
    double GetMetalness() const;
    void SetRoughness(double value);
    double GetRoughness() const;
    void SetSpecular(double value);
    double GetSpecular() const;
    void SetNormalScale(double value);
    double GetNormalScale() const;
    void SetTranslucent(double value);
    double GetTranslucent() const;
    void SetGloss(double value);
    double GetGloss() const;
    void SetEmissionPower(double value);
    double GetEmissionPower() const;
    // Intensity and scale are one engine parameter.
    void SetLightmapIntensity(double value);
    double GetLightmapIntensity() const;
    void SetLightmapScale(double value);
    double GetLightmapScale() const;
    void SetGeometryInflationCoefficient(double value);
    double GetGeometryInflationCoefficient() const;
    // Written only while blending.
    void SetTransparent(double value);
    double GetTransparent() const;
    void SetTransparentPow(double value);
    double GetTransparentPow() const;
    void SetVirSize(float value);
    float GetVirSize() const;
    void EnableFlatNormal(bool enabled);
    bool IsFlatNormal() const;

    // Text parameters.
    void SetPlnReflectDis(double distance);
    double GetPlnReflectDis() const;
    // Written as "0x" and eight hexadecimal digits.
    void SetMaterialMask(std::uint32_t mask);
    std::uint32_t GetMaterialMask() const;

    // Colours; a byte comes back as it was written.
    // Alpha below 255 turns blending on first.
    void SetAlbedoColor(const SZKLGZkgClr& colour);
    SZKLGZkgClr GetAlbedoColor() const;
    void SetEmissionColor(const SZKLGZkgClr& colour);
    SZKLGZkgClr GetEmissionColor() const;
    void SetDiffuseColor(const SZKLGZkgClr& colour);
    SZKLGZkgClr GetDiffuseColor() const;
    void SetSpecularColor(const SZKLGZkgClr& colour);
    SZKLGZkgClr GetSpecularColor() const;

    void SetUVTrans(const CZKIMVector4& value);
    CZKIMVector4 GetUVTrans() const;
    void SetSubsurfaceClr(const CZKIMVector4& value);
    CZKIMVector4 GetSubsurfaceClr() const;
    void SetUnderwaterFogClr(const CZKIMVector4& value);
    CZKIMVector4 GetUnderwaterFogClr() const;

    // Texture files (UTF-8): "" sets the texture's default file, and the
    // getters answer "" for the default file.
    void SetAlbedoTexture(const std::string& path);
    std::string GetAlbedoTexture() const;
    void SetDiffuseTexture(const std::string& path);
    std::string GetDiffuseTexture() const;
    void SetNormalTexture(const std::string& path);
    std::string GetNormalTexture() const;
    void SetShadingTexture(const std::string& path);
    std::string GetShadingTexture() const;
    void SetEmissionTexture(const std::string& path);
    std::string GetEmissionTexture() const;
    void SetLightmapTexture(const std::string& path);
    std::string GetLightmapTexture() const;
    void SetVirTexture(const std::string& path);
    std::string GetVirTexture() const;
    // Also switches the state "ao_map": off for "", on otherwise.
    void SetAOMapTexture(const std::string& path);
    std::string GetAOMapTexture() const;
    // "shading" from an image file with its blue channel moved to red.
    void SetMetalRoughImage(const std::string& path);

    // Texture images; the Set*TextureImage members always answer true.
    bool SetAlbedoTextureImage(const CZKUNImage& image);
    bool SetDiffuseTextureImage(const CZKUNImage& image);
    bool SetLightmapTextureImage(const CZKUNImage& image);
    void SetAlbedoImage(const CZKUNImage& image);
    void SetPreTransImage(const CZKUNImage& image);
    // A one-row float image, one pixel per area.
    void SetPreTransArea(const std::vector<CZKIMVector4>& areas);

private:
    bool GetState(const std::string& name) const;
    void SetParamVal(const char* name, double value);
    void GetParamVal(const char* name, double& value) const;
    bool SetParamVec(const char* name, const SZKLGZkgClr& colour);
    void GetParamVec(const char* name, SZKLGZkgClr& colour) const;
    bool SetParamVec4(const char* name, const CZKIMVector4& value);
    void GetParamVec4(const char* name, CZKIMVector4& value) const;
    // The parameter's value, fallback when absent.
    SZKLGZkgClr ColourOr(const char* name, const SZKLGZkgClr& fallback) const;
    CZKIMVector4 Vector4Or(const char* name, const CZKIMVector4& fallback) const;
    void SetParamText(const char* name, const std::string& text);
    std::string GetParamText(const char* name) const;
    void SetTextureFile(const char* name, const std::string& path);
    void GetTextureFile(const char* name, std::string& path, const std::string& defaultFile) const;
    void SetTextureImage(const char* name, const CZKUNImage& image);
    // The number, 0 when absent (or while the gate state is off).
    double ParamVal(const char* name) const;
    double GatedParamVal(const char* gate, const char* name) const;
    // The texture's file, "" for its default file.
    std::string TextureFile(const char* name) const;

    Unigine::Ptr<Unigine::Material> material_;
};

}  // namespace ZKSmartUnigine
