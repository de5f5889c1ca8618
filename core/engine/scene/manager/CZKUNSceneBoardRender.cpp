// The two board renders: the depth from above that masks a target material,
// and the board ids under the pointer.
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/CZKUNSceneBoards.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/util/TopViewCamera.h"
#include "core/engine/wrap/value/SmallMath.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Materials.h"

using Unigine::Camera;
using Unigine::Material;
using Unigine::Node;
using Unigine::Ptr;
using Unigine::Texture;
using Unigine::Math::mat4;
using Unigine::Math::vec4;

namespace ZKSmartUnigine {

namespace {

// The size of the depth texture, also handed to the target as its viewport parameter in
// SetBoardCameraParams, so both uses have to change together.
constexpr int kBoardDepthWidth = 1420;
constexpr int kBoardDepthHeight = 655;
constexpr const char* kRenderModeState = "rendMode";
constexpr int kRenderModeOff = 0;
constexpr int kRenderModeDepth = 1;
constexpr int kRenderModeId = 2;
// Index into the pixel's float channels, so 2 is blue. A 32-bit float holds whole numbers exactly
// up to 16777216.
constexpr int kBoardIdChannel = 2;

// Float channels keep depths and ids unscaled, and the render flag lets the texture serve as a
// render target.
Ptr<Texture> CreateBoardTexture(int width, int height) {
    Ptr<Texture> texture = Texture::create();
    texture->create2D(width, height, Texture::FORMAT_RGBA32F, Texture::FLAGS_RENDER);
    return texture;
}

// Both renders share this one material, so its mode state carries over from call to call and each
// render has to set the mode it needs first.
Ptr<Material> BoardMaterial() {
    return FindOrInheritMaterial("depth_mask_mesh", "depth_mask_mesh_base");
}

}  // namespace

// An empty list switches the mask off. Otherwise the boards found are rendered from above, and the
// target material receives that depth together with the camera it was made with.
void CZKUNSceneBoards::ApplyMask(const CZKUNMat& target, const std::vector<SZKFTGuid>& guids) {
    const Ptr<Material> material =
        Unigine::Materials::get()->findMaterial(CZKTLStrTool::CvtWStrToUtf8(target.GetName()).c_str());
    if (!material) return;
    if (guids.empty()) {
        material->setState("boardMask", 0);
        material->setState("auxiliary", 0);
        return;
    }
    Unigine::Vector<Ptr<Node>> boards;
    Unigine::Math::WorldBoundBox box;
    for (const SZKFTGuid& guid : guids) {
        // GUIDs that are unknown or have no node are skipped, so the mask is built from the
        // remaining boards; the box grows to cover just those and then frames the top view.
        const auto found = m_ids.find(guid);
        const Ptr<Node> board = found == m_ids.end() ? Ptr<Node>() : GetBoardNode(found->second);
        if (!board) continue;
        boards.push_back(board);
        box.expand(board->getWorldBoundBox());
    }
    if (boards.empty()) {
        Unigine::Log::error("CZKUNSceneManager::ApplyBoardMask(): none of the %zu GUIDs is a board\n", guids.size());
        return;
    }
    // The container is switched on just for the render and off again below, so boards do not show
    // in the normal view.
    m_container->setEnabled(1);
    const Ptr<Camera> camera = CreateTopViewCamera(box);
    const Ptr<Material> boardMaterial = BoardMaterial();
    // The board shader takes world positions, so its matrix carries the top
    // view's model-view as well as the remapped projection the target gets.
    SetMaterialMatrixParam(boardMaterial, "projection_transform",
                           RemapProjectionDepth(camera->getProjection()) * mat4(camera->getModelview()));
    boardMaterial->setState(kRenderModeState, kRenderModeDepth);
    const Ptr<Texture> depth = CreateBoardTexture(kBoardDepthWidth, kBoardDepthHeight);
    if (!Render(depth, camera, boards))
        Unigine::Log::error("CZKUNSceneManager::ApplyBoardMask(): the board depth could not be rendered\n");
    m_container->setEnabled(0);
    material->setState("boardMask", 1);
    material->setState("auxiliary", 1);
    // Uses the same camera as the depth render, so the matrices the target gets describe the view
    // stored in board_depth.
    SetBoardCameraParams(material, camera);
    SetMaterialTextureFromTexture(material, "board_depth", depth);
}

// Returns the board id under the window pixel, or 0 when there is nothing to pick, no player or no
// window area. The states changed for the render are put back before the pixel is read, so a
// position outside the image also leaves the scene restored.
std::int32_t CZKUNSceneBoards::PickAtScreen(std::int32_t x, std::int32_t y) {
    if (!HasPickable()) return 0;
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    const int width = Unigine::Gui::get()->getWidth();
    const int height = Unigine::Gui::get()->getHeight();
    if (!m_container || !player || width <= 0 || height <= 0) return 0;
    m_container->setEnabled(1);
    // Excluded boards are disabled while the ids are drawn, so a board behind one can be picked.
    // The loop after the render enables the same ids again, so m_pickExcluded must not change in
    // between.
    for (const std::int32_t id : m_pickExcluded)
        if (const Ptr<Node> board = GetBoardNode(id)) board->setEnabled(0);
    const Ptr<Material> boardMaterial = BoardMaterial();
    boardMaterial->setState(kRenderModeState, kRenderModeId);
    // Made as large as the window, so x and y address the texture without scaling.
    const Ptr<Texture> texture = CreateBoardTexture(width, height);
    const Ptr<Unigine::Image> image = Unigine::Image::create();
    // Read back only after a successful render; the bounds test below therefore asks the image for
    // its size, not the window.
    if (Render(texture, player->getCamera(), {m_container})) texture->getImage(image);
    boardMaterial->setState(kRenderModeState, kRenderModeOff);
    for (const std::int32_t id : m_pickExcluded)
        if (const Ptr<Node> board = GetBoardNode(id)) board->setEnabled(1);
    m_container->setEnabled(0);
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return 0;
    return std::int32_t(image->get2D(x, y).f[kBoardIdChannel]);
}

// False without a context or when its engine manager is not a CZKUNEngineMgr, as the cast then
// gives null; otherwise the result is that of the render itself.
bool CZKUNSceneBoards::Render(const Ptr<Texture>& texture, const Ptr<Camera>& camera,
                              const Unigine::Vector<Ptr<Node>>& boards) {
    auto* engineMgr = m_context ? dynamic_cast<CZKUNEngineMgr*>(m_context->GetEngineMgr()) : nullptr;
    if (!engineMgr) {
        Unigine::Log::error("CZKUNSceneManager: boards are rendered through the context's engine manager\n");
        return false;
    }
    return engineMgr->RenderCameraToTexture(texture, camera, boards);
}

// Passes the matrix as an array of four row vectors. A material without the named parameter is
// left as it is.
void CZKUNSceneBoards::SetMaterialMatrixParam(const Ptr<Material>& material, const char* name, const mat4& m) {
    const int index = material ? material->findParameter(name) : -1;
    if (index < 0) return;
    Unigine::Vector<vec4> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(m.getRow(r));
    material->setParameterArray(index, rows);
}

void CZKUNSceneBoards::SetBoardCameraParams(const Ptr<Material>& material, const Ptr<Camera>& camera) {
    if (!material || !camera) return;
    // The inverse below is taken from this remapped projection, not from the camera's own, so that
    // the pair handed to the target undo each other.
    const mat4 projection = RemapProjectionDepth(camera->getProjection());
    SetMaterialMatrixParam(material, "modeView_transform", mat4(camera->getModelview()));
    SetMaterialMatrixParam(material, "projection_transform", projection);
    SetMaterialMatrixParam(material, "iprojection_transform", Unigine::Math::inverse(projection));
    const int viewport = material->findParameter("viewport");
    if (viewport >= 0)
        material->setParameterFloat4(viewport, vec4(float(kBoardDepthWidth), float(kBoardDepthHeight), 0, 0));
}

// Goes through an image because setTextureImage takes one: the texture's contents are read back
// first, then set in the slot. An unknown slot name or an empty texture changes nothing.
void CZKUNSceneBoards::SetMaterialTextureFromTexture(const Ptr<Material>& material, const char* name,
                                                     const Ptr<Texture>& texture) {
    const int slot = material ? material->findTexture(name) : -1;
    if (slot < 0 || !texture) return;
    const Ptr<Unigine::Image> image = Unigine::Image::create();
    texture->getImage(image);
    material->setTextureImage(slot, image);
}

}  // namespace ZKSmartUnigine
