/*
 * Gathers the scene nodes that stand for one object GUID and applies placement, visibility,
 * materials and selection to them as a group. Each Add method creates a node, registers it with
 * the host under the GUID and stores it in a list by kind, which the setters walk later.
 * AttachNode instead adopts a node already in the world and moves it relative to where it stood.
 * The current transform, the material override and the recorded surface materials are shared
 * state: mesh objects placed later are set up from the first two, and lifting the override relies
 * on the third.
 */
#include "core/engine/scene/object/CZKUNSceneObject.h"

#include <algorithm>

#include "core/engine/interaction/virtual/CZKUNVirAniamtion.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

using namespace Unigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;

namespace {

const char* const SurfaceProperty = "surface_base";

// Materials are addressed in the engine by name, and that name is the GUID text in UTF-8.
std::string MaterialName(const SZKFTGuid& guid) {
    return CZKTLStrTool::CvtWStrToUtf8(guid.GetText());
}

}  // namespace

CZKUNSceneObject::CZKUNSceneObject(const SZKFTGuid& guid, IZKUNSceneNodeHost* host, IZKUNContext* context)
    : m_guid(guid), m_context(context), m_host(host) {}

// Boxes of highlighted instances go with the object, so none is left drawn.
CZKUNSceneObject::~CZKUNSceneObject() {
    // ClearNodes leaves the highlight boxes alone, hence the second step. Each pass erases one
    // entry even without an engine manager, so the loop ends.
    ClearNodes();
    while (!m_highlightBoxes.empty()) DeleteHighlightBox(m_highlightBoxes.begin()->first);
}

SZKFTGuid CZKUNSceneObject::GetGuid() {
    return m_guid;
}

void CZKUNSceneObject::AddNodeToScene(const Ptr<Node>& node, bool attached) {
    if (node && m_host) m_host->RegisterNode(node, m_guid, attached);
}

void CZKUNSceneObject::RemoveNodeFromScene(const Ptr<Node>& node) {
    if (!node) return;
    // The surface entry goes first, because its key is the node's ID and it holds a pointer to the
    // object.
    if (Object::cast(node)) m_surfaces.erase(node->getID());
    if (m_host) m_host->UnregisterNode(node, false);
}

void CZKUNSceneObject::ApplySurfaces(const Ptr<Object>& object, const std::vector<SZKUNSurfaceInfo>& surfaces) {
    if (!object) return;
    // Entries are keyed by node ID, so applying surfaces again to the same object replaces its
    // recorded names instead of adding to them.
    SZKUNSurfaceEntry& entry = m_surfaces[object->getID()];
    entry.object = object;
    entry.materialNames.clear();
    const bool overridden = !m_materialOverride.GetText().empty();
    const std::string overrideName = MaterialName(m_materialOverride);
    // Stops at the shorter of the two lists: with 2 infos and 3 surfaces, surface 2 keeps its
    // engine settings and gets no recorded name.
    for (int i = 0; i < int(surfaces.size()) && i < object->getNumSurfaces(); ++i) {
        const SZKUNSurfaceInfo& surface = surfaces[i];
        object->setCollision(surface.displayFlagA ? 1 : 0, i);
        object->setIntersection(surface.displayFlagB ? 1 : 0, i);
        // The object's own material is recorded even while an override is shown, so that
        // SetMaterialGuid can bring it back later.
        entry.materialNames.push_back(MaterialName(surface.material));
        object->setMaterial(overridden ? overrideName.c_str() : entry.materialNames.back().c_str(), i);
        object->setMinVisibleDistance(float(surface.minVisibleDistance), i);
        object->setMaxVisibleDistance(float(surface.maxVisibleDistance), i);
        object->setProperty(SurfaceProperty, i);
    }
}

void CZKUNSceneObject::PlaceMeshObject(const Ptr<Object>& object, const std::vector<SZKUNSurfaceInfo>& surfaces) {
    HandOverNode(object);
    AddNodeToScene(object, false);
    ApplySurfaces(object, surfaces);
    // A mesh added after SetTransform joins the others at the current transform; the identity
    // needs no call.
    if (!m_transform.identity()) object->setWorldTransform(CvtTransfToDMat4(m_transform));
}

bool CZKUNSceneObject::AddStaticMesh(const SZKUNMeshInfo& info) {
    // Refused input returns before a node is created or registered, so a false result leaves the
    // object unchanged.
    if (!info.mesh.IsValid() || info.surfaces.empty()) return false;
    Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(info.mesh.GetMeshPtr());
    PlaceMeshObject(object, info.surfaces);
    m_staticMeshes.push_back(object);
    return true;
}

bool CZKUNSceneObject::AddSkinnedMesh(const SZKUNMeshInfo& info) {
    if (!info.mesh.IsValid() || info.surfaces.empty()) return false;
    Ptr<ObjectMeshSkinned> object = ObjectMeshSkinned::create(info.mesh.GetMeshPtr());
    // The animation must be set before this call to receive the mesh, since SetVirAnimation does
    // not pass on meshes added earlier.
    PlaceMeshObject(object, info.surfaces);
    // Only the engine's own animation object takes skinned objects.
    if (auto* player = dynamic_cast<CZKUNVirAniamtion*>(m_animation)) player->AddSkinnedObject(object);
    m_skinnedMeshes.push_back(object);
    return true;
}

bool CZKUNSceneObject::AddWaterMesh(const SZKUNMeshInfo& info) {
    if (!info.mesh.IsValid() || info.surfaces.empty()) return false;
    Ptr<ObjectWaterMesh> object = ObjectWaterMesh::create(info.mesh.GetMeshPtr());
    PlaceMeshObject(object, info.surfaces);
    m_waterMeshes.push_back(object);
    return true;
}

bool CZKUNSceneObject::AddDecalMesh(const SZKUNDecalInfo& info) {
    // Unlike the mesh objects, a decal has a single material and no surface list. It is not
    // recorded in m_surfaces, so a material override does not reach it.
    if (!info.mesh.IsValid()) return false;
    Ptr<DecalMesh> decal =
        DecalMesh::create(info.mesh.GetMeshPtr(), float(info.radius), MaterialName(info.material).c_str());
    HandOverNode(decal);
    AddNodeToScene(decal, false);
    decal->setProperty(SurfaceProperty);
    decal->setMinVisibleDistance(float(info.minVisibleDistance));
    decal->setMaxVisibleDistance(float(info.maxVisibleDistance));
    if (!m_transform.identity()) decal->setWorldTransform(CvtTransfToDMat4(m_transform));
    m_decals.push_back(decal);
    return true;
}

void CZKUNSceneObject::AddDynamicMesh(const SZKUNDynamicInfo& info) {
    auto mesh = std::make_unique<CZKUNDynamicMesh>(2, info.material);
    AddNodeToScene(mesh->GetObject(), false);
    mesh->Clear(int(info.positions.size()));
    mesh->AddPositions(info.positions);
    mesh->AddAttribute1(info.attribute1);
    mesh->AddAttribute3(info.attribute3);
    // Bounds are updated last, once the positions they depend on are in place.
    mesh->UpdateBounds();
    m_dynamicMeshes.push_back(std::move(mesh));
}

bool CZKUNSceneObject::AttachNode(int nodeId) {
    const Ptr<Node> node = Editor::get()->getNode(nodeId);
    if (!node) return false;
    // The replaced node is forgotten by the registry but stays in the world.
    if (m_attachedNode && m_attachedNode != node && m_host) m_host->UnregisterNode(m_attachedNode, true);
    AddNodeToScene(node, true);
    m_attachedNode = node;
    // The base is taken before the object transform is applied, so later moves start from it and
    // do not add up. With a base at x = 10, a transform of 5 puts the node at 15, and a following
    // SetTransform of 7 puts it at 17, not 22.
    m_attachedNodeBase = node->getWorldTransform();
    if (!m_transform.identity()) node->setWorldTransform(m_attachedNodeBase * CvtTransfToDMat4(m_transform));
    return true;
}

void CZKUNSceneObject::SetGuidSet(const std::set<SZKFTGuid>& guids) {
    // The host is called while m_guidSet still holds the old set, so it can compare old and new
    // through GetGuidSetRef.
    if (m_host) m_host->ChangeGuidSet(*this, guids);
    m_guidSet = guids;
}

void CZKUNSceneObject::SetMaterialGuid(const SZKFTGuid& material) {
    if (!material.GetText().empty()) {
        // The override is kept as well as applied, because ApplySurfaces uses it for objects added
        // later. Only objects in m_surfaces are repainted, which leaves out decals, dynamic meshes
        // and the attached node.
        m_materialOverride = material;
        const std::string name = MaterialName(material);
        for (auto& [id, entry] : m_surfaces)
            for (int i = 0; i < entry.object->getNumSurfaces(); ++i) entry.object->setMaterial(name.c_str(), i);
        return;
    }
    // An empty GUID lifts the override and returns surfaces to their recorded materials.
    m_materialOverride = SZKFTGuid();
    for (auto& [id, entry] : m_surfaces) {
        for (int i = 0; i < entry.object->getNumSurfaces() && i < int(entry.materialNames.size()); ++i) {
            // Surfaces that already show the recorded material are skipped. A null name from the
            // engine is compared as an empty string, since building a std::string from null is
            // undefined.
            const char* current = entry.object->getMaterialName(i);
            if (entry.materialNames[i] != (current ? current : ""))
                entry.object->setMaterial(entry.materialNames[i].c_str(), i);
        }
    }
}

void CZKUNSceneObject::SetTransform(const CZKIMTransf& transform) {
    // The transform is absolute: created nodes get it as their world transform whatever they had
    // before, while the attached node combines it with its saved base.
    const Math::dmat4 matrix = CvtTransfToDMat4(transform);
    for (const auto& mesh : m_staticMeshes) mesh->setWorldTransform(matrix);
    for (const auto& mesh : m_waterMeshes) mesh->setWorldTransform(matrix);
    for (const auto& decal : m_decals) decal->setWorldTransform(matrix);
    for (const auto& mesh : m_skinnedMeshes) mesh->setWorldTransform(matrix);
    if (m_cluster) m_cluster->setWorldTransform(matrix);
    if (m_attachedNode) m_attachedNode->setWorldTransform(m_attachedNodeBase * matrix);
    for (const auto& mesh : m_dynamicMeshes) mesh->GetObject()->setWorldTransform(matrix);
    // Kept for meshes added later and for GetMesh, which uses its inverse to return to the
    // object's own frame.
    m_transform = transform;
    if (ZKSmartTool::CZKTLSpatialMgr* spatial = m_host ? m_host->GetSpatialMgr() : nullptr)
        spatial->SetTriangleGetherMatrix(m_guid, transform);
}

bool CZKUNSceneObject::GetWorldBoundBox(CZKIMBoundingBox& box) {
    bool any = false;
    // Boxes are added to what the caller's box already holds. Without nodes the box stays
    // untouched and the result is false.
    ForEachNode([&](const Ptr<Node>& node) {
        box.AddBox(CvtWorldBoundBoxToBoundingBox(node->getWorldBoundBox()));
        any = true;
    });
    return any;
}

bool CZKUNSceneObject::GetBoundBox(CZKIMBoundingBox& box) {
    bool any = false;
    // These are the nodes' own boxes, joined without applying the nodes' world transforms.
    ForEachNode([&](const Ptr<Node>& node) {
        box.AddBox(CvtBoundBoxToBoundingBox(node->getBoundBox()));
        any = true;
    });
    return any;
}

bool CZKUNSceneObject::IsVisible() {
    // One enabled node is enough; an object without nodes counts as invisible.
    bool visible = false;
    ForEachNode([&](const Ptr<Node>& node) { visible = visible || node->isEnabled() != 0; });
    return visible;
}

void CZKUNSceneObject::SetVisible(bool visible) {
    ForEachNode([&](const Ptr<Node>& node) { node->setEnabled(visible ? 1 : 0); });
    // The spatial manager is kept in step, so that a hidden object is not selectable there either.
    if (ZKSmartTool::CZKTLSpatialMgr* spatial = m_host ? m_host->GetSpatialMgr() : nullptr)
        spatial->SetSelectable(m_guid, visible);
}

void CZKUNSceneObject::SetSelectable(bool selectable) {
    ForEachSurfaceObject([&](const Ptr<Object>& object, bool firstSurfaceOnly) {
        // Dynamic meshes carry the setting on surface 0 only; std::min also covers an object with
        // no surfaces. This is the same engine flag that ApplySurfaces sets from displayFlagB, so
        // the later call wins.
        const int count = firstSurfaceOnly ? std::min(1, object->getNumSurfaces()) : object->getNumSurfaces();
        for (int i = 0; i < count; ++i) object->setIntersection(selectable ? 1 : 0, i);
    });
}

bool CZKUNSceneObject::IsSelectable() {
    bool selectable = false;
    ForEachSurfaceObject([&](const Ptr<Object>& object, bool) {
        // Reads surface 0 of each object, and one hit is enough. The surface count is checked
        // first, so an object without surfaces is never queried.
        selectable = selectable || (object->getNumSurfaces() > 0 && object->getIntersection(0) == 1);
    });
    return selectable;
}

void CZKUNSceneObject::SetName(const std::wstring& name) {
    // An empty name is ignored and does not erase the current one. The attached node and dynamic
    // meshes keep their names.
    if (name.empty()) return;
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(name);
    for (const auto& mesh : m_staticMeshes) mesh->setName(text.c_str());
    for (const auto& mesh : m_skinnedMeshes) mesh->setName(text.c_str());
    for (const auto& mesh : m_waterMeshes) mesh->setName(text.c_str());
    for (const auto& decal : m_decals) decal->setName(text.c_str());
    if (m_cluster) m_cluster->setName(text.c_str());
}

void CZKUNSceneObject::GetNodes(std::vector<Ptr<Node>>& nodes) {
    ForEachNode([&](const Ptr<Node>& node) { nodes.push_back(node); });
}

int CZKUNSceneObject::GetNodeId() {
    // 0 stands for no attached node.
    return m_attachedNode ? m_attachedNode->getID() : 0;
}

bool CZKUNSceneObject::IsWaterMesh() {
    // Asks about the attached node only; meshes added through AddWaterMesh do not count.
    return m_attachedNode && ObjectWaterMesh::cast(m_attachedNode);
}

bool CZKUNSceneObject::IsCluster() {
    return m_attachedNode && ObjectMeshCluster::cast(m_attachedNode);
}

CZKIMTransf CZKUNSceneObject::GetTransform() {
    return m_transform;
}

void CZKUNSceneObject::SetVirAnimation(IZKUNVirAnimation* animation) {
    // The pointer is not owned, and null is accepted: the cast in AddSkinnedMesh then yields null.
    m_animation = animation;
}

void CZKUNSceneObject::ClearNodes() {
    // Each group is unregistered before its list is emptied, since the list supplies the nodes to
    // remove.
    for (const auto& mesh : m_staticMeshes) RemoveNodeFromScene(mesh);
    m_staticMeshes.clear();
    for (const auto& mesh : m_waterMeshes) RemoveNodeFromScene(mesh);
    m_waterMeshes.clear();
    for (const auto& mesh : m_skinnedMeshes) RemoveNodeFromScene(mesh);
    m_skinnedMeshes.clear();
    for (const auto& decal : m_decals) RemoveNodeFromScene(decal);
    m_decals.clear();
    RemoveCluster();
    for (const auto& mesh : m_dynamicMeshes) RemoveNodeFromScene(mesh->GetObject());
    m_dynamicMeshes.clear();
    // Meshes added afterwards start from the identity again.
    m_transform = CZKIMTransf();
}

}  // namespace ZKSmartUnigine
