#pragma once

// Snapping of the pointer to the outline edges of the scene objects, with a
// small marker on the screen whose shape tells the kind of snap.
#include <cstdint>
#include <set>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// Snap kinds.
constexpr std::int32_t kSnapNone = 0;
constexpr std::int32_t kSnapEndpoint = 1;
constexpr std::int32_t kSnapIntersection = 2;
constexpr std::int32_t kSnapMidpoint = 3;
constexpr std::int32_t kSnapNearest = 4;

class IZKUNSnapMgr {
public:
    // While off, nothing is searched or drawn and the last result stays readable.
    virtual void SetEnable(bool enabled) = 0;
    virtual bool IsEnable() = 0;
    // The kinds tried, of 1 to 4; other values have no effect.
    virtual void SetSnapTypes(const std::set<std::int32_t>& kinds) = 0;
    virtual std::set<std::int32_t> GetSnapTypes() = 0;
    virtual void SetSnapColor(const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    virtual void GetSnapColor(ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // False when no edge is snapped; else the snapped point, also when no kind applied.
    virtual bool GetSnapPoint(ZKIM::GeometryPrimitiveResource::CZKIMPosition& point) = 0;
    // The GUID of what the snapped edge belongs to; empty when nothing is snapped.
    virtual ZKSmartFormat::SZKFTGuid GetSnapObjectGuid() = 0;
    virtual ~IZKUNSnapMgr() = default;
};

}  // namespace ZKSmartUnigine
