#include <algorithm>
#include <cstring>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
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

constexpr const char* kTerrainBaseName = "terrain_mesh_base";
constexpr const char* kBoardFlagsSlot = "board_id";
constexpr int kShownChannel = 0;
constexpr int kSelectedChannel = 1;

// A closed, counter-clockwise copy of the footprint.
ZKSmartPyramid::SZKTLBorderInfo CounterClockwiseRing(const ZKSmartPyramid::SZKTLBorderInfo& border) {
    ZKSmartPyramid::SZKTLBorderInfo ring = border;
    std::vector<CZKIMPosition>& points = ring.border;
    if (!points.empty() && !(points.front() == points.back())) points.push_back(points.front());
    const CZKIMPolyline poly(points);
    if (CZKIMPolyAlgorithm::IsClockWise(poly)) points = CZKIMPolyAlgorithm::ReversePoly(poly).GetPoints();
    return ring;
}

}  // namespace

void CZKUNSceneManager::AddBoards(const std::vector<SZKFTGuid>& guids,
                                  const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders) {
    if (!m_boardContainer) return;
    const Ptr<Unigine::Material> material = FindOrInheritMaterial("depth_mask_mesh", "depth_mask_mesh_base");
    const std::size_t count = std::min(guids.size(), borders.size());
    for (std::size_t i = 0; i < count; ++i) {
        Ptr<ObjectMeshStatic> board;
        std::int32_t id = 0;
        const auto found = m_boards.find(guids[i]);
        if (found != m_boards.end()) {
            id = found->second;
            board = ObjectMeshStatic::cast(m_boardContainer->getChild(id - 1));
        } else {
            board = ObjectMeshStatic::create("", 0);
            HandOverNode(board);
            m_boardContainer->addChild(board);
            id = m_boardContainer->getNumChildren();
            m_boards.emplace(guids[i], id);
        }
        const ZKSmartPyramid::SZKTLBorderInfo ring = CounterClockwiseRing(borders[i]);
        const Ptr<Unigine::Mesh> mesh = CreateBoardMesh(ring);
        if (!board || !mesh) continue;
        for (int s = 0; s < mesh->getNumSurfaces(); ++s)
            FillSurfaceTexCoord1(mesh, Unigine::Math::vec2(float(ring.height), float(id)), s);
        board->setMesh(mesh, 1);
        if (material) board->setMaterial(material, "*");
    }
}

void CZKUNSceneManager::RemoveBoards(const std::vector<SZKFTGuid>& guids) {
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_boards.find(guid);
        if (found == m_boards.end()) continue;
        if (const Ptr<Unigine::Node> board = GetBoardNode(found->second)) board->setEnabled(0);
        m_pickExcludedBoards.erase(found->second);
        m_boards.erase(found);
    }
}

void CZKUNSceneManager::ShowBoards(const std::vector<SZKFTGuid>& guids, bool shown) {
    SetBoardFlag(guids, kShownChannel, shown);
}

void CZKUNSceneManager::SetBoardHighlight(const std::vector<SZKFTGuid>& guids, bool selected) {
    SetBoardFlag(guids, kSelectedChannel, selected);
}

void CZKUNSceneManager::EnableBoards(const std::vector<SZKFTGuid>& guids, bool pickable) {
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_boards.find(guid);
        if (found == m_boards.end()) continue;
        if (pickable)
            m_pickExcludedBoards.erase(found->second);
        else
            m_pickExcludedBoards.insert(found->second);
    }
}

void CZKUNSceneManager::SetBoardFlag(const std::vector<SZKFTGuid>& guids, int channel, bool on) {
    if (guids.empty() || !m_boardFlags) return;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_boards.find(guid);
        // Board ids share the texel code of the patch ids, and their limit.
        if (found == m_boards.end() || !IsPatchId(found->second)) continue;
        const SZKUNTexel texel = PatchTexel(found->second);
        Unigine::Image::Pixel pixel = m_boardFlags->get2D(texel.x, texel.y);
        pixel.f[channel] = on ? 1.0f : 0.0f;
        m_boardFlags->set2D(texel.x, texel.y, pixel);
    }
    const Ptr<Unigine::Material> terrain = Unigine::Materials::get()->findMaterial(kTerrainBaseName);
    if (!terrain) return;
    const int slot = terrain->findTexture(kBoardFlagsSlot);
    if (slot >= 0) terrain->setTextureImage(slot, m_boardFlags);
}

Ptr<Unigine::Node> CZKUNSceneManager::GetBoardNode(std::int32_t id) const {
    if (!m_boardContainer || id < 1 || id > m_boardContainer->getNumChildren()) return Ptr<Unigine::Node>();
    return m_boardContainer->getChild(id - 1);
}

void CZKUNSceneManager::DropBoards() {
    DeleteNodeTree(m_boardContainer);
    m_boardContainer.clear();
    m_boards.clear();
    m_pickExcludedBoards.clear();
    if (m_boardFlags && m_boardFlags->getPixels())
        std::memset(m_boardFlags->getPixels(), 0, m_boardFlags->getFaceSize());
}

}  // namespace ZKSmartUnigine
