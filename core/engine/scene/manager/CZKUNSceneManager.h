#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/scene/manager/CZKUNSnapMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/pack/IZKUNNodeExportCall.h"
#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/CZKUNPbrMatRegistry.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/Textures.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartUnigine {

class IZKUNContext;

// Created with its context; nothing of the engine is touched before InitScene.
// The world reset drops the scene objects, the patch tables and the spatial
// index, and also the boards: their objects lived in the container the next
// InitScene replaces, so their ids restart at 1 in the new world.
//
// The patch lock guards the patch ids, the PBR registry and the last patch id
// in AddPatchIds, AddPatchPbrMats and RemovePatchIds. Everything else runs on
// the engine thread; the per-instance writers read the patch ids unlocked, so
// callers keep them apart from registry changes on other threads. The hole
// lock guards the queue of hole meshes, which BuildHoleMesh fills from any thread.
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
    // The object GUID an engine node id was registered under; false for an unknown id.
    bool FindNodeGuid(int nodeId, SZKFTGuid& guid) const;

    // Per frame, on the engine thread: uploads what changed in the patch tables.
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

    // Material writers of the board renders; parameters and slots the material
    // lacks are skipped. A matrix goes as the array of its four rows.
    static void SetMaterialMatrixParam(const Unigine::Ptr<Unigine::Material>& material, const char* name,
                                       const Unigine::Math::mat4& m);
    // "modeView_transform", the depth-remapped "projection_transform", its
    // inverse "iprojection_transform" and "viewport" (the board depth size).
    static void SetBoardCameraParams(const Unigine::Ptr<Unigine::Material>& material,
                                     const Unigine::Ptr<Unigine::Camera>& camera);
    // The texture's content, read back into a new image, bound to the slot.
    static void SetMaterialTextureFromTexture(const Unigine::Ptr<Unigine::Material>& material, const char* name,
                                              const Unigine::Ptr<Unigine::Texture>& texture);

    struct SZKUNHoleRecord {
        ZKSmartPyramid::SZKTLHoleInfo hole;
        bool withWalls = false;
    };
    // Per frame: the walls and floors of the queued holes.
    void BuildQueuedHoleMeshes();
    // The planes of every hole into "hole_index" and "hole_plane" of the terrain material.
    void RebuildHolePlanes();
    // Columns one unit apart along the footprint, from the bottom up to the
    // scene surface; false when a column meets none.
    bool BuildHoleWalls(const SZKUNHoleRecord& record, ZKSmartZkg::SZKLGZkgGeoTrangle& walls);
    bool BuildHoleFloor(const SZKUNHoleRecord& record, ZKSmartZkg::SZKLGZkgGeoTrangle& floor);
    void CreateHoleMeshObject(const SZKFTGuid& guid, const ZKSmartZkg::SZKLGZkgGeoTrangle& walls,
                              const ZKSmartZkg::SZKLGZkgGeoTrangle& floor);
    void DeleteHoleMesh(const SZKFTGuid& guid);
    // The per-instance table of "custom_mesh_base"; null outside a set-up world.
    CZKUNPatchTable* GetMeshPatchTable() const { return m_meshPatchTable.get(); }

    // The index of the hole in the hole images; -1 for one that has none.
    std::int32_t GetHoleIndex(const SZKFTGuid& guid) const;

private:
    struct SZKUNNodeEntry {
        SZKFTGuid guid;
        bool attached = false;
    };

    // The highlight channel of the ids in both patch tables.
    void SetPatchHighlight(const std::vector<std::int32_t>& ids, bool on);
    // The registered node at or nearest above the node, and the scene object
    // of its GUID; false when there is none or the object has no GUIDs.
    bool ResolveNode(Unigine::Ptr<Unigine::Node> node, Unigine::Ptr<Unigine::Node>& registered,
                     CZKUNSceneObject*& object) const;
    // The GUIDs of the resolved objects of the nodes: the one GUID of a plain
    // object, else what the query's step finds for the registered node.
    template <class NodeType, class InstanceStep>
    void CollectGuids(const Unigine::Vector<Unigine::Ptr<NodeType>>& nodes, std::set<SZKFTGuid>& guids,
                      InstanceStep step);
    // Deletes the board objects and forgets their ids and flags.
    void DropBoards();
    // Container child id - 1; empty for an id without one.
    Unigine::Ptr<Unigine::Node> GetBoardNode(std::int32_t id) const;
    // The nodes as the camera sees them into the texture, by the context's
    // engine manager; false without one or when the render fails.
    bool RenderBoards(const Unigine::Ptr<Unigine::Texture>& texture, const Unigine::Ptr<Unigine::Camera>& camera,
                      const Unigine::Vector<Unigine::Ptr<Unigine::Node>>& boards);
    // One channel of the boards' flags texels, then the image bound to the terrain.
    void SetBoardFlag(const std::vector<SZKFTGuid>& guids, int channel, bool on);
    template <class Write>
    void ForEachPatchTable(Write write);
    // Deletes the hole meshes with their container.
    void DropHoleContainer();

    IZKUNContext* m_context;
    bool m_editorMode = false;
    Unigine::Ptr<Unigine::Node> m_sceneRoot;
    std::map<SZKFTGuid, std::unique_ptr<CZKUNSceneObject>> m_objects;
    std::map<int, SZKUNNodeEntry> m_nodes;
    std::set<SZKFTGuid> m_selection;
    CZKUNPbrMatRegistry m_pbrMats;
    std::map<SZKFTGuid, std::int32_t> m_patchIds;
    std::map<std::int32_t, SZKFTGuid> m_patchGuids;
    std::mutex m_patchLock;
    std::int32_t m_lastPatchId = 0;
    std::unique_ptr<CZKUNPatchTable> m_meshPatchTable;
    std::unique_ptr<CZKUNPatchTable> m_virtualPatchTable;
    std::map<SZKFTGuid, std::int32_t> m_boards;
    std::set<std::int32_t> m_pickExcludedBoards;
    Unigine::Ptr<Unigine::Node> m_boardContainer;
    Unigine::Ptr<Unigine::Image> m_boardFlags;
    std::unique_ptr<ZKSmartTool::CZKTLSpatialMgr> m_spatialMgr;
    std::unique_ptr<CZKUNSnapMgr> m_snapMgr;
    std::map<SZKFTGuid, SZKUNHoleRecord> m_holes;
    std::map<SZKFTGuid, std::int32_t> m_holeIndices;
    std::map<SZKFTGuid, std::wstring> m_holeTextures;
    Unigine::Ptr<Unigine::Node> m_holeContainer;
    std::mutex m_holeLock;
    std::set<SZKFTGuid> m_queuedHoles;
    // Collected during one PackObjmgrNode.
    std::set<SZKFTGuid> m_exportRejected;
};

}  // namespace ZKSmartUnigine
