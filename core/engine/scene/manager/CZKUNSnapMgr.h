#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/engine/scene/manager/IZKUNSnapMgr.h"
#include "platform/geomodel/CZKIMLineSegment.h"

namespace ZKSmartUnigine {

class CZKUNSceneManager;

// What a candidate edge belongs to.
struct SZKUNSnapTarget {
    static constexpr std::uint32_t kNoPatch = 0xFFFFFFFFu;
    std::uint32_t patchId = kNoPatch;  // the instance id of an instanced patch
    ZKSmartFormat::SZKFTGuid objectGuid;
    ZKSmartFormat::SZKFTGuid instanceGuid;  // the cluster instance, else empty
};

// Owned by the scene manager and stepped by it every frame on the engine
// thread: finds the scene edge nearest to the pointer ray in front of the
// first visible surface and snaps to a point of it.
class CZKUNSnapMgr : public IZKUNSnapMgr {
public:
    static constexpr std::uint32_t kNothingSnapped = 0xFFFFFFFFu;

    explicit CZKUNSnapMgr(CZKUNSceneManager* sceneManager);

    void SetEnable(bool enabled) override;
    bool IsEnable() override;
    void SetSnapTypes(const std::set<std::int32_t>& kinds) override;
    std::set<std::int32_t> GetSnapTypes() override;
    void SetSnapColor(const ZKSmartZkg::SZKLGZkgClr& colour) override;
    void GetSnapColor(ZKSmartZkg::SZKLGZkgClr& colour) override;
    bool GetSnapPoint(ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) override;
    ZKSmartFormat::SZKFTGuid GetSnapObjectGuid() override;

    // Per frame: search, classify and draw while enabled.
    void Update();
    void Reset();
    // The nearest candidate edge under the pointer and the nearest point on it.
    void SearchSnap();
    // The first enabled kind, in the order 1 to 4, that applies.
    void ClassifySnap();
    void DrawMarker();
    // The candidate becomes the snap point when it lies within 5 pixels of it on screen.
    bool TrySnapToScreenPoint(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& candidate);
    bool TrySnapToEndpoint();
    bool TrySnapToIntersection();
    bool TrySnapToMidpoint();
    std::int32_t GetSnapKind() const { return m_snapKind; }

private:
    bool IsPatchVisible(std::int32_t id) const;
    void AddCandidate(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& begin,
                      const ZKIM::GeometryPrimitiveResource::CZKIMPosition& end, const SZKUNSnapTarget& target);

    bool m_enabled = false;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition m_snapPoint;
    std::uint32_t m_snappedIndex = kNothingSnapped;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment> m_edges;
    std::vector<SZKUNSnapTarget> m_targets;
    CZKUNSceneManager* m_sceneManager;
    std::int32_t m_snapKind = kSnapNone;
    std::set<std::int32_t> m_snapKinds = {kSnapEndpoint, kSnapIntersection, kSnapMidpoint, kSnapNearest};
    ZKSmartZkg::SZKLGZkgClr m_colour{255, 0, 0, 255};
};

}  // namespace ZKSmartUnigine
