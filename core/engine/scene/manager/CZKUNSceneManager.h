#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "core/engine/scene/manager/CZKUNGuidIndex.h"
#include "core/engine/scene/manager/CZKUNNodeRegistry.h"
#include "core/engine/scene/manager/CZKUNPatchRegistry.h"
#include "core/engine/scene/manager/CZKUNSceneBoards.h"
#include "core/engine/scene/manager/CZKUNSceneHoles.h"
#include "core/engine/scene/manager/CZKUNSnapMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/scene/pack/IZKUNNodeExportCall.h"
#include "platform/engine/Node.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartUnigine {

class IZKUNContext;

// Created with its context; nothing of the engine is touched before InitScene.
// It owns the scene objects with their GUID index, the selection, the spatial index and the snap
// manager, and in parts of their own the node registry, the patch registry
// with its tables, the boards and the holes. The world reset drops the scene
// objects, the patch tables, the spatial index, and the boards: their objects
// lived in the container the next InitScene replaces, so their ids restart at
// 1 in the new world.
//
// The patch registry and the holes lock what other threads may reach (patch
// ids and writes, the queue of hole meshes); everything else runs on the
// engine thread.
class CZKUNSceneManager : public IZKUNSceneManager, public IZKUNNodeExportCall, public IZKUNSceneNodeHost {
public:
    explicit CZKUNSceneManager(IZKUNContext* context);
    CZKUNSceneManager(const CZKUNSceneManager&) = delete;
    CZKUNSceneManager& operator=(const CZKUNSceneManager&) = delete;
    ~CZKUNSceneManager() override;

    IZKUNSceneObject* GetSceneObject(const SZKFTGuid& guid, bool create) override;
    void RemoveSceneObject(const SZKFTGuid& guid, bool deselect) override;
    void ClearSceneObjects() override;
    void GetSceneObjects(std::vector<IZKUNSceneObject*>& objects) override;

    void GetPatchGuids(std::vector<SZKFTGuid>& guids) override;
    bool AddPatchIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) override;
    bool AddPatchPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records,
                         std::vector<std::int32_t>& ids) override;
    void RemovePatchIds(const std::vector<SZKFTGuid>& guids) override;
    void SetPatchTransforms(const std::vector<SZKFTGuid>& guids,
                            const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms) override;
    void SetPatchColors(const std::vector<SZKFTGuid>& guids,
                        const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) override;
    void SetPatchVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) override;
    void SetPatchFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) override;
    void SetPatchTransparent(bool on) override;

    void SetOutline(bool on) override;
    bool IsOutline() override;
    bool RenderPreview(const std::vector<CZKUNGraph>& graphs,
                       const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box, int width, int height,
                       CZKUNImage& image, bool renderFirst) override;

    CZKUNMat FindMaterial(const SZKFTGuid& guid) override;
    CZKUNMat GetOrCreateMaterial(const SZKFTGuid& guid, const std::wstring& baseName) override;
    bool RemoveMaterial(const SZKFTGuid& guid) override;

    void AddBoards(const std::vector<SZKFTGuid>& guids,
                   const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders) override;
    void RemoveBoards(const std::vector<SZKFTGuid>& guids) override;
    void ApplyBoardMask(const CZKUNMat& target, const std::vector<SZKFTGuid>& guids) override;
    void ShowBoards(const std::vector<SZKFTGuid>& guids, bool shown) override;
    void EnableBoards(const std::vector<SZKFTGuid>& guids, bool pickable) override;

    std::set<SZKFTGuid> SelectBySegment(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p0,
                                        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p1) override;
    std::set<SZKFTGuid> SelectByBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) override;
    std::set<SZKFTGuid> SelectByRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override;
    // Each source is asked only while it has something to find.
    SZKFTGuid PickByScreen(std::int32_t x, std::int32_t y) override;
    std::set<SZKFTGuid> GetSelection() override;
    void Select(const std::set<SZKFTGuid>& guids) override;
    void Deselect(const std::set<SZKFTGuid>& guids) override;
    void ClearSelection() override;

    bool PackObjmgrNode(const std::wstring& folder, const std::wstring& outputRoot, const std::wstring& layerName,
                        std::set<SZKFTGuid>& rejected, std::map<std::wstring, std::wstring>& convertedTextures,
                        std::set<std::wstring>& written) override;
    // A node with a conversion id first becomes the attached node of that
    // GUID's scene object. True for a registered node of a scene object,
    // unless it is attached and its tree holds kinds the object cannot export
    // (its GUID is then rejected).
    bool FilterNode(Unigine::Ptr<Unigine::Node> node) override;
    IZKUNSceneObject* GetNodeObject(Unigine::Ptr<Unigine::Node> node) override;
    // The GUID text of the node's data read as XML: the text of a root
    // "convert_id", else of the root's child "convert_id"; empty without one.
    static std::string GetNodeConvertId(const Unigine::Ptr<Unigine::Node>& node);
    void AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& hole, bool withWalls) override;
    void RemoveHole(const SZKFTGuid& guid) override;
    void SetMaterialHoles(const SZKFTGuid& material, const std::set<SZKFTGuid>& holes) override;
    void BuildHoleMesh(const SZKFTGuid& guid) override;
    void SetHoleMaskImage(const SZKFTGuid& guid, const std::wstring& path) override;

    void InitScene() override;
    void SetEditorMode(bool on) override;
    ZKSmartTool::CZKTLSpatialMgr* GetSpatialMgr() override;
    IZKUNSnapMgr* GetSnapMgr() override;

    // Called by scene objects for every node they put into the scene. A node
    // that is not attached goes under the scene root (and to the editor in
    // editor mode). An id already registered keeps its first entry.
    void RegisterNode(const Unigine::Ptr<Unigine::Node>& node, const SZKFTGuid& guid, bool attached) override;
    // Forgets the node's id; a node that is not attached is deleted with its children.
    void UnregisterNode(const Unigine::Ptr<Unigine::Node>& node, bool attached) override;
    // Keeps the GUID index of the registry's objects; objects outside it are not indexed.
    void ChangeGuidSet(CZKUNSceneObject& object, const std::set<SZKFTGuid>& guids) override;
    // The object GUID an engine node id was registered under; false for an unknown id.
    bool FindNodeGuid(int nodeId, SZKFTGuid& guid) const;

    // Per frame, on the engine thread: uploads what changed in the patch
    // tables, builds the queued hole meshes and updates the snapping.
    void Update();
    // Before a world is loaded, and at destruction.
    void ResetScene();
    // The empty GUID for an id that is not registered.
    SZKFTGuid GetPatchGuid(std::int32_t id) const;

    // The selected flag the terrain reads for each board.
    void SetBoardHighlight(const std::vector<SZKFTGuid>& guids, bool selected);
    // The id of the pickable board drawn at the window pixel, 0 for none.
    std::int32_t PickBoardByScreen(std::int32_t x, std::int32_t y);
    // Adds to the set the GUIDs of the patch instances of the object's mesh
    // that have a vertex inside the volume (the compute selection).
    void SelectPatchesInView(std::set<SZKFTGuid>& guids, const Unigine::Ptr<Unigine::ObjectMeshStatic>& object,
                             const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection,
                             const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& modelview);
    // Appends, in GUID order, every scene object whose GUID set holds the GUID.
    void FindObjectsOfGuid(const SZKFTGuid& guid, std::vector<IZKUNSceneObject*>& objects);
    // The per-instance table of "custom_mesh_base"; null outside a set-up world.
    CZKUNPatchTable* GetMeshPatchTable() const { return m_patches.GetMeshTable(); }
    // The index of the hole in the hole images; -1 for one that has none.
    std::int32_t GetHoleIndex(const SZKFTGuid& guid) const { return m_holes.GetIndex(guid); }

private:
    // The registered node at or nearest above the node, and the scene object
    // of its GUID; false when there is none or the object has no GUIDs.
    bool ResolveNode(Unigine::Ptr<Unigine::Node> node, Unigine::Ptr<Unigine::Node>& registered,
                     CZKUNSceneObject*& object) const;
    // The GUIDs of the resolved objects of the nodes: the one GUID of a plain
    // object, else what the query's step finds for the registered node.
    template <class NodeType, class InstanceStep>
    void CollectGuids(const Unigine::Vector<Unigine::Ptr<NodeType>>& nodes, std::set<SZKFTGuid>& guids,
                      InstanceStep step);
    // The first instance of the cluster's object that the segment meets.
    SZKFTGuid PickClusterInstance(const Unigine::Ptr<Unigine::ObjectMeshCluster>& cluster,
                                  CZKUNSceneObject& object, const Unigine::Math::dvec3& p0,
                                  const Unigine::Math::dvec3& p1);

    IZKUNContext* m_context;
    bool m_editorMode = false;
    Unigine::Ptr<Unigine::Node> m_sceneRoot;
    std::map<SZKFTGuid, std::unique_ptr<CZKUNSceneObject>> m_objects;
    CZKUNGuidIndex m_guidIndex;
    CZKUNNodeRegistry m_nodes;
    std::set<SZKFTGuid> m_selection;
    mutable CZKUNPatchRegistry m_patches;
    CZKUNSceneBoards m_boards;
    CZKUNSceneHoles m_holes;
    std::unique_ptr<ZKSmartTool::CZKTLSpatialMgr> m_spatialMgr;
    std::unique_ptr<CZKUNSnapMgr> m_snapMgr;
    // Collected during one PackObjmgrNode.
    std::set<SZKFTGuid> m_exportRejected;
};

}  // namespace ZKSmartUnigine
