/*
 * Marks an object green in one of two ways: by a material state on its nodes, or by a box around a
 * single cluster instance. Highlight and Unhighlight take the GUID that was picked and compare it
 * with the cluster includes to choose. Boxes are kept in m_highlightBoxes by instance GUID and are
 * created and deleted through the engine manager.
 */
#include <algorithm>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

using namespace Unigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;

namespace {

// Has to stay above HighlightColor, which reads it during initialisation; within a file, that runs
// in order of definition.
const ZKSmartZkg::SZKLGZkgClr HighlightBytes(0, 255, 0, 255);
// The same colour scaled to 0..1 for material parameters: 255 becomes 1.0.
const Math::vec4 HighlightColor(HighlightBytes.r / 255.0f, HighlightBytes.g / 255.0f, HighlightBytes.b / 255.0f,
                                HighlightBytes.a / 255.0f);

// Sets the "auxiliary" state (and with it the colour) on every surface of the tree.
void SetAuxiliary(const Ptr<Node>& node, bool on) {
    if (!node) return;
    if (const Ptr<Object> object = Object::cast(node)) {
        for (int s = 0; s < object->getNumSurfaces(); ++s) {
            object->setMaterialState("auxiliary", on ? 1 : 0, s);
            // Switching off leaves the colour parameter as it is, since it is written again at the
            // next switch-on.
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
        // The cluster is held back here because tinting it would colour all its instances, not
        // just the chosen one.
        if (node != Ptr<Node>(m_cluster)) SetAuxiliary(node, on);
    });
    if (m_cluster && !IsClusterInstance(guid)) SetAuxiliary(m_cluster, on);
}

IZKUNEngineMgr* CZKUNSceneObject::EngineMgr() const {
    return m_context ? m_context->GetEngineMgr() : nullptr;
}

CZKIMBoundingBox CZKUNSceneObject::ClusterMeshBox() const {
    // The box is that of the single mesh in its own frame; each instance's transform is applied
    // when its box is drawn.
    const Ptr<Mesh> mesh = Mesh::create();
    if (m_cluster) m_cluster->getMesh(mesh);
    return CvtBoundBoxToBoundingBox(mesh->getBoundBox());
}

void CZKUNSceneObject::AddHighlightBox(const SZKFTGuid& guid, const CZKIMBoundingBox& box, const CZKIMTransf& transf) {
    IZKUNEngineMgr* engineMgr = EngineMgr();
    if (!engineMgr) return;
    IZKUNVirObj* object = engineMgr->CreateVirObj(IZKUNVirObj::Visualizer);
    auto* visualizer = dynamic_cast<IZKUNVirVisulizer*>(object);
    if (!visualizer) {
        // An object of an unexpected type is handed back at once, and no map entry is made for it.
        engineMgr->DeleteVirObj(object);
        return;
    }
    visualizer->AddBox(box, transf, HighlightBytes);
    m_highlightBoxes[guid] = object;
}

void CZKUNSceneObject::DeleteHighlightBox(const SZKFTGuid& guid) {
    const auto found = m_highlightBoxes.find(guid);
    if (found == m_highlightBoxes.end()) return;
    if (IZKUNEngineMgr* engineMgr = EngineMgr()) engineMgr->DeleteVirObj(found->second);
    // Erasing comes last because callers may pass a reference to the key of this very entry, which
    // is invalid afterwards.
    m_highlightBoxes.erase(found);
}

// A single cluster instance gets a box instead of the tint.
void CZKUNSceneObject::Highlight(const SZKFTGuid& guid) {
    TintNodes(guid, true);
    // Highlighting the same instance twice keeps the one box it has.
    if (!m_cluster || m_highlightBoxes.count(guid)) return;
    const auto include = std::find_if(m_clusterIncludes.begin(), m_clusterIncludes.end(),
                                      [&](const ZKSmartPyramid::SZKTLRelInclude& i) { return i.guid == guid; });
    if (include != m_clusterIncludes.end()) AddHighlightBox(guid, ClusterMeshBox(), include->transf);
}

void CZKUNSceneObject::Unhighlight(const SZKFTGuid& guid) {
    // Needs the GUID given to Highlight, so that the same choice between tint and box is made.
    TintNodes(guid, false);
    if (m_cluster) DeleteHighlightBox(guid);
}

}  // namespace ZKSmartUnigine
