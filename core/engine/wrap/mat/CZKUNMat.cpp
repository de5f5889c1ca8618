/*
 * Translates plain values into the named states, parameters and textures of one engine material,
 * and back. Parameters and textures are looked up by name on every call; a negative index means
 * the material lacks the name, and the call then leaves everything as it was. Getters build on
 * this by filling in a default first and letting the lookup overwrite it. Some values are guarded
 * by a state or by the transparency type, so the guard has to be switched on before the value is
 * set. Nothing is cached here: the engine material holds all the data.
 */
#include "core/engine/wrap/mat/CZKUNMat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/tool/util/CZKTLStrTool.h"

using Unigine::Image;
using Unigine::Material;
using Unigine::Ptr;
using Unigine::Math::vec4;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kWhite = "core/textures/common/white.dds";

// The file a texture shows when it is given no path.
std::string defaultTextureFile(const char* texture) {
    // SetTextureFile stores this answer for an empty path and TextureFile compares against it, so
    // setting an empty path reads back as empty. Both must keep using the same function.
    if (std::strcmp(texture, "normal") == 0) return "core/textures/common/normal.dds";
    if (std::strcmp(texture, "ambient_occlusion") == 0) return "core/textures/common/red.dds";
    return kWhite;
}

const ZKSmartZkg::SZKLGZkgClr kWhiteColour(255, 255, 255, 255);
const ZKSmartZkg::SZKLGZkgClr kBlackColour(0, 0, 0, 255);
// Returned for an absent vector parameter. A parameter that really holds -1 in all four components
// looks the same to the caller.
const ZKIM::GeometryPrimitiveResource::CZKIMVector4 kUnsetVector(-1, -1, -1, -1);

std::uint8_t toByte(float component) {
    // Rounding matters for the way back: a byte divided by 255 and multiplied again can land just
    // below the whole number, and plain truncation would then lose one. Clamping first keeps the
    // cast in range, so 1.5 gives 255 and -0.2 gives 0.
    return static_cast<std::uint8_t>(std::lround(std::clamp(component * 255.0f, 0.0f, 255.0f)));
}

}  // namespace

CZKUNMat::CZKUNMat(const Ptr<Material>& material) : material_(material) {}

bool CZKUNMat::IsValid() const { return bool(material_); }

std::wstring CZKUNMat::GetName() const { return CZKTLStrTool::CvtUtf8ToWStr(material_->getName()); }

std::string CZKUNMat::GetUGuid() const { return material_->getGUID().getString(); }

void CZKUNMat::SetPath(const std::string& path) { material_->setFilePath(path.c_str(), 0); }

bool CZKUNMat::Save() { return material_->save() != 0; }

// States.

void CZKUNMat::SetState(const std::string& name, bool enabled) { material_->setState(name.c_str(), enabled ? 1 : 0); }

// A state may hold values other than 0 and 1. A value of 2 reads as off here, and so also blocks
// the setters guarded by that state.
bool CZKUNMat::GetState(const std::string& name) const { return material_->getState(name.c_str()) == 1; }

void CZKUNMat::EnableEmission(bool enabled) { SetState("emission", enabled); }
bool CZKUNMat::IsEmission() const { return GetState("emission"); }
void CZKUNMat::EnableWokeflow(bool enabled) { SetState("workflow", enabled); }
bool CZKUNMat::IsWorkeflow() const { return GetState("workflow"); }
void CZKUNMat::EnableLightmap(bool enabled) { SetState("lightmap", enabled); }
bool CZKUNMat::IsLightmap() const { return GetState("lightmap"); }
void CZKUNMat::EnablePlanarReflection(bool enabled) { SetState("planar_reflection", enabled); }
bool CZKUNMat::IsPlanarReflection() const { return GetState("planar_reflection"); }
void CZKUNMat::EnableGeometryInflation(bool enabled) { SetState("geometry_inflation", enabled); }
bool CZKUNMat::IsGeometryInflation() const { return GetState("geometry_inflation"); }
void CZKUNMat::EnableDeferred(bool enabled) { SetState("deferred", enabled); }
bool CZKUNMat::IsDeferred() const { return GetState("deferred"); }
void CZKUNMat::EnablePretrans(bool enabled) { SetState("pretrans", enabled); }
bool CZKUNMat::IsPretrans() const { return GetState("pretrans"); }

// Switching off does not restore earlier blend factors; it always writes the usual alpha pair. The
// transparency type is not touched in either direction. While this is on, IsComTransparent answers
// false, because the factors are no longer that pair.
void CZKUNMat::EnableOnlyTextureColor(bool enabled) {
    if (enabled) SetBlendFunc(BlendOne, BlendZero);
    else SetBlendFunc(BlendSrcAlpha, BlendOneMinusSrcAlpha);
    SetState("textureColor", enabled);
}
bool CZKUNMat::IsOnlyTextureColor() const { return GetState("textureColor"); }

void CZKUNMat::EnableTexturePbrMat(bool enabled) { SetState("texturePbrMat", enabled); }
bool CZKUNMat::IsOnlyTexturePbrMat() const { return GetState("texturePbrMat"); }
void CZKUNMat::SetVirEdgeLine(bool enabled) { SetState("edge_line", enabled); }
bool CZKUNMat::GetVirEdgeLine() const { return GetState("edge_line"); }
void CZKUNMat::EnableVegetation(bool enabled) { SetState("vegetation", enabled); }
bool CZKUNMat::IsVegetation() const { return GetState("vegetation"); }

// Flags.

void CZKUNMat::EnableTwoSidedFace(bool enabled) { material_->setTwoSided(enabled ? 1 : 0); }
void CZKUNMat::SetTwoSided(bool enabled) { EnableTwoSidedFace(enabled); }
bool CZKUNMat::IsTwoSidedFace() const { return material_->getTwoSided() == 1; }
void CZKUNMat::EnableCastShadow(bool enabled) { material_->setCastShadow(enabled ? 1 : 0); }
void CZKUNMat::SetCastShadow(bool enabled) { EnableCastShadow(enabled); }
bool CZKUNMat::IsCastShadow() const { return material_->getCastShadow() == 1; }
void CZKUNMat::EnableCastWorldShadow(bool enabled) { material_->setCastWorldShadow(enabled ? 1 : 0); }
void CZKUNMat::SetCastWorldShadow(bool enabled) { EnableCastWorldShadow(enabled); }
bool CZKUNMat::IsCastWorldShadow() const { return material_->getCastWorldShadow() == 1; }
void CZKUNMat::SetDepthMask(bool enabled) { material_->setDepthMask(enabled ? 1 : 0); }
void CZKUNMat::SetOrder(int order) { material_->setOrder(order); }
int CZKUNMat::GetOrder() const { return material_->getOrder(); }
void CZKUNMat::SetTransparentType(EZKUNTransparentType type) { material_->setTransparent(type); }

// The engine's number is cast without a range check, so a value outside the three enumerators
// comes through unchanged.
CZKUNMat::EZKUNTransparentType CZKUNMat::GetTransparentType() const {
    return static_cast<EZKUNTransparentType>(material_->getTransparent());
}

// The enumerators reach the engine as plain numbers, so their order in the header must stay in
// step with the engine's factors.
void CZKUNMat::SetBlendFunc(EZKUNBlendInfo src, EZKUNBlendInfo dst) { material_->setBlendFunc(src, dst); }

void CZKUNMat::GetBlendFunc(EZKUNBlendInfo& src, EZKUNBlendInfo& dst) const {
    src = static_cast<EZKUNBlendInfo>(material_->getBlendSrcFunc());
    dst = static_cast<EZKUNBlendInfo>(material_->getBlendDestFunc());
}

void CZKUNMat::EnableComTransparent(bool enabled) {
    if (!enabled) {
        // None, alpha test and blend share one setting, so this also ends an alpha test that was
        // on.
        SetTransparentType(TransparentNone);
        return;
    }
    SetTransparentType(TransparentBlend);
    SetBlendFunc(BlendSrcAlpha, BlendOneMinusSrcAlpha);
}

// All three parts must match: a material that blends with other factors, such as one and zero, is
// not counted.
bool CZKUNMat::IsComTransparent() const {
    EZKUNBlendInfo src, dst;
    GetBlendFunc(src, dst);
    return GetTransparentType() == TransparentBlend && src == BlendSrcAlpha && dst == BlendOneMinusSrcAlpha;
}

// Shares the transparency type with EnableComTransparent, so the last call wins. Passing false
// after blending was enabled leaves the material with no transparency at all.
void CZKUNMat::EnableAlphaTest(bool enabled) { SetTransparentType(enabled ? TransparentAlphaTest : TransparentNone); }
bool CZKUNMat::IsAlphaTest() const { return GetTransparentType() == TransparentAlphaTest; }

// Parameters.

void CZKUNMat::SetParamVal(const char* name, double value) {
    const int num = material_->findParameter(name);
    // Index 0 is a valid parameter, hence the test against negative values only. The value is
    // narrowed to float, so 0.1 reads back as roughly 0.1000000015.
    if (num >= 0) material_->setParameterFloat(num, float(value));
}

void CZKUNMat::GetParamVal(const char* name, double& value) const {
    const int num = material_->findParameter(name);
    // An absent parameter leaves the caller's value in place; ParamVal and GatedParamVal rely on
    // this for their 0.
    if (num >= 0) value = material_->getParameterFloat(num);
}

// Answers whether the parameter exists, which lets SetAlbedoColor fall back to a second name.
bool CZKUNMat::SetParamVec(const char* name, const SZKLGZkgClr& colour) {
    const int num = material_->findParameter(name);
    if (num < 0) return false;
    // Maps bytes to the range 0 to 1, so 51 is stored as 0.2 and 255 as 1.
    material_->setParameterFloat4(num, vec4(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                                            colour.a / 255.0f));
    return true;
}

void CZKUNMat::GetParamVec(const char* name, SZKLGZkgClr& colour) const {
    const int num = material_->findParameter(name);
    if (num < 0) return;
    const vec4 value = material_->getParameterFloat4(num);
    // Components outside 0 to 1 are clamped by toByte, so a brighter colour stored elsewhere comes
    // back as 255.
    colour = SZKLGZkgClr(toByte(value.x), toByte(value.y), toByte(value.z), toByte(value.w));
}

bool CZKUNMat::SetParamVec4(const char* name, const CZKIMVector4& value) {
    const int num = material_->findParameter(name);
    if (num < 0) return false;
    // Unlike SetParamVec, the components are stored unscaled, so negative values and values above
    // 1 are kept.
    material_->setParameterFloat4(num, vec4(float(value[0]), float(value[1]), float(value[2]), float(value[3])));
    return true;
}

void CZKUNMat::GetParamVec4(const char* name, CZKIMVector4& value) const {
    const int num = material_->findParameter(name);
    if (num < 0) return;
    const vec4 stored = material_->getParameterFloat4(num);
    value = CZKIMVector4(stored.x, stored.y, stored.z, stored.w);
}

void CZKUNMat::SetParamText(const char* name, const std::string& text) {
    const int num = material_->findParameter(name);
    if (num >= 0) material_->setParameter(num, text.c_str());
}

std::string CZKUNMat::GetParamText(const char* name) const {
    const int num = material_->findParameter(name);
    return num < 0 ? std::string() : std::string(material_->getParameter(num));
}

// With the gate off the answer is 0 even if the parameter still holds a number. That number is not
// erased and shows again once the gate is switched on.
double CZKUNMat::GatedParamVal(const char* gate, const char* name) const {
    double value = 0.0;
    if (GetState(gate)) GetParamVal(name, value);
    return value;
}

double CZKUNMat::ParamVal(const char* name) const {
    double value = 0.0;
    GetParamVal(name, value);
    return value;
}

void CZKUNMat::SetMetalness(double value) { SetParamVal("metalness", value); }
double CZKUNMat::GetMetalness() const { return ParamVal("metalness"); }
void CZKUNMat::SetRoughness(double value) { SetParamVal("roughness", value); }
double CZKUNMat::GetRoughness() const { return ParamVal("roughness"); }
void CZKUNMat::SetSpecular(double value) { SetParamVal("specular", value); }
double CZKUNMat::GetSpecular() const { return ParamVal("specular"); }
void CZKUNMat::SetNormalScale(double value) { SetParamVal("normal_scale", value); }
double CZKUNMat::GetNormalScale() const { return ParamVal("normal_scale"); }
void CZKUNMat::SetTranslucent(double value) { SetParamVal("translucent", value); }
double CZKUNMat::GetTranslucent() const { return ParamVal("translucent"); }
void CZKUNMat::SetGloss(double value) { SetParamVal("gloss", value); }
double CZKUNMat::GetGloss() const { return ParamVal("gloss"); }

void CZKUNMat::SetEmissionPower(double value) {
    // Emission must be enabled first: a power of 2 set before EnableEmission(true) is dropped and
    // has to be set again.
    if (IsEmission()) SetParamVal("emission_scale", value);
}
double CZKUNMat::GetEmissionPower() const { return GatedParamVal("emission", "emission_scale"); }

void CZKUNMat::SetLightmapIntensity(double value) {
    if (IsLightmap()) SetParamVal("lightmap_scale", value);
}
double CZKUNMat::GetLightmapIntensity() const { return GatedParamVal("lightmap", "lightmap_scale"); }
void CZKUNMat::SetLightmapScale(double value) { SetLightmapIntensity(value); }
double CZKUNMat::GetLightmapScale() const { return GetLightmapIntensity(); }

void CZKUNMat::SetGeometryInflationCoefficient(double value) {
    if (IsGeometryInflation()) SetParamVal("vertex_balloon", value);
}
double CZKUNMat::GetGeometryInflationCoefficient() const {
    return GatedParamVal("geometry_inflation", "vertex_balloon");
}

void CZKUNMat::SetTransparent(double value) {
    // Only the type is checked, not the blend factors, so SetTransparentType(TransparentBlend) is
    // enough to open this setter.
    if (GetTransparentType() == TransparentBlend) SetParamVal("transparent", value);
}
// Not guarded like the setter: the stored number is returned even when the material is not
// blending.
double CZKUNMat::GetTransparent() const { return ParamVal("transparent"); }
void CZKUNMat::SetTransparentPow(double value) {
    if (GetTransparentType() == TransparentBlend) SetParamVal("transparent_pow", value);
}
double CZKUNMat::GetTransparentPow() const { return ParamVal("transparent_pow"); }

void CZKUNMat::SetVirSize(float value) { SetParamVal("primitive_size", value); }
float CZKUNMat::GetVirSize() const { return float(ParamVal("primitive_size")); }
void CZKUNMat::EnableFlatNormal(bool enabled) { SetParamVal("normal_mode", enabled ? 1.0 : 0.0); }
// Any non-zero number counts as on, unlike the states, where only 1 does.
bool CZKUNMat::IsFlatNormal() const { return ParamVal("normal_mode") != 0.0; }

void CZKUNMat::SetPlnReflectDis(double distance) {
    if (!IsPlanarReflection()) return;
    char text[64];
    // Narrowing to float bounds the text: the largest float needs 39 digits before the point, so
    // sign, point, six decimals and terminator make 48 characters and fit the buffer. A full
    // double could need over 300. Six decimals also mean that 12.5 is stored as 12.500000 and that
    // 0.0000001 becomes zero.
    std::snprintf(text, sizeof text, "%f", double(float(distance)));
    SetParamText("reflection_distance", text);
}

double CZKUNMat::GetPlnReflectDis() const {
    float distance = 0.0f;  // kept when the text does not scan
    // An absent parameter gives an empty text, which does not scan, so it ends in the same 0 as a
    // closed gate.
    if (IsPlanarReflection()) std::sscanf(GetParamText("reflection_distance").c_str(), "%f", &distance);
    return distance;
}

void CZKUNMat::SetMaterialMask(std::uint32_t mask) {
    char text[16];
    // Always ten characters and a terminator: a mask of 5 becomes 0x00000005.
    std::snprintf(text, sizeof text, "0x%08x", unsigned(mask));
    SetParamText("material_mask", text);
}

std::uint32_t CZKUNMat::GetMaterialMask() const {
    unsigned mask = 0;  // kept when the text does not scan
    // The 0x prefix is part of the pattern, so a text such as ff without it does not scan and the
    // mask stays 0.
    std::sscanf(GetParamText("material_mask").c_str(), "0x%x", &mask);
    return mask;
}

// Colours and vectors.

void CZKUNMat::SetAlbedoColor(const SZKLGZkgClr& colour) {
    // Works in one direction only: a later colour with alpha 255 does not switch blending off
    // again. The call also replaces any alpha test and custom blend factors.
    if (colour.a < 255) EnableComTransparent(true);
    // The second name is tried only when the material has no parameter under the first.
    if (!SetParamVec("albedo_color", colour)) SetParamVec("albedo", colour);
}

CZKUNMat::SZKLGZkgClr CZKUNMat::GetAlbedoColor() const { return ColourOr("albedo_color", kWhiteColour); }

void CZKUNMat::SetEmissionColor(const SZKLGZkgClr& colour) {
    if (IsEmission()) SetParamVec("emission_color", colour);
}

CZKUNMat::SZKLGZkgClr CZKUNMat::GetEmissionColor() const {
    // White is returned while emission is off, whatever colour the parameter still holds.
    return IsEmission() ? ColourOr("emission_color", kWhiteColour) : kWhiteColour;
}

void CZKUNMat::SetDiffuseColor(const SZKLGZkgClr& colour) { SetParamVec("diffuse_color", colour); }
CZKUNMat::SZKLGZkgClr CZKUNMat::GetDiffuseColor() const { return ColourOr("diffuse_color", kWhiteColour); }
void CZKUNMat::SetSpecularColor(const SZKLGZkgClr& colour) { SetParamVec("specular_color", colour); }
CZKUNMat::SZKLGZkgClr CZKUNMat::GetSpecularColor() const { return ColourOr("specular_color", kBlackColour); }

void CZKUNMat::SetUVTrans(const CZKIMVector4& value) { SetParamVec4("uv_transform", value); }
CZKUNMat::CZKIMVector4 CZKUNMat::GetUVTrans() const { return Vector4Or("uv_transform", CZKIMVector4(1, 1, 0, 0)); }
void CZKUNMat::SetSubsurfaceClr(const CZKIMVector4& value) { SetParamVec4("subsurface_color", value); }
CZKUNMat::CZKIMVector4 CZKUNMat::GetSubsurfaceClr() const { return Vector4Or("subsurface_color", kUnsetVector); }
void CZKUNMat::SetUnderwaterFogClr(const CZKIMVector4& value) { SetParamVec4("underwater_fog_color", value); }
CZKUNMat::CZKIMVector4 CZKUNMat::GetUnderwaterFogClr() const {
    return Vector4Or("underwater_fog_color", kUnsetVector);
}

CZKUNMat::SZKLGZkgClr CZKUNMat::ColourOr(const char* name, const SZKLGZkgClr& fallback) const {
    SZKLGZkgClr colour = fallback;
    // GetParamVec does not touch its argument when the name is absent, which is what lets the
    // fallback through.
    GetParamVec(name, colour);
    return colour;
}

CZKUNMat::CZKIMVector4 CZKUNMat::Vector4Or(const char* name, const CZKIMVector4& fallback) const {
    CZKIMVector4 value = fallback;
    GetParamVec4(name, value);
    return value;
}

// Textures.

void CZKUNMat::SetTextureFile(const char* name, const std::string& path) {
    const int num = material_->findTexture(name);
    // The default's string is a temporary, but it lives until the end of this full expression, so
    // the pointer stays valid during the engine call.
    if (num >= 0) material_->setTextureFilePath(num, path.empty() ? defaultTextureFile(name).c_str() : path.c_str());
}

void CZKUNMat::GetTextureFile(const char* name, std::string& path, const std::string& defaultFile) const {
    // Cleared before the lookup, so an absent texture gives an empty path and not whatever the
    // caller passed in.
    path.clear();
    const int num = material_->findTexture(name);
    if (num < 0) return;
    const char* file = material_->getTextureFilePath(num);
    // The null test has to come first, because comparing a string with a null pointer is
    // undefined. A path that was explicitly set to the default file also reads back as empty.
    if (file && defaultFile != file) path = file;
}

std::string CZKUNMat::TextureFile(const char* name) const {
    std::string path;
    GetTextureFile(name, path, defaultTextureFile(name));
    return path;
}

void CZKUNMat::SetAlbedoTexture(const std::string& path) { SetTextureFile("albedo", path); }
std::string CZKUNMat::GetAlbedoTexture() const { return TextureFile("albedo"); }
void CZKUNMat::SetDiffuseTexture(const std::string& path) { SetTextureFile("diffuse", path); }
std::string CZKUNMat::GetDiffuseTexture() const { return TextureFile("diffuse"); }
void CZKUNMat::SetNormalTexture(const std::string& path) { SetTextureFile("normal", path); }
std::string CZKUNMat::GetNormalTexture() const { return TextureFile("normal"); }
void CZKUNMat::SetShadingTexture(const std::string& path) { SetTextureFile("shading", path); }
std::string CZKUNMat::GetShadingTexture() const { return TextureFile("shading"); }

void CZKUNMat::SetEmissionTexture(const std::string& path) {
    // Ignored while emission is off, and an empty path is ignored too, so the default file is not
    // put back in that case.
    if (IsEmission()) SetTextureFile("emission", path);
}
std::string CZKUNMat::GetEmissionTexture() const { return IsEmission() ? TextureFile("emission") : std::string(); }

void CZKUNMat::SetLightmapTexture(const std::string& path) {
    if (IsLightmap()) SetTextureFile("lightmap", path);
}
std::string CZKUNMat::GetLightmapTexture() const { return IsLightmap() ? TextureFile("lightmap") : std::string(); }

void CZKUNMat::SetVirTexture(const std::string& path) { SetTextureFile("vir_image", path); }
std::string CZKUNMat::GetVirTexture() const { return TextureFile("vir_image"); }

void CZKUNMat::SetAOMapTexture(const std::string& path) {
    // An empty path switches the state off and still stores the default file, so the earlier map
    // does not come back if the state is enabled later.
    SetState("ao_map", !path.empty());
    SetTextureFile("ambient_occlusion", path);
}

std::string CZKUNMat::GetAOMapTexture() const {
    return GetState("ao_map") ? TextureFile("ambient_occlusion") : std::string();
}

void CZKUNMat::SetMetalRoughImage(const std::string& path) {
    const Ptr<Image> image = path.empty() ? Ptr<Image>() : Image::create(path.c_str());
    // An empty path, a failed creation and an image that did not load all end in the default
    // shading file, so the previous texture is not kept.
    if (!image || !image->isLoaded()) {
        SetTextureFile("shading", "");
        return;
    }
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            Image::Pixel pixel = image->get2D(x, y);
            // Blue has to be copied before it is cleared. A pixel of (10, 200, 90, 255) becomes
            // (90, 200, 0, 255): the old red is lost, while green and alpha stay.
            pixel.i[0] = pixel.i[2];
            pixel.i[2] = 0;
            image->set2D(x, y, pixel);
        }
    const int num = material_->findTexture("shading");
    // Only the image in memory was changed; the texture is set from it, and the source file is not
    // rewritten.
    if (num >= 0) material_->setTextureImage(num, image);
}

void CZKUNMat::SetTextureImage(const char* name, const CZKUNImage& image) {
    // An invalid image leaves the current texture in place, whereas an empty path given to
    // SetTextureFile brings in the default.
    if (!image.IsValid()) return;
    const int num = material_->findTexture(name);
    if (num >= 0) material_->setTextureImage(num, image.GetImagePtr());
}

bool CZKUNMat::SetAlbedoTextureImage(const CZKUNImage& image) {
    SetTextureImage("albedo", image);
    // True even when the image was invalid or the texture is absent, so callers cannot use the
    // answer to detect a failure.
    return true;
}

bool CZKUNMat::SetDiffuseTextureImage(const CZKUNImage& image) {
    SetTextureImage("diffuse", image);
    return true;
}

bool CZKUNMat::SetLightmapTextureImage(const CZKUNImage& image) {
    SetTextureImage("lightmap", image);
    return true;
}

void CZKUNMat::SetAlbedoImage(const CZKUNImage& image) { SetTextureImage("albedo", image); }

void CZKUNMat::SetPreTransImage(const CZKUNImage& image) { SetTextureImage("pretrans_image", image); }

void CZKUNMat::SetPreTransArea(const std::vector<CZKIMVector4>& areas) {
    // An empty list does not clear anything: areas set earlier stay on the material.
    if (areas.empty()) return;
    const Ptr<Image> image = Image::create();
    // One pixel per area in a single row. The float format keeps fractions and values outside 0 to
    // 1, which a byte format would lose. If creation fails, the earlier texture stays.
    if (!image->create2D(int(areas.size()), 1, Image::FORMAT_RGBA32F, 1, 1, 1)) return;
    for (size_t i = 0; i < areas.size(); ++i) {
        Image::Pixel pixel;
        // The four components go to the four channels in order, and the area's position in the
        // list is its x coordinate: with three areas the image is 3 by 1 and the last one sits at
        // x = 2. Reordering the list therefore moves the pixels.
        for (int c = 0; c < 4; ++c) pixel.f[c] = float(areas[i][c]);
        image->set2D(int(i), 0, pixel);
    }
    const int num = material_->findTexture("pretrans_area");
    if (num >= 0) material_->setTextureImage(num, image);
}

}  // namespace ZKSmartUnigine
