/*
 * Turns a closed outline into one decal record for the build. World setters raise their points by
 * kRaise, and screen setters first pick pixels on the terrain. Both routes end in setOutline,
 * which stores the ring under m_mutex and then hands a border to the base class. GetShowInfo
 * copies look and ring under the same lock and splits the ring into triangles after releasing it.
 * OnMat later adds the in-memory image to the finished material.
 */
#include "core/db/model/CZKDBModRegion.h"

#include <algorithm>
#include <cmath>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLBorderInfo;

// How far outline points lie above what they outline, and the decal's reach.
constexpr double kRaise = 500.0;
constexpr double kDecalRadius = 1000.0;
constexpr int kCirclePoints = 25;
// 25 points at 15 degrees each: the last one sits at 24 * 0.2617994 = 6.28319, a full turn, so it
// meets the first point again apart from float rounding.
constexpr float kCircleStep = 0.2617994f;  // pi / 12
// Kind 1: the draw manager bases the material on "decal_base".
constexpr std::int32_t kDecalKind = 1;

CZKIMPosition raised(CZKIMPosition point)
{
    point.SetZ(point.GetZ() + kRaise);
    return point;
}

// Fills the ring only; bottom and height keep the defaults of SZKTLBorderInfo unless the caller
// sets them, as SetWorldRectangle does.
SZKTLBorderInfo borderOf(const std::vector<CZKIMPosition>& footprint)
{
    SZKTLBorderInfo border;
    border.border = footprint;
    return border;
}

}  // namespace

// Everything here is read and written under m_mutex. An albedoImage takes effect only together
// with a non-empty albedoIdentifier, and the two arrive through separate setters.
struct CZKDBModRegion::Data
{
    std::int32_t order = 0;
    ZKSmartZkg::SZKLGZkgClr color{0, 0, 0, 255};
    std::wstring image;
    CZKIMPolyline outline;
    std::wstring albedoIdentifier;
    ZKSmartUnigine::CZKUNImage albedoImage;
};

CZKDBModRegion::CZKDBModRegion() : m_region(std::make_unique<Data>()) {}

CZKDBModRegion::~CZKDBModRegion() = default;

std::wstring CZKDBModRegion::GetType() const
{
    return ModType::kRegion;
}

void CZKDBModRegion::SetZOrder(int order)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->order = order;
}

void CZKDBModRegion::SetColor(const ZKSmartZkg::SZKLGZkgClr& color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->color = color;
}

void CZKDBModRegion::SetImage(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->image = path;
}

void CZKDBModRegion::SetAlbedoImage(const ZKSmartUnigine::CZKUNImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->albedoImage = image;
}

void CZKDBModRegion::SetAlbedoImageIndentifer(const std::wstring& identifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->albedoIdentifier = identifier;
}

void CZKDBModRegion::setOutline(const std::vector<CZKIMPosition>& outline, const SZKTLBorderInfo& border)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_region->outline = CZKIMPolyline(outline, true);
    }
    // Called after the lock is released: SetBorderInfo reports the change, and a listener that
    // reads the outline back would block on the non-recursive mutex.
    SetBorderInfo(border);
}

void CZKDBModRegion::clearOutline()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region->outline.Clearup();
}

void CZKDBModRegion::SetWorldPolygon(const CZKIMPolyline& polygon)
{
    if (!polygon.GetClosedFlag())
        return;
    std::vector<CZKIMPosition> points;
    for (const CZKIMPosition& point : polygon.GetPoints())
        points.push_back(raised(point));
    setOutline(points, borderOf(points));
}

void CZKDBModRegion::SetWorldCircle(const CZKIMPosition& centre, float radius)
{
    const float cx = float(centre.GetX());
    const float cy = float(centre.GetY());
    std::vector<CZKIMPosition> points;
    for (int i = 0; i < kCirclePoints; ++i) {
        // For centre (0, 0, 10) and radius 100, i = 0 gives (100, 0, 510) and i = 6, at 90
        // degrees, gives about (0, 100, 510).
        const float angle = float(i) * kCircleStep;
        points.emplace_back(cx + std::cos(angle) * radius, cy + std::sin(angle) * radius, centre.GetZ() + kRaise);
    }
    setOutline(points, borderOf(points));
}

void CZKDBModRegion::SetWorldRectangle(const CZKIMPosition& p1, const CZKIMPosition& p2, const CZKIMPosition& p3,
                                       const CZKIMPosition& p4)
{
    std::vector<CZKIMPosition> footprint;
    // The footprint is flattened to z = 0 and repeats p1 to close itself. The outline below needs
    // only the four corners, because setOutline builds it with the closed flag.
    for (CZKIMPosition corner : {p1, p2, p3, p4, p1}) {
        corner.SetZ(0.0);
        footprint.push_back(corner);
    }
    SZKTLBorderInfo border = borderOf(footprint);
    // The border spans 500 below to 500 above p1: with p1 at z = 20, bottom is -480 and the top is
    // 520. The heights of the other corners do not count here.
    border.bottom = p1.GetZ() + kRaise - 2 * kRaise;
    border.height = 2 * kRaise;
    setOutline({raised(p1), raised(p2), raised(p3), raised(p4)}, border);
}

// Stops at the first pixel that misses. Points picked before it stay in the output vector, so
// callers may use the vector only when the result is Picked::all.
CZKDBModRegion::Picked CZKDBModRegion::pickRaised(const std::vector<std::pair<int, int>>& pixels,
                                                  std::vector<CZKIMPosition>& points) const
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNEngineMgr* engine = context ? context->GetEngineMgr() : nullptr;
    if (!engine)
        return Picked::noEngine;
    for (const auto& [x, y] : pixels) {
        CZKIMPosition point;
        if (!engine->PickTerrain(x, y, point))
            return Picked::missed;
        points.push_back(raised(point));
    }
    return Picked::all;
}

bool CZKDBModRegion::SetScreenPolygon(const CZKIMPolyline& pixels)
{
    if (!pixels.GetClosedFlag())
        return false;
    std::vector<std::pair<int, int>> screen;
    // Pixel coordinates are cut to whole numbers, not rounded: 10.7 becomes 10.
    for (const CZKIMPosition& pixel : pixels.GetPoints())
        screen.emplace_back(int(pixel.GetX()), int(pixel.GetY()));
    std::vector<CZKIMPosition> points;
    const Picked picked = pickRaised(screen, points);
    // Without an engine the old outline is dropped, while a missed pixel keeps it. Both cases
    // return false, so the caller cannot tell them apart from the result.
    if (picked == Picked::noEngine)
        clearOutline();
    if (picked != Picked::all)
        return false;
    setOutline(points, borderOf(points));
    return true;
}

bool CZKDBModRegion::SetScreenRectangle(int x1, int y1, int x2, int y2)
{
    // Sorting makes the corner order independent of the drag direction. A drag from (30, 40) to
    // (10, 20) gives left 10, right 30, top 20, bottom 40, and the ring starts at (10, 20).
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    std::vector<CZKIMPosition> points;
    const Picked picked = pickRaised({{left, top}, {left, bottom}, {right, bottom}, {right, top}}, points);
    if (picked == Picked::noEngine)
        clearOutline();
    if (picked != Picked::all)
        return false;
    setOutline(points, borderOf(points));
    return true;
}

bool CZKDBModRegion::SetScreenCircle(int cx, int cy, int ex, int ey)
{
    std::vector<CZKIMPosition> points;
    const Picked picked = pickRaised({{cx, cy}, {ex, ey}}, points);
    if (picked == Picked::noEngine)
        clearOutline();
    if (picked != Picked::all)
        return false;
    // Both points carry the same raise, so it cancels out of the distance.
    const double radius = points[0].DistToPt(points[1]);
    // The circle raises its centre itself.
    CZKIMPosition centre = points[0];
    // With terrain at z = 20 the picked point is at 520; it goes back to 20 here and
    // SetWorldCircle lifts it to 520. Without this step the ring would lie 1000 above the terrain.
    centre.SetZ(centre.GetZ() - kRaise);
    SetWorldCircle(centre, float(radius));
    return true;
}

void CZKDBModRegion::Clear()
{
    clearOutline();
}

ZKIM::GeometryPrimitiveResource::CZKIMPolyline CZKDBModRegion::GetRegionBorder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_region->outline;
}

double CZKDBModRegion::GetArea() const
{
    double area = 0.0;
    // GetRegionBorder returns a copy taken under the lock, so the area is computed without holding
    // it.
    if (!ZKIM::ALGORITHM::CZKIMPolyAlgorithm::GetPolylineArea(GetRegionBorder(), area))
        return 0.0;
    return std::fabs(area);
}

// Takes no lock itself, so the caller must hold m_mutex, as GetShowInfo does. The colour is passed
// on only when there is neither an image path nor an identifier; otherwise albedoColor keeps its
// default.
void CZKDBModRegion::DealShowMat(ZKSmartPyramid::SZKTLMat& mat) const
{
    mat.type = kDecalKind;
    if (m_region->image.empty() && m_region->albedoIdentifier.empty())
        mat.albedoColor = m_region->color;
    mat.name = m_region->albedoIdentifier;
    mat.albedoTexture = m_region->image;
    mat.materialMask = 1;
    mat.order = m_region->order;
}

pplx::task<std::wstring> CZKDBModRegion::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    SZKDBShowItem item;
    item.radius = kDecalRadius;
    CZKIMPolyline outline;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DealShowMat(item.key.mat);
        outline = m_region->outline;
    }
    ZKSmartZkg::SZKLGZkgGeoTrangle fill;
    // When the outline cannot be split, the item is still pushed below, with its geometry left as
    // constructed.
    if (CZKTLGeoTool::SplitePolylineToTrangle(outline, fill))
        item.geometry = std::move(fill);
    info->decals.push_back(std::move(item));
    return pplx::task_from_result(std::wstring());
}

bool CZKDBModRegion::OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description)
{
    // The base class runs first, so its settings cannot turn "angle_fade" back on, and it runs
    // outside the lock. Its result is returned unchanged.
    const bool result = CZKDBMod::OnMat(material, description);
    material.SetState("angle_fade", false);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_region->albedoIdentifier.empty())
        material.SetAlbedoImage(m_region->albedoImage);
    return result;
}

}  // namespace ZKSmartDB
