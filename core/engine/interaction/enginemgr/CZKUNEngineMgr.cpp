/*
 * Holds the manager's life cycle, its frame and render hooks, and its project paths and node
 * lookups. Reset drops what belongs to a world, SetUpWorld builds it again after the load, and
 * UpdateFrame then drives it once per frame. Members that depend on a world may be null in
 * between, so the code tests them before use. View cube visibility and stereo test mode outlast a
 * reset; outline visibility goes back to true.
 */
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"

#include <filesystem>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/interaction/tracker/CZKUNTracker.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Config.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

using namespace Unigine;

namespace {

constexpr const char* kProjectSetting = "zk_default_proj";
constexpr const wchar_t* kDefaultProject = L"unigine_project";
constexpr const char* kOutlineNode = "outline_building";
// The building outline shows only while the camera is above this height.
constexpr double kOutlineHeight = 3000.0;

}  // namespace

CZKUNEngineMgr::CZKUNEngineMgr(IZKUNContext* owner) : m_owner(owner) {}

CZKUNEngineMgr::~CZKUNEngineMgr() {
    // World objects go first, then the render resources, which a plain Reset keeps for the next
    // world.
    Reset();
    m_targetTexture = nullptr;
    m_renderTarget = nullptr;
    m_renderViewport = nullptr;
}

std::wstring CZKUNEngineMgr::GetDataPath() {
    const char* engineDataPath = Engine::get()->getDataPath(0);
    if (!engineDataPath || !*engineDataPath) return {};
    std::wstring path = CZKTLStrTool::WithForwardSlashes(
        std::filesystem::absolute(std::filesystem::path(engineDataPath)).wstring());
    // Callers append names directly and compare by prefix, so the path must end in a slash;
    // otherwise "data" would also match "database/".
    if (path.back() != L'/') path += L'/';
    return path;
}

std::wstring CZKUNEngineMgr::GetProjectName() {
    Config* config = Config::get();
    const std::string name = config->isExist(kProjectSetting) ? config->getString(kProjectSetting) : "";
    // A missing setting and an empty one both give the default project.
    return name.empty() ? kDefaultProject : CZKTLStrTool::CvtUtf8ToWStr(name);
}

std::wstring CZKUNEngineMgr::GetProjectPath() {
    return GetDataPath() + GetProjectName() + L"/";
}

std::wstring CZKUNEngineMgr::GetWorldName() {
    return CZKTLStrTool::CvtUtf8ToWStr(World::get()->getName());
}

void CZKUNEngineMgr::RefreshWorld() {
    World::get()->refresh();
}

std::wstring CZKUNEngineMgr::GetDataRelativePath(const std::wstring& path) {
    const std::wstring dataPath = GetDataPath();
    if (dataPath.empty()) return {};
    const std::wstring forward = CZKTLStrTool::WithForwardSlashes(path);
    std::wstring comparedPath = forward;
    std::wstring comparedData = dataPath;
    CZKTLStrTool::NormalizePath(comparedPath);
    CZKTLStrTool::NormalizePath(comparedData);
    if (!CZKTLStrTool::IsPrefixStr(comparedPath, comparedData)) return {};
    // The length comes from the normalised copy but cuts the original, so normalising must not
    // change a path's length. With the data path "C:/app/data/", 12 characters,
    // "c:\App\Data\a.mesh" gives "a.mesh".
    return forward.substr(comparedData.size());
}

float CZKUNEngineMgr::GetGameTime() {
    return Game::get()->getTime();
}

CZKUNGraph CZKUNEngineMgr::FindNode(const std::wstring& name) {
    return CZKUNGraph(Editor::get()->getNodeByName(CZKTLStrTool::CvtWStrToUtf8(name).c_str()));
}

Ptr<Node> CZKUNEngineMgr::GetEditorNode(int index) {
    return Editor::get()->getNode(index);
}

Ptr<Mesh> CZKUNEngineMgr::CopyClusterMesh(const Ptr<ObjectMeshCluster>& cluster) {
    return ZKSmartUnigine::CopyClusterMesh(cluster);
}

void CZKUNEngineMgr::Reset() {
    // The objects are deleted while their root is still held.
    DeleteAllVirObjs();
    m_virObjRoot = CZKUNGraph();
    m_controller.reset();
    m_viewCube.reset();
    m_outline = nullptr;
    m_outlineVisible = true;
}

void CZKUNEngineMgr::SetUpWorld() {
    // Controller and view cube are made only when absent, so a second run keeps them and just
    // looks up the outline again. The controller is made even when the owner has no earth of the
    // expected type; it then gets null.
    if (!m_controller) {
        auto* earth = dynamic_cast<CZKUNEarth*>(m_owner ? m_owner->GetEarth() : nullptr);
        m_controller = std::make_unique<CZKUNPlayerController>(
            earth, [](CZKUNPlayer* player) { return std::make_unique<CZKUNTracker>(player); });
    }
    if (!m_viewCube) m_viewCube = std::make_unique<CZKUNViewCube>(Gui::get());
    m_outline = Editor::get()->getNodeByName(kOutlineNode);
}

void CZKUNEngineMgr::UpdateFrame() {
    // The controller runs first, so the outline check below sees this frame's camera height.
    if (m_controller) m_controller->Update();
    if (m_viewCubeVisible && m_viewCube) m_viewCube->Update();
    if (m_outlineVisible && m_outline) UpdateOutline();
    for (IZKUNVirObj* object : m_virObjs) object->Update();
}

void CZKUNEngineMgr::UpdateOutline() {
    const bool above = GetCameraPosition().GetZ() > kOutlineHeight;
    // Compares with the node's real state and writes only on a change. At exactly 3000 the outline
    // is hidden.
    if (above != (m_outline->isEnabled() != 0)) m_outline->setEnabled(above ? 1 : 0);
}

void CZKUNEngineMgr::RenderWorldHook() {
    // The stereo test takes precedence: while it is on, the headset is not rendered.
    if (m_stereoTest)
        RenderStereoTestFrame();
    else if (m_controller)
        m_controller->RenderVR();
}

void CZKUNEngineMgr::ViewCubeInput(int x, int y, int state) {
    if (m_viewCube) m_viewCube->Resize(x, y, state);
}

void CZKUNEngineMgr::SetOutlineVisible(bool visible) {
    m_outlineVisible = visible;
    // Showing enables the node at once at any height, and the next UpdateFrame applies the height
    // rule. Hiding lasts, because UpdateFrame then leaves the node alone.
    if (m_outline) m_outline->setEnabled(visible ? 1 : 0);
}

void CZKUNEngineMgr::SetSkylineFilter(bool on) {
    // Set on the engine player that is current now; the manager does not remember it for a later
    // player. The clip plane calls below work the same way.
    if (const Ptr<Player> player = GetCurrentPlayer()) player->setPostMaterials(on ? "post_filter_skyline" : "");
}

void CZKUNEngineMgr::SetClipPlaneEnabled(bool on) {
    if (const Ptr<Player> player = GetCurrentPlayer()) player->setClipPlaneEnabled(on ? 1 : 0);
}

void CZKUNEngineMgr::SetClipPlane(const CZKIMVector& normal, double distance) {
    if (const Ptr<Player> player = GetCurrentPlayer())
        player->setClipPlane(Math::dvec4(normal.GetX(), normal.GetY(), normal.GetZ(), distance));
}

}  // namespace ZKSmartUnigine
