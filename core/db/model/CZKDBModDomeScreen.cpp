/*
 * Renders a light map from a camera over a point, keeps the rate the rendering returns, and draws
 * a sphere around that point with the image on it. IniteDome has to run first, because it fills
 * the centre, radius and image that GetShowInfo and OnMat work with. The two halves meet through a
 * name: the sphere's material names the light map by key, and OnMat replaces that key with the
 * object's own image. A mutex guards the centre, radius and rate.
 */
#include "core/db/model/CZKDBModDomeScreen.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/engine/interaction/camera/CZKUNCamera.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr const wchar_t* kLightMapKey = L"lightMap";
constexpr int kSphereSegments = 512;
// The camera stands this far above the centre, looking down with north up.
constexpr double kCameraRaise = 2.0;

}  // namespace

CZKDBModDomeScreen::CZKDBModDomeScreen() = default;

CZKDBModDomeScreen::~CZKDBModDomeScreen() = default;

std::wstring CZKDBModDomeScreen::GetType() const
{
    return ModType::kDomeScreen;
}

// The lock is not held while the map renders, so readers are not blocked for that time. Until the
// second lock, GetDaylightingRate still returns the former rate.
void CZKDBModDomeScreen::IniteDome(const CZKIMPosition& centre, float radius)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_centre = centre;
        m_radius = radius;
    }
    ZKSmartUnigine::CZKUNImage* image = GetOwnImage(kLightMapKey);
    // The first call creates the image and later calls render into the same one. It is fetched
    // again after the add because ownership has moved into AddOwnImage.
    if (!image) {
        AddOwnImage(kLightMapKey, std::make_unique<ZKSmartUnigine::CZKUNImage>(kLightMapKey));
        image = GetOwnImage(kLightMapKey);
    }
    const double rate = RendLightMap(*image, centre, radius);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rate = rate;
    }
    const double x = centre.GetX(), y = centre.GetY(), r = radius;
    ZKSmartPyramid::SZKTLBorderInfo& border = GetData()->borderInfo;
    // Corners run counter-clockwise from the upper left, without repeating the first: centre (10,
    // 20) and radius 5 give (5, 25), (5, 15), (15, 15), (15, 25), with height 10.
    border.border = {CZKIMPosition(x - r, y + r, 0), CZKIMPosition(x - r, y - r, 0), CZKIMPosition(x + r, y - r, 0),
                     CZKIMPosition(x + r, y + r, 0)};
    border.bottom = 0.0;
    border.height = 2 * r;
    // Comes last, so whoever reacts finds the image, rate and border already updated.
    NotifyModChanged();
}

double CZKDBModDomeScreen::GetDaylightingRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rate;
}

float CZKDBModDomeScreen::RendLightMap(ZKSmartUnigine::CZKUNImage& image, CZKIMPosition position,
                                       float farDistance)
{
    // The position is a by-value copy, so the raise does not reach the caller's centre: z 100 is
    // viewed from 102.
    position.SetZ(position.GetZ() + kCameraRaise);
    ZKSmartUnigine::CZKUNCamera camera;
    camera.SetProjection(90.0f, 1.0f, 0.1f, farDistance);
    // The view runs along -Z, so the up vector has to lie in the XY plane.
    camera.SetModeView(position, CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    return camera.RenderLightmap(image);
}

void CZKDBModDomeScreen::IniteMatrial(ZKSmartPyramid::SZKTLMat& mat)
{
    mat.type = 0;
    mat.albedoColor = ZKSmartZkg::SZKLGZkgClr(255, 255, 255, 112);
    mat.normalScale = 0.843;
    mat.twoSidedFace = true;
    mat.castWorldShadow = false;
    mat.castShadow = false;
    mat.lightmap = true;
    mat.comTransparent = true;
    mat.wokeflow = true;
    mat.transparent = 0.45f;
    mat.transparentPow = 1.5f;
    mat.lightmapScale = 0.625f;
    // Both texture fields hold the image key, not a file path; OnMat looks them up among the
    // object's own images.
    mat.diffuseTexture = kLightMapKey;
    mat.lightmapTexture = kLightMapKey;
}

pplx::task<std::wstring> CZKDBModDomeScreen::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    IniteMatrial(key.mat);
    CZKIMPosition centre;
    float radius = 0.0f;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        centre = m_centre;
        radius = m_radius;
    }
    ZKSmartZkg::SZKLGZkgGeoTrangle sphere;
    // Built from the copied values after the lock is released, since a mesh of 512 by 512
    // divisions takes time.
    CZKTLGeoTool::GenerateSphereMesh(centre, radius, kSphereSegments, kSphereSegments, sphere);
    ZKSmartPyramid::SZKTLTrangleGether gether;
    gether.trangleMap[sphere.GetAttrFlag()] = std::move(sphere);
    info->FindOrAddItem(key) = std::move(gether);
    return pplx::task_from_result(std::wstring());
}

bool CZKDBModDomeScreen::OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description)
{
    // The base class handles the material first, and its result stands only if neither texture
    // names an own image.
    bool result = CZKDBMod::OnMat(material, description);
    SZKFTGuid materialGuid;
    materialGuid.SetText(material.GetName());
    // No own image is kept under the empty key.
    if (ZKSmartUnigine::CZKUNImage* image = GetOwnImage(description.diffuseTexture)) {
        AddOwnMatGuid(materialGuid);
        material.SetDiffuseTextureImage(*image);
        result = false;
    }
    if (ZKSmartUnigine::CZKUNImage* image = GetOwnImage(description.lightmapTexture)) {
        AddOwnMatGuid(materialGuid);
        material.SetLightmapTextureImage(*image);
        return false;
    }
    return result;
}

}  // namespace ZKSmartDB
