#include <algorithm>

#include "core/engine/scene/object/CZKUNSceneObject.h"

namespace ZKSmartUnigine {

using namespace Unigine;
using ZKSmartFormat::SZKFTGuid;

namespace {

const Math::vec4 HighlightColor(0.0f, 255.0f / 255.0f, 0.0f, 255.0f / 255.0f);

// Sets the "auxiliary" state (and with it the colour) on every surface of the tree.
void SetAuxiliary(const Ptr<Node>& node, bool on) {
    if (!node) return;
    if (const Ptr<Object> object = Object::cast(node)) {
        for (int s = 0; s < object->getNumSurfaces(); ++s) {
            object->setMaterialState("auxiliary", on ? 1 : 0, s);
            if (on) object->setMaterialParameterFloat4("auxiliary_color", HighlightColor, s);
        }
    }
    for (int i = 0; i < node->getNumChildren(); ++i) SetAuxiliary(node->getChild(i), on);
}

}  // namespace

bool CZKUNSceneObject::IsClusterInstance(const SZKFTGuid& guid) const {
    return std::any_of(m_clusterIncludes.begin(), m_clusterIncludes.end(),
                       [&](const ZKSmartPyramid::SZKTLRelInclude& include) { return include.guid == guid; });
}

void CZKUNSceneObject::TintNodes(const SZKFTGuid& guid, bool on) {
    ForEachNode([&](const Ptr<Node>& node) {
        if (node != Ptr<Node>(m_cluster)) SetAuxiliary(node, on);
    });
    if (m_cluster && !IsClusterInstance(guid)) SetAuxiliary(m_cluster, on);
}

void CZKUNSceneObject::Highlight(const SZKFTGuid& guid) {
    TintNodes(guid, true);
}

void CZKUNSceneObject::Unhighlight(const SZKFTGuid& guid) {
    TintNodes(guid, false);
}

}  // namespace ZKSmartUnigine
