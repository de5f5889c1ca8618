/*
 * Uses a plain scene node as the viewer's body by passing placement, bounds and visibility
 * straight to it. Animation names, key states and updates are accepted and ignored, since such a
 * node has nothing to animate.
 */
#include "core/engine/interaction/actor/CZKUNNodeSkind.h"

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

CZKUNNodeSkind::~CZKUNNodeSkind() {
    if (m_node) m_node->setEnabled(0);
}

// An invalid node clears the pointer, after which the other methods do nothing or return defaults.
// A node replaced here keeps its visibility.
void CZKUNNodeSkind::Attach(const CZKUNGraph& node) {
    m_node = node.IsValid() ? node.GetNode() : Unigine::Ptr<Unigine::Node>();
    if (m_node) m_node->setEnabled(1);
}

Unigine::Math::WorldBoundBox CZKUNNodeSkind::GetWorldBoundBox() {
    return m_node ? m_node->getWorldBoundBox() : Unigine::Math::WorldBoundBox();
}

CZKIMTransf CZKUNNodeSkind::GetTransform() {
    return m_node ? CvtDMat4ToTransf(m_node->getWorldTransform()) : CZKIMTransf();
}

void CZKUNNodeSkind::SetAnimations(const std::vector<std::wstring>&) {}

void CZKUNNodeSkind::SetTransform(const CZKIMTransf& transf) {
    if (m_node) m_node->setWorldTransform(CvtTransfToDMat4(transf));
}

void CZKUNNodeSkind::SetState(int, bool) {}

void CZKUNNodeSkind::Update() {}

void CZKUNNodeSkind::SetVisible(bool visible) {
    if (m_node) m_node->setEnabled(visible ? 1 : 0);
}

bool CZKUNNodeSkind::IsVisible() {
    return m_node && m_node->isEnabled() == 1;
}

}  // namespace ZKSmartUnigine
