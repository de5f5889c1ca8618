#pragma once

#include "core/engine/interaction/player/IZKUNMeshSkind.h"
#include "platform/engine/Node.h"

namespace ZKSmartUnigine {

// A scene node shown and moved as the viewer's body; it is not animated.
class CZKUNNodeSkind : public IZKUNMeshSkind {
public:
    // Hides the node.
    ~CZKUNNodeSkind() override;

    void Attach(const CZKUNGraph& node) override;
    Unigine::Math::WorldBoundBox GetWorldBoundBox() override;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTransform() override;
    void SetAnimations(const std::vector<std::wstring>& names) override;
    void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) override;
    void SetState(int state, bool on) override;
    void Update() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;

private:
    Unigine::Ptr<Unigine::Node> m_node;
};

}  // namespace ZKSmartUnigine
