/*
 * Owns the scene objects by GUID and joins them to the node registry, patches, boards, holes,
 * spatial index and snapping. Objects are made on demand, and their nodes come in through
 * RegisterNode and leave through UnregisterNode, so a node id can be led back to a GUID. InitScene
 * prepares the parts, Update drives them, and ResetScene takes them down, objects first. Materials
 * are looked up by the GUID's text as their name.
 */
#include "core/engine/scene/manager/CZKUNSceneManager.h"

#include "core/engine/scene/manager/BaseMaterialNames.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Materials.h"

using Unigine::Material;
using Unigine::Materials;
using Unigine::Node;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kSceneRootName = "zk_un_scenemgr";
constexpr const char* kOutlineState = "outline";
constexpr const char* kEdgeLineState = "show_edge_line";

std::string MaterialName(const ZKSmartFormat::SZKFTGuid& guid) {
    return CZKTLStrTool::CvtWStrToUtf8(guid.GetText());
}

void SetMaterialState(const char* material, const char* state, bool on) {
    if (const Ptr<Material> m = Materials::get()->findMaterial(material)) m->setState(state, on ? 1 : 0);
}

bool IsMaterialStateOn(const char* material, const char* state) {
    const Ptr<Material> m = Materials::get()->findMaterial(material);
    // A missing material counts as off, so IsOutline is false unless both base materials exist and
    // have their state set.
    return m && m->getState(state) == 1;
}

}  // namespace

CZKUNSceneManager::CZKUNSceneManager(IZKUNContext* context)
    : m_context(context), m_boards(context), m_holes(context) {}

CZKUNSceneManager::~CZKUNSceneManager() {
    // Done here, while the members still exist: objects unregister their nodes as they die, which
    // needs the registry and the scene root.
    ResetScene();
}

IZKUNSceneObject* CZKUNSceneManager::GetSceneObject(const SZKFTGuid& guid, bool create) {
    const auto found = m_objects.find(guid);
    if (found != m_objects.end()) return found->second.get();
    if (!create) return nullptr;
    auto object = std::make_unique<CZKUNSceneObject>(guid, this, m_context);
    // The map keeps ownership. The returned pointer stays valid while other objects come and go,
    // until this one is removed or the scene is cleared.
    return m_objects.emplace(guid, std::move(object)).first->second.get();
}

void CZKUNSceneManager::RemoveSceneObject(const SZKFTGuid& guid, bool deselect) {
    const auto found = m_objects.find(guid);
    if (found == m_objects.end()) return;
    if (deselect) Deselect(found->second->GetGuidSetRef());
    if (m_spatialMgr) m_spatialMgr->RemoveByGuid(guid);
    // Replaces the object's GUID set by an empty one in the index. It needs the object alive, so
    // it precedes the move below.
    m_guidIndex.Change(guid, found->second.get(), found->second->GetGuidSetRef(), {});
    // Taken out first: the object unregisters its nodes while it is deleted.
    const std::unique_ptr<CZKUNSceneObject> object = std::move(found->second);
    m_objects.erase(found);
}

void CZKUNSceneManager::ClearSceneObjects() {
    m_selection.clear();
    m_guidIndex.Clear();
    std::map<SZKFTGuid, std::unique_ptr<CZKUNSceneObject>> objects;
    // Swapped out before deletion, so an object calling back while it dies finds an empty map, not
    // one being cleared. The registry is emptied last because those calls still use it.
    objects.swap(m_objects);
    objects.clear();
    m_nodes.Clear();
}

void CZKUNSceneManager::GetSceneObjects(std::vector<IZKUNSceneObject*>& objects) {
    for (const auto& [guid, object] : m_objects) objects.push_back(object.get());
}

void CZKUNSceneManager::SetOutline(bool on) {
    SetMaterialState(kMeshBaseName, kOutlineState, on);
    SetMaterialState(kVirtualBaseName, kEdgeLineState, on);
}

bool CZKUNSceneManager::IsOutline() {
    return IsMaterialStateOn(kMeshBaseName, kOutlineState) && IsMaterialStateOn(kVirtualBaseName, kEdgeLineState);
}

CZKUNMat CZKUNSceneManager::FindMaterial(const SZKFTGuid& guid) {
    return CZKUNMat(Materials::get()->findMaterial(MaterialName(guid).c_str()));
}

CZKUNMat CZKUNSceneManager::GetOrCreateMaterial(const SZKFTGuid& guid, const std::wstring& baseName) {
    CZKUNMat found = FindMaterial(guid);
    // An existing material is returned whatever its base; baseName matters only when a new one is
    // inherited.
    if (found.IsValid()) return found;
    return CZKUNMat(FindOrInheritMaterial(MaterialName(guid), CZKTLStrTool::CvtWStrToUtf8(baseName)));
}

bool CZKUNSceneManager::RemoveMaterial(const SZKFTGuid& guid) {
    const CZKUNMat found = FindMaterial(guid);
    if (!found.IsValid()) return false;
    return Materials::get()->removeMaterial(Unigine::UGUID(found.GetUGuid().c_str()), 0) == 1;
}

void CZKUNSceneManager::InitScene() {
    m_sceneRoot = GetObjMgrLayer(kSceneRootName);
    m_patches.CreateTables();
    m_boards.Init();
    m_holes.Init();
    // Kept if already there, so pointers handed out by GetSpatialMgr and GetSnapMgr survive a
    // repeated InitScene; ResetScene ends them.
    if (!m_spatialMgr) m_spatialMgr = std::make_unique<ZKSmartTool::CZKTLSpatialMgr>();
    if (!m_snapMgr) m_snapMgr = std::make_unique<CZKUNSnapMgr>(this);
}

void CZKUNSceneManager::SetEditorMode(bool on) {
    m_editorMode = on;
}

ZKSmartTool::CZKTLSpatialMgr* CZKUNSceneManager::GetSpatialMgr() {
    return m_spatialMgr.get();
}

IZKUNSnapMgr* CZKUNSceneManager::GetSnapMgr() {
    return m_snapMgr.get();
}

void CZKUNSceneManager::RegisterNode(const Ptr<Node>& node, const SZKFTGuid& guid, bool attached) {
    if (!node) return;
    // Attached nodes keep their place in the node tree and are only entered in the registry; the
    // others move under the scene root.
    if (!attached) {
        if (m_sceneRoot) m_sceneRoot->addChild(node);
        if (m_editorMode) AddEditorNode(node);
    }
    m_nodes.Add(node->getID(), guid, attached);
}

void CZKUNSceneManager::UnregisterNode(const Ptr<Node>& node, bool attached) {
    if (!node) return;
    // The entry goes first, as the id must be read while the node exists.
    m_nodes.Remove(node->getID());
    // Attached nodes are only forgotten, not deleted.
    if (attached) return;
    if (m_editorMode) {
        DeleteEditorNodeTree(node);
        return;
    }
    if (m_sceneRoot) m_sceneRoot->removeChild(node);
    DeleteNodeTree(node);
}

bool CZKUNSceneManager::FindNodeGuid(int nodeId, SZKFTGuid& guid) const {
    const CZKUNNodeRegistry::SZKUNNodeEntry* entry = m_nodes.Find(nodeId);
    if (!entry) return false;
    guid = entry->guid;
    return true;
}

void CZKUNSceneManager::Update() {
    m_patches.Upload();
    // With no holes registered the queue is left untouched, so a GUID queued before its hole is
    // added is not lost.
    if (!m_holes.IsEmpty()) m_holes.BuildQueuedMeshes();
    if (m_snapMgr) m_snapMgr->Update();
}

void CZKUNSceneManager::ResetScene() {
    // Objects go first, while the scene root and the spatial manager they may have nodes in are
    // still there.
    ClearSceneObjects();
    m_sceneRoot.clear();
    m_patches.DropTables();
    m_spatialMgr.reset();
    m_snapMgr.reset();
    m_boards.Drop();
    m_holes.DropMeshes();
}

}  // namespace ZKSmartUnigine
