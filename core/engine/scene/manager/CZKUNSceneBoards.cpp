/*
 * Keeps one wall mesh per GUID under a disabled container node, and a float image of per-board
 * flags that the terrain material samples. Add turns footprints into meshes and gives a new GUID
 * an id taken from its place in the container; Show and SetHighlight go from GUID to id and write
 * one channel of that id's texel. Enable changes only the set of ids kept from picking. Init has
 * to run before Add, and Drop empties container, ids, exclusions and flags together.
 */
#include <algorithm>

#include "core/engine/scene/manager/BaseMaterialNames.h"
#include "core/engine/scene/manager/CZKUNSceneBoards.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "core/engine/wrap/mesh/MeshSurfaces.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"
#include "platform/geomodel/CZKIMPolyline.h"

using Unigine::ObjectMeshStatic;
using Unigine::Ptr;
using ZKIM::ALGORITHM::CZKIMPolyAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kBoardFlagsSlot = "board_id";
constexpr int kShownChannel = 0;
constexpr int kSelectedChannel = 1;

// A closed, counter-clockwise copy of the footprint.
ZKSmartPyramid::SZKTLBorderInfo CounterClockwiseRing(const ZKSmartPyramid::SZKTLBorderInfo& border) {
    ZKSmartPyramid::SZKTLBorderInfo ring = border;
    std::vector<CZKIMPosition>& points = ring.border;
    // A ring A B C becomes A B C A; one that is closed already gains no second end point. The
    // empty check comes first because front() and back() need an element.
    if (!points.empty() && !(points.front() == points.back())) points.push_back(points.front());
    const CZKIMPolyline poly(points);
    if (CZKIMPolyAlgorithm::IsClockWise(poly)) points = CZKIMPolyAlgorithm::ReversePoly(poly).GetPoints();
    return ring;
}

}  // namespace

CZKUNSceneBoards::CZKUNSceneBoards(IZKUNContext* context) : m_context(context) {}

CZKUNSceneBoards::~CZKUNSceneBoards() {
    Drop();
}

void CZKUNSceneBoards::Init() {
    Drop();
    m_container = Unigine::NodeDummy::create();
    // A disabled parent keeps the boards out of the ordinary world rendering while it still holds
    // and numbers them.
    m_container->setEnabled(0);
    // The image is made once and outlives Drop, which only clears its texels, so a second Init
    // reuses it.
    if (!m_flags) {
        m_flags = Unigine::Image::create();
        m_flags->create2D(kPatchTableSize, kPatchTableSize, Unigine::Image::FORMAT_RGBA32F, 1, 1, 1);
    }
}

void CZKUNSceneBoards::Add(const std::vector<SZKFTGuid>& guids,
                           const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders) {
    if (!m_container) return;
    const Ptr<Unigine::Material> material = FindOrInheritMaterial("depth_mask_mesh", "depth_mask_mesh_base");
    // Surplus entries of the longer list are ignored: three GUIDs with two borders add two boards.
    const std::size_t count = std::min(guids.size(), borders.size());
    for (std::size_t i = 0; i < count; ++i) {
        Ptr<ObjectMeshStatic> board;
        std::int32_t id = 0;
        const auto found = m_ids.find(guids[i]);
        if (found != m_ids.end()) {
            id = found->second;
            board = ObjectMeshStatic::cast(m_container->getChild(id - 1));
        } else {
            board = ObjectMeshStatic::create("", 0);
            HandOverNode(board);
            m_container->addChild(board);
            // Read after addChild, so the count includes the new board: the first gets 1, and one
            // added to four children gets 5. Id 0 is left to mean no board.
            id = m_container->getNumChildren();
            m_ids.emplace(guids[i], id);
        }
        const ZKSmartPyramid::SZKTLBorderInfo ring = CounterClockwiseRing(borders[i]);
        const Ptr<Unigine::Mesh> mesh = CreateBoardMesh(ring);
        if (!board || !mesh) continue;
        for (int s = 0; s < mesh->getNumSurfaces(); ++s)
            FillSurfaceTexCoord1(mesh, Unigine::Math::vec2(float(ring.height), float(id)), s);
        board->setMesh(mesh, 1);
        // Set after the mesh, because the "*" pattern applies to the surfaces the object has at
        // that moment.
        if (material) board->setMaterial(material, "*");
    }
}

void CZKUNSceneBoards::Remove(const std::vector<SZKFTGuid>& guids) {
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found == m_ids.end()) continue;
        // The node is only disabled. Deleting child 2 of 3 would move the third board to place 2
        // while its id still said 3.
        if (const Ptr<Unigine::Node> board = GetBoardNode(found->second)) board->setEnabled(0);
        // Erased before the map entry, since the id is read through the iterator. An id left
        // behind would also upset the size comparison in HasPickable.
        m_pickExcluded.erase(found->second);
        m_ids.erase(found);
    }
}

void CZKUNSceneBoards::Show(const std::vector<SZKFTGuid>& guids, bool shown) {
    SetFlag(guids, kShownChannel, shown);
}

void CZKUNSceneBoards::SetHighlight(const std::vector<SZKFTGuid>& guids, bool selected) {
    SetFlag(guids, kSelectedChannel, selected);
}

void CZKUNSceneBoards::Enable(const std::vector<SZKFTGuid>& guids, bool pickable) {
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found == m_ids.end()) continue;
        if (pickable)
            m_pickExcluded.erase(found->second);
        else
            m_pickExcluded.insert(found->second);
    }
}

// Only registered boards are kept from picking.
bool CZKUNSceneBoards::HasPickable() const {
    return m_ids.size() > m_pickExcluded.size();
}

ZKSmartFormat::SZKFTGuid CZKUNSceneBoards::FindGuid(std::int32_t id) const {
    for (const auto& [guid, board] : m_ids)
        if (board == id) return guid;
    return SZKFTGuid();
}

void CZKUNSceneBoards::SetFlag(const std::vector<SZKFTGuid>& guids, int channel, bool on) {
    if (guids.empty() || !m_flags) return;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        // Board ids share the texel code of the patch ids, and their limit.
        if (found == m_ids.end() || !IsPatchId(found->second)) continue;
        const SZKUNTexel texel = PatchTexel(found->second);
        // The texel is read first and written back whole, so switching one flag keeps the other
        // channel as it was.
        Unigine::Image::Pixel pixel = m_flags->get2D(texel.x, texel.y);
        pixel.f[channel] = on ? 1.0f : 0.0f;
        m_flags->set2D(texel.x, texel.y, pixel);
    }
    const Ptr<Unigine::Material> terrain = Unigine::Materials::get()->findMaterial(kTerrainBaseName);
    // The flags are already stored in the image by now, so without a terrain material they reach
    // it with a later call that finds one.
    if (!terrain) return;
    const int slot = terrain->findTexture(kBoardFlagsSlot);
    if (slot >= 0) terrain->setTextureImage(slot, m_flags);
}

Ptr<Unigine::Node> CZKUNSceneBoards::GetBoardNode(std::int32_t id) const {
    if (!m_container || id < 1 || id > m_container->getNumChildren()) return Ptr<Unigine::Node>();
    return m_container->getChild(id - 1);
}

void CZKUNSceneBoards::Drop() {
    DeleteNodeTree(m_container);
    m_container.clear();
    m_ids.clear();
    m_pickExcluded.clear();
    // Cleared as made: a table of one value is neither written out nor uploaded texel by texel.
    if (m_flags) m_flags->fill(Unigine::Image::Pixel());
}

}  // namespace ZKSmartUnigine
