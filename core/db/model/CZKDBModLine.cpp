/*
 * Keeps a polyline with its width, colour and order under one mutex and turns it into a decal
 * strip for the show record. During drawing the last point is the cursor: AddPoint fixes a point
 * before it, UpdateScreenPoint moves it, and ClosePolyLine puts it on the first point. AddPoint
 * and UpdateScreenPoint test for self-crossing, while SetLine and SetPointVec take their points as
 * given, without that test or the fixed height.
 */
#include "core/db/model/CZKDBModLine.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

namespace {

using ZKIM::ALGORITHM::CZKIMPolyAlgorithm;

constexpr double kPointHeight = 10.0;
constexpr double kDecalRadius = 15.0;
// Kind 1: the draw manager bases the material on "decal_base".
constexpr std::int32_t kDecalKind = 1;

// Replaces only the height, on a copy: (3, 4, 37.5) becomes (3, 4, 10).
ZKIM::GeometryPrimitiveResource::CZKIMPosition onGround(ZKIM::GeometryPrimitiveResource::CZKIMPosition point)
{
    point.SetZ(kPointHeight);
    return point;
}

// The cursor point repeats the point before it; repeated points are no
// crossing, but two spans that meet across one would count as one.
bool crossesItself(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& line)
{
    using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    // Only neighbouring repeats are dropped: A, B, B becomes A, B, while A, B, C, A keeps its
    // return to A.
    std::vector<CZKIMPosition> points;
    for (const CZKIMPosition& point : line.GetPoints())
        if (points.empty() || !(points.back() == point))
            points.push_back(point);
    const ZKIM::GeometryPrimitiveResource::CZKIMPolyline distinct(points, line.GetClosedFlag());
    return CZKIMPolyAlgorithm::IsPolySelfInter(distinct);
}

}  // namespace

// Guarded as a whole by m_mutex of the owning object.
struct CZKDBModLine::Data
{
    std::int32_t order = 0;
    float width = 10.0f;
    ZKSmartZkg::SZKLGZkgClr color{255, 0, 0, 255};
    CZKIMPolyline line;
};

CZKDBModLine::CZKDBModLine() : m_line(std::make_unique<Data>()) {}

CZKDBModLine::~CZKDBModLine() = default;

std::wstring CZKDBModLine::GetType() const
{
    return ModType::kLine;
}

bool CZKDBModLine::SetLine(const CZKIMPolyline& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->line = line;
    return true;
}

bool CZKDBModLine::SetPointVec(std::vector<CZKIMPosition> points)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->line.SetPointVec(points);
    return true;
}

bool CZKDBModLine::AddPoint(const CZKIMPosition& point)
{
    const CZKIMPosition q = onGround(point);
    std::lock_guard<std::mutex> lock(m_mutex);
    CZKIMPolyline& line = m_line->line;
    // On an empty line the point goes in twice, as fixed point and cursor. Otherwise A, cursor
    // plus P becomes A, cursor, P, and the old cursor is then overwritten, which leaves A, P, P.
    if (line.CountOfPoint() == 0)
        line.AddPoint(q);
    line.AddPoint(q);
    if (crossesItself(line)) {
        // The new point is still the last one, so removing it restores the line.
        line.RemovePointByIndex(line.CountOfPoint() - 1);
        return false;
    }
    *line.GetPointPtrAt(line.CountOfPoint() - 2) = q;
    return true;
}

bool CZKDBModLine::pickTerrain(int x, int y, CZKIMPosition& point) const
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNEngineMgr* engine = context ? context->GetEngineMgr() : nullptr;
    return engine && engine->PickTerrain(x, y, point);
}

bool CZKDBModLine::AddScreenPoint(int x, int y)
{
    CZKIMPosition point;
    return pickTerrain(x, y, point) && AddPoint(point);
}

bool CZKDBModLine::UpdateScreenPoint(int x, int y)
{
    {
        // Spares the terrain pick when there is no cursor to move. The lock is released during the
        // pick.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_line->line.CountOfPoint() < 2)
            return false;
    }
    CZKIMPosition point;
    if (!pickTerrain(x, y, point))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    CZKIMPolyline& line = m_line->line;
    const int last = line.CountOfPoint() - 1;
    // Checked again because another thread may have shortened the line during the pick.
    if (last < 1)
        return false;
    *line.GetPointPtrAt(last) = onGround(point);
    // On a crossing the cursor falls back onto the last fixed point, not to its former place: A,
    // B, C, cursor becomes A, B, C, C. False therefore does not mean an unchanged line here.
    if (!crossesItself(line))
        return true;
    *line.GetPointPtrAt(last) = line.GetPointAt(last - 1);
    return false;
}

bool CZKDBModLine::ClosePolyLine()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CZKIMPolyline& line = m_line->line;
    // The cursor is overwritten, not kept: A, B, C, cursor becomes A, B, C, A.
    if (line.CountOfPoint() < 2)
        return false;
    *line.GetPointPtrAt(line.CountOfPoint() - 1) = line.GetPointAt(0);
    line.SetClosedFlag(true);
    return true;
}

bool CZKDBModLine::GetPolyCloseFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line->line.GetClosedFlag();
}

bool CZKDBModLine::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->line.Clearup();
    return true;
}

ZKIM::GeometryPrimitiveResource::CZKIMPolyline CZKDBModLine::GetLineData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line->line;
}

void CZKDBModLine::SetLineWidth(float width)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->width = width;
}

void CZKDBModLine::SetLineColor(const ZKSmartZkg::SZKLGZkgClr& color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->color = color;
}

void CZKDBModLine::SetLineZOrder(int order)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line->order = order;
}

// The caller must hold m_mutex. Locking it here as well would lock a non-recursive mutex twice in
// one thread.
void CZKDBModLine::DealShowMat(ZKSmartPyramid::SZKTLMat& mat) const
{
    mat.type = kDecalKind;
    mat.albedoColor = m_line->color;
    mat.materialMask = 1;
    mat.order = m_line->order;
}

pplx::task<std::wstring> CZKDBModLine::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    SZKDBShowItem item;
    CZKIMPolyline line;
    float width = 0.0f;
    {
        // Material, line and width are taken under one lock so that they belong together; the mesh
        // is then built from the copies without blocking the editing thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        DealShowMat(item.key.mat);
        line = m_line->line;
        width = m_line->width;
    }
    item.radius = kDecalRadius;
    ZKSmartZkg::SZKLGZkgGeoTrangle strip;
    // If no strip can be made, the decal is still added, with its default geometry.
    if (CZKTLGeoTool::GenerateRoadMesh(line, width, strip))
        item.geometry = std::move(strip);
    info->decals.push_back(std::move(item));
    return pplx::task_from_result(std::wstring());
}

}  // namespace ZKSmartDB
