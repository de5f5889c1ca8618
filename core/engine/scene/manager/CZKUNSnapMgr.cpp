/*
 * Finds the scene edge closest to the mouse ray, pulls the point on it to an endpoint, crossing or
 * midpoint that is near on screen, and draws a marker of matching shape. Update drives the steps
 * in order: Reset, SearchSnap, ClassifySnap, DrawMarker. SearchSnap fills m_edges and m_targets in
 * step and leaves the winner in m_snappedIndex and m_snapPoint. The later steps and the result
 * getters read that state, which holds until the next Reset.
 */
#include "core/engine/scene/manager/CZKUNSnapMgr.h"

#include <cmath>

#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Render.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

namespace ZKSmartUnigine {

namespace {

// Keeps edges that lie on the hit surface itself: with the surface at 12.0 along the ray, a
// closest point at 12.005 passes and one at 12.02 is dropped.
constexpr double kOcclusionSlack = 0.01;
// Starting value for the smallest ray-to-edge distance; an edge 100 or farther from the ray cannot
// win.
constexpr double kNearestStart = 100.0;
constexpr double kEdgeTolerance = 0.1;
constexpr double kSnapRadius = 5.0;
constexpr int kMarkerHalf = 7;

bool IsEmpty(const SZKFTGuid& guid) {
    return guid == SZKFTGuid();
}

}  // namespace

CZKUNSnapMgr::CZKUNSnapMgr(CZKUNSceneManager* sceneManager) : m_sceneManager(sceneManager) {}

void CZKUNSnapMgr::SetEnable(bool enabled) {
    m_enabled = enabled;
}

bool CZKUNSnapMgr::IsEnable() {
    return m_enabled;
}

void CZKUNSnapMgr::SetSnapTypes(const std::set<std::int32_t>& kinds) {
    m_snapKinds = kinds;
}

std::set<std::int32_t> CZKUNSnapMgr::GetSnapTypes() {
    return m_snapKinds;
}

void CZKUNSnapMgr::SetSnapColor(const ZKSmartZkg::SZKLGZkgClr& colour) {
    m_colour = colour;
}

void CZKUNSnapMgr::GetSnapColor(ZKSmartZkg::SZKLGZkgClr& colour) {
    colour = m_colour;
}

bool CZKUNSnapMgr::GetSnapPoint(CZKIMPosition& point) {
    if (m_snappedIndex == kNothingSnapped) return false;
    point = m_snapPoint;
    return true;
}

// The most specific owner wins: patch instance, cluster instance, then the object. An object is
// named only when its GUID set has exactly one member; with none or several the result is the
// empty GUID.
SZKFTGuid CZKUNSnapMgr::GetSnapObjectGuid() {
    if (m_snappedIndex == kNothingSnapped) return {};
    const SZKUNSnapTarget& target = m_targets[m_snappedIndex];
    if (target.patchId != SZKUNSnapTarget::kNoPatch) return m_sceneManager->GetPatchGuid(std::int32_t(target.patchId));
    if (!IsEmpty(target.instanceGuid)) return target.instanceGuid;
    const auto* object = dynamic_cast<CZKUNSceneObject*>(m_sceneManager->GetSceneObject(target.objectGuid, false));
    if (object && object->GetGuidSetRef().size() == 1) return *object->GetGuidSetRef().begin();
    return {};
}

void CZKUNSnapMgr::Update() {
    if (!m_enabled) return;
    // Must come before the search, because AddCandidate appends and m_snappedIndex is a position
    // in those lists.
    Reset();
    SearchSnap();
    if (m_snappedIndex == kNothingSnapped) return;
    ClassifySnap();
    DrawMarker();
}

void CZKUNSnapMgr::Reset() {
    m_snapPoint = CZKIMPosition();
    m_snappedIndex = kNothingSnapped;
    m_edges.clear();
    m_targets.clear();
    m_snapKind = kSnapNone;
}

// Without a patch table every id counts as visible.
bool CZKUNSnapMgr::IsPatchVisible(std::int32_t id) const {
    const CZKUNPatchTable* table = m_sceneManager->GetMeshPatchTable();
    return !table || table->IsVisible(id);
}

// Both lists must grow together, since one index addresses the edge and its owner.
void CZKUNSnapMgr::AddCandidate(const CZKIMPosition& begin, const CZKIMPosition& end,
                                const SZKUNSnapTarget& target) {
    m_edges.emplace_back(begin, end);
    m_targets.push_back(target);
}

void CZKUNSnapMgr::SearchSnap() {
    ZKSmartTool::CZKTLSpatialMgr* spatial = m_sceneManager->GetSpatialMgr();
    dvec3 p0, p1;
    if (!spatial || !ScreenRay(Unigine::App::get()->getMouseX(), Unigine::App::get()->getMouseY(), p0, p1)) return;
    const CZKIMPosition origin = CvtDVec3ToPosition(p0);
    const auto direction = CvtDVec3ToVector(Unigine::Math::normalize(p1 - p0));
    double limit = Unigine::Math::length(p1 - p0);
    double best = kNearestStart;

    // Edges behind the first visible surface along the ray do not count.
    ZKSmartTool::SZKTLTrianglePickSel surface;
    // A hit shortens the search range when it carries no patch id or its first id is visible. If
    // that patch is hidden, the limit stays at the full ray length.
    if (spatial->SearchTriangleByRay(origin, direction, surface)) {
        const std::vector<std::int32_t>& ids = surface.trangle.batchIds;
        if (ids.empty() || IsPatchVisible(ids.front())) limit = surface.point.DistToPt(origin);
    }

    std::vector<ZKSmartTool::SZKTLStepLinePickSel> records;
    if (!spatial->SearchStepLineByRay(origin, direction, records, kEdgeTolerance)) return;
    for (const ZKSmartTool::SZKTLStepLinePickSel& record : records) {
        const auto& patch = record.idStepLine;
        // Points come in pairs and ids are stored per point: four points with four ids give edge
        // 0-1 with batchIds[0] and edge 2-3 with batchIds[2]. An odd last point or an edge without
        // an id is dropped.
        for (std::size_t i = 0; i + 1 < patch.points.size() && i < patch.batchIds.size(); i += 2) {
            const std::int32_t id = patch.batchIds[i];
            if (IsPatchVisible(id))
                AddCandidate(patch.points[i], patch.points[i + 1], {std::uint32_t(id), record.guid, {}});
        }
        const auto& plain = record.plainStepLine.points;
        for (std::size_t i = 0; i + 1 < plain.size(); i += 2)
            AddCandidate(plain[i], plain[i + 1], {SZKUNSnapTarget::kNoPatch, record.guid, {}});
        const auto& placed = record.instStepLine.points;
        for (std::size_t i = 0; i + 1 < placed.size(); i += 2) {
            // Here there is one GUID per edge, so i = 2 reads instGuids[1]. A missing entry gives
            // the empty GUID, and GetSnapObjectGuid then falls back to the object.
            const SZKFTGuid instance = i / 2 < record.instGuids.size() ? record.instGuids[i / 2] : SZKFTGuid();
            AddCandidate(placed[i], placed[i + 1], {SZKUNSnapTarget::kNoPatch, record.guid, instance});
        }
    }

    for (std::size_t k = 0; k < m_edges.size(); ++k) {
        dvec3 onRay, onEdge;
        Unigine::Geometry::getClosestPointsOnLines(p0, p1, CvtPositionToDVec3(m_edges[k].GetBeginPoint()),
                                                   CvtPositionToDVec3(m_edges[k].GetEndPoint()), onRay, onEdge);
        if (Unigine::Math::length(onRay - p0) - limit > kOcclusionSlack) continue;
        const double distance = Unigine::Math::length(onRay - onEdge);
        // The strict comparison keeps the earlier candidate on a tie, and a NaN distance never
        // wins.
        if (best > distance) {
            best = distance;
            m_snappedIndex = std::uint32_t(k);
            m_snapPoint = CvtDVec3ToPosition(onEdge);
        }
    }
}

// The first success ends the chain, so an endpoint in reach beats a closer midpoint. Nearest needs
// no test, as SearchSnap already put that point in m_snapPoint. If nothing applies, the kind stays
// kSnapNone and no marker is drawn.
void CZKUNSnapMgr::ClassifySnap() {
    const auto enabled = [this](std::int32_t kind) { return m_snapKinds.count(kind) != 0; };
    if (enabled(kSnapEndpoint) && TrySnapToEndpoint())
        m_snapKind = kSnapEndpoint;
    else if (enabled(kSnapIntersection) && TrySnapToIntersection())
        m_snapKind = kSnapIntersection;
    else if (enabled(kSnapMidpoint) && TrySnapToMidpoint())
        m_snapKind = kSnapMidpoint;
    else if (enabled(kSnapNearest))
        m_snapKind = kSnapNearest;
}

// Measures in pixels, so the reach does not depend on the zoom. An offset of 3 and 3 pixels is
// about 4.24 and snaps; 3 and 4 is exactly 5 and does not. Failure leaves m_snapPoint untouched,
// so the next attempt still measures from the nearest point.
bool CZKUNSnapMgr::TrySnapToScreenPoint(const CZKIMPosition& candidate) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return false;
    int cx = 0, cy = 0, sx = 0, sy = 0;
    if (!player->getScreenPosition(cx, cy, CvtPositionToDVec3(candidate), -1, -1) ||
        !player->getScreenPosition(sx, sy, CvtPositionToDVec3(m_snapPoint), -1, -1))
        return false;
    if (std::hypot(double(cx - sx), double(cy - sy)) >= kSnapRadius) return false;
    m_snapPoint = candidate;
    return true;
}

// The begin point is tried first and wins when both ends are in reach.
bool CZKUNSnapMgr::TrySnapToEndpoint() {
    const CZKIMLineSegment& edge = m_edges[m_snappedIndex];
    return TrySnapToScreenPoint(edge.GetBeginPoint()) || TrySnapToScreenPoint(edge.GetEndPoint());
}

// Tests the snapped edge against the other candidates and takes the first crossing in reach, in
// list order, which need not be the closest.
bool CZKUNSnapMgr::TrySnapToIntersection() {
    const CZKIMLineSegment& edge = m_edges[m_snappedIndex];
    for (std::size_t j = 0; j < m_edges.size(); ++j) {
        if (j == m_snappedIndex) continue;
        CZKIMPosition crossing;
        if (ZKIM::ALGORITHM::CZKIMCurveAlgorithm::IntersectTwoSeg(edge, m_edges[j], crossing,
                                                                  ZKIM::CZKIMGeoModelConfig::getabs()) &&
            TrySnapToScreenPoint(crossing))
            return true;
    }
    return false;
}

bool CZKUNSnapMgr::TrySnapToMidpoint() {
    return TrySnapToScreenPoint(m_edges[m_snappedIndex].getMidPt());
}

void CZKUNSnapMgr::DrawMarker() {
    if (m_snapKind == kSnapNone) return;
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    const Ptr<Unigine::Gui> gui = Unigine::Gui::get();
    // The size check also guards the divisions below.
    if (!player || !gui || gui->getWidth() <= 0 || gui->getHeight() <= 0) return;
    int sx = 0, sy = 0;
    player->getScreenPosition(sx, sy, CvtPositionToDVec3(m_snapPoint), -1, -1);
    // Pixels become fractions of the GUI size: at a width of 1400, sx = 700 gives x0 = 0.495 and
    // x1 = 0.505.
    const float width = float(gui->getWidth()), height = float(gui->getHeight());
    const float x0 = float(sx - kMarkerHalf) / width, x1 = float(sx + kMarkerHalf) / width;
    const float y0 = float(sy - kMarkerHalf) / height, y1 = float(sy + kMarkerHalf) / height;
    const float mx = (x0 + x1) / 2.0f;
    const Unigine::Math::vec4 colour(m_colour.r / 255.0f, m_colour.g / 255.0f, m_colour.b / 255.0f,
                                     m_colour.a / 255.0f);
    Unigine::Visualizer* visualizer = Unigine::Visualizer::get();
    const auto line = [&](float ax, float ay, float bx, float by) {
        visualizer->renderLine2D(vec3(ax, ay, 0.0f), vec3(bx, by, 0.0f), colour);
    };
    switch (m_snapKind) {
        case kSnapEndpoint:  // square
            line(x0, y0, x0, y1);
            line(x0, y1, x1, y1);
            line(x1, y1, x1, y0);
            line(x1, y0, x0, y0);
            break;
        case kSnapIntersection:  // diagonal cross
            line(x0, y0, x1, y1);
            line(x1, y0, x0, y1);
            break;
        case kSnapMidpoint:  // triangle, apex up
            line(mx, y0, x0, y1);
            line(x0, y1, x1, y1);
            line(x1, y1, mx, y0);
            break;
        case kSnapNearest:  // hourglass
            line(x0, y0, x1, y1);
            line(x1, y1, x0, y1);
            line(x0, y1, x1, y0);
            line(x1, y0, x0, y0);
            break;
        default:
            break;
    }
}

}  // namespace ZKSmartUnigine
