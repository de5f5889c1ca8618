#pragma once

#include <string>
#include <vector>

#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/engine/MathLib.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartUnigine {

// The visible body of a camera player: a scene node it shows, moves and,
// where it can, animates from the player's control states. The player that
// holds a skin deletes it.
class IZKUNMeshSkind {
public:
    virtual ~IZKUNMeshSkind() = default;
    // Binds the skin to the node and shows it.
    virtual void Attach(const CZKUNGraph& node) = 0;
    virtual Unigine::Math::WorldBoundBox GetWorldBoundBox() = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTransform() = 0;
    virtual void SetAnimations(const std::vector<std::wstring>& names) = 0;
    virtual void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) = 0;
    // A control state of the player changed.
    virtual void SetState(int state, bool on) = 0;
    // Once per frame.
    virtual void Update() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};

}  // namespace ZKSmartUnigine
