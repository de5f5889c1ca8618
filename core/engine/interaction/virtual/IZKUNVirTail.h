#pragma once

#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// A particle emitter that leaves a short trail where it moves.
class IZKUNVirTail : public IZKUNVirObj {
public:
    virtual void SetRadius(float radius) = 0;
    virtual void SetLife(float life) = 0;
    virtual void SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // Moves the emitter and lets it emit.
    virtual void SetPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) = 0;
    // The node the emitter follows every frame; an empty graph stops following.
    virtual void SetFollowNode(const CZKUNGraph& node) = 0;
};

}  // namespace ZKSmartUnigine
