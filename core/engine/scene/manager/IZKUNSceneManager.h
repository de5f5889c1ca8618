#pragma once

// Everything one engine context puts into the engine scene for the model
// database and the editors: one scene object per model-object GUID, the
// registry that turns engine node ids back into GUIDs, the per-instance patch
// tables of "custom_mesh_base" and "vir_base", the depth-mask boards, the
// materials named by GUID, the outline switch and preview images.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/manager/IZKUNSnapMgr.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/CZKTLSpatialMgr.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// Given in place of an id the tables cannot hold: no patch instance (never
// handed out as an id) and no PBR record.
constexpr std::int32_t kNoPatchId = 0;
constexpr std::int32_t kNoPbrId = -1;

class IZKUNSceneManager {
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    // Null when the GUID has no object and create is false.
    virtual IZKUNSceneObject* GetSceneObject(const SZKFTGuid& guid, bool create) = 0;
    // Deletes the object; with deselect its GUIDs leave the selection first.
    virtual void RemoveSceneObject(const SZKFTGuid& guid, bool deselect) = 0;
    // Every object and node entry goes, and the selection is emptied; boards
    // and patch registrations stay.
    virtual void ClearSceneObjects() = 0;
    // Appended in GUID order.
    virtual void GetSceneObjects(std::vector<IZKUNSceneObject*>& objects) = 0;

    // Patch instances: ids 1, 2, 3, ... in order of first registration, never
    // reused; PBR records 0, 1, 2, ... (records within 1e-6 are one record).
    // Output lists are appended to. Once the tables are full, further GUIDs or
    // records get kNoPatchId or kNoPbrId, are not registered, the refusal is
    // logged and the result is false.
    virtual void GetPatchGuids(std::vector<SZKFTGuid>& guids) = 0;
    virtual bool AddPatchIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) = 0;
    virtual bool AddPatchPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records,
                                 std::vector<std::int32_t>& ids) = 0;
    // Unregisters the GUIDs and resets their texels.
    virtual void RemovePatchIds(const std::vector<SZKFTGuid>& guids) = 0;
    // Per-instance writers: nothing for lists of different lengths; GUIDs
    // without an id are skipped with their value.
    virtual void SetPatchTransforms(const std::vector<SZKFTGuid>& guids,
                                    const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms) = 0;
    virtual void SetPatchColors(const std::vector<SZKFTGuid>& guids,
                                const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) = 0;
    // True shows the instance.
    virtual void SetPatchVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) = 0;
    virtual void SetPatchFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) = 0;
    // Blending of "custom_mesh_base"; switching it on also makes it one-sided.
    virtual void SetPatchTransparent(bool on) = 0;

    // The states "outline" of "custom_mesh_base" and "show_edge_line" of "vir_base".
    virtual void SetOutline(bool on) = 0;
    // Both states on.
    virtual bool IsOutline() = 0;
    // The graphs' nodes seen from above the box, into a width x height RGBA8
    // image; the nodes are back under their own parents afterwards. False when
    // the engine could not render.
    virtual bool RenderPreview(const std::vector<CZKUNGraph>& graphs,
                               const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box, int width, int height,
                               CZKUNImage& image, bool renderFirst) = 0;

    // The engine material named by the GUID's text; empty without one.
    virtual CZKUNMat FindMaterial(const SZKFTGuid& guid) = 0;
    // That material, else a new child of the named base material.
    virtual CZKUNMat GetOrCreateMaterial(const SZKFTGuid& guid, const std::wstring& baseName) = 0;
    virtual bool RemoveMaterial(const SZKFTGuid& guid) = 0;

    // Board ids are 1, 2, 3, ... in order of creation within one world; a
    // board added again rebuilds its wall in place.
    virtual void AddBoards(const std::vector<SZKFTGuid>& guids,
                           const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders) = 0;
    // Retired boards stay in place, disabled, so later ids stay valid.
    virtual void RemoveBoards(const std::vector<SZKFTGuid>& guids) = 0;
    // The boards' depth seen from above them, rendered into the target's
    // "board_depth" with the camera that saw it, and masking switched on; an
    // empty list switches masking off. Nothing without the target's engine material.
    virtual void ApplyBoardMask(const CZKUNMat& target, const std::vector<SZKFTGuid>& guids) = 0;
    // The shown flag the terrain reads for each board.
    virtual void ShowBoards(const std::vector<SZKFTGuid>& guids, bool shown) = 0;
    // False hides the boards from picking, true makes them pickable again.
    virtual void EnableBoards(const std::vector<SZKFTGuid>& guids, bool pickable) = 0;

    // Queries find GUIDs of scene objects, cluster instances, patch instances
    // and boards; they leave the selection as it is. Non-finite input finds nothing.
    virtual std::set<SZKFTGuid> SelectBySegment(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p0,
                                                const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p1) = 0;
    virtual std::set<SZKFTGuid> SelectByBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) = 0;
    // Two window-pixel corners of a rectangle on the current player's view.
    virtual std::set<SZKFTGuid> SelectByRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) = 0;
    // The first GUID found under the window pixel from the spatial index, the
    // patch id render, the boards and the engine objects, in that order; the
    // empty GUID when none.
    virtual SZKFTGuid PickByScreen(std::int32_t x, std::int32_t y) = 0;
    virtual std::set<SZKFTGuid> GetSelection() = 0;
    // Boards, patch instances and object GUIDs join the selection and are
    // highlighted; other GUIDs are not selected.
    virtual void Select(const std::set<SZKFTGuid>& guids) = 0;
    // Selected GUIDs leave the selection and lose their highlight.
    virtual void Deselect(const std::set<SZKFTGuid>& guids) = 0;
    virtual void ClearSelection() = 0;

    // Packs the layer of that name under "objmgr" into "<folder>/objmgr.node"
    // below the output root with what it references; written receives the
    // paths written, relative to the output root. Nodes of scene objects are
    // not written: their textures are converted into "tmp_cvt_dds" beside the
    // folder (source -> target in convertedTextures), and the GUIDs of attached
    // nodes whose trees the objects cannot export go to rejected. Editor nodes
    // whose data carries a "convert_id" become the attached nodes of that
    // GUID's scene object. False, outputs untouched, without such a layer.
    virtual bool PackObjmgrNode(const std::wstring& folder, const std::wstring& outputRoot,
                                const std::wstring& layerName, std::set<SZKFTGuid>& rejected,
                                std::map<std::wstring, std::wstring>& convertedTextures,
                                std::set<std::wstring>& written) = 0;

    // World set-up, after every world load.
    // Terrain holes by GUID: prisms cut out of the terrain material and of the
    // materials they are given to, with walls and a floor when asked for. A
    // GUID already registered keeps its first record.
    virtual void AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& hole, bool withWalls) = 0;
    virtual void RemoveHole(const SZKFTGuid& guid) = 0;
    // The holes that cut the material named by the GUID; an empty set stops the cutting.
    virtual void SetMaterialHoles(const SZKFTGuid& material, const std::set<SZKFTGuid>& holes) = 0;
    // Queues the walls and floor of the hole for the next frame; any thread.
    virtual void BuildHoleMesh(const SZKFTGuid& guid) = 0;
    // The texture of the hole's walls and floor (in place of the earth colour).
    virtual void SetHoleMaskImage(const SZKFTGuid& guid, const std::wstring& path) = 0;

    virtual void InitScene() = 0;
    // In editor mode nodes registered later are also handed to the engine editor.
    virtual void SetEditorMode(bool on) = 0;
    // Null before the first world set-up.
    virtual ZKSmartTool::CZKTLSpatialMgr* GetSpatialMgr() = 0;
    // The snap manager; null before the first InitScene and after a world reset.
    virtual IZKUNSnapMgr* GetSnapMgr() = 0;
    virtual ~IZKUNSceneManager() = default;
};

}  // namespace ZKSmartUnigine
