/*
 * Owns the engine, earth, scene and image managers plus a test line, and carries a world change
 * through them in two stages. LoadWorld resets the managers at once and hands the load to the
 * engine console; a later Update sets them up when the engine reports the awaited name.
 * m_worldDirty and m_pendingWorld carry the request between the two calls. The startup world takes
 * the same path with an empty pending name. Update must therefore run every frame, or a loaded
 * world stays without its set-up and observers hear nothing.
 */
#include "core/engine/host/context/CZKUNContext.h"

#include <vector>

#include "core/engine/scene/objmgr/MeshGathering.h"
#include "core/engine/scene/objmgr/ObjMgrLayers.h"
#include "core/engine/scene/dataset/CZKUNDatasetCvt.h"
#include "core/engine/scene/export/CZKUNGeoModelCvt.h"
#include "core/engine/scene/pack/CZKUNNodeFilePack.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"

namespace ZKSmartUnigine {

namespace {

// The console takes the name as one double-quoted argument with the blanks
// around it trimmed, and knows no escapes.
bool IsConsoleWorldName(const std::wstring& name) {
    // The empty test comes first because front() and back() need at least one character.
    if (name.empty() || name.front() == L' ' || name.back() == L' ') return false;
    // Inner blanks pass, so "town hall" is accepted, while a tab or newline is below 0x20 and is
    // refused wherever it stands.
    for (wchar_t c : name)
        if (c == L'"' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

// Members are initialised in the order the header declares them, so m_testLine, declared last,
// gets finished scene manager and earth pointers. The managers given this here must not ask the
// context for managers declared after them while being constructed.
CZKUNContext::CZKUNContext()
    : m_engineMgr(std::make_unique<CZKUNEngineMgr>(this)),
      m_earth(std::make_unique<CZKUNEarth>()),
      m_sceneMgr(std::make_unique<CZKUNSceneManager>(this)),
      m_imageMgr(std::make_unique<CZKUNImageMgr>()),
      m_testLine(std::make_unique<CZKUNVirLine>(m_sceneMgr.get(), m_earth.get())) {}

// Observers are told while the managers still exist and can still be queried. The explicit resets
// matter: left to reverse declaration order, the engine manager would be the last manager to go
// instead of the first.
CZKUNContext::~CZKUNContext() {
    Notify(&IZKUNContextObserver::OnContextDestroyed);
    m_observers.clear();
    m_testLine.reset();
    m_engineMgr.reset();
    m_earth.reset();
    m_sceneMgr.reset();
    m_imageMgr.reset();
    m_app.reset();
}

// The proxy is kept when the start succeeds; on failure m_app returns to null. The font is set
// after the start, on the Gui of the running engine.
bool CZKUNContext::StartOnHost(IZKUNAppCall* host) {
    if (!host) return true;
    m_app = std::make_unique<CZKUNAppProxy>();
    if (m_app->Start(host, this)) {
        Unigine::Gui::get()->setFont("editor/font/msyh.ttf");
        return true;
    }
    m_app.reset();
    return false;
}

bool CZKUNContext::StartEngine(int argc, char** argv) {
    m_app = std::make_unique<CZKUNAppProxy>();
    if (m_app->Start(argc, argv, this)) return true;
    m_app.reset();
    return false;
}

IZKUNEarth* CZKUNContext::GetEarth() {
    return m_earth.get();
}

IZKUNEngineMgr* CZKUNContext::GetEngineMgr() {
    return m_engineMgr.get();
}

IZKUNSceneManager* CZKUNContext::GetSceneManager() {
    return m_sceneMgr.get();
}

IZKUNImageMgr* CZKUNContext::GetImageMgr() {
    return m_imageMgr.get();
}

// For "town" this looks for "town.world" in the data folder and runs world_load "town". Both
// checks come before the resets, so a refused or missing name leaves the current world and its
// managers as they were. A missing file returns without a log line.
void CZKUNContext::LoadWorld(const std::wstring& name) {
    const std::string utf8 = CZKTLStrTool::CvtWStrToUtf8(name);
    if (!IsConsoleWorldName(name)) {
        Unigine::Log::error("CZKUNContext::LoadWorld(): refused the world name \"%s\"\n", utf8.c_str());
        return;
    }
    if (!CZKTLFileTool::IsFileExist(m_engineMgr->GetDataPath() + name + L".world")) return;
    m_worldDirty = true;
    // A second call before the first world arrives replaces the name, so Update no longer accepts
    // the first world.
    m_pendingWorld = name;
    // The managers drop the old world's state now, although the console loads the new world later;
    // until Update finishes the set-up they have no world behind them.
    m_engineMgr->Reset();
    m_earth->Reset();
    m_sceneMgr->ResetScene();
    m_imageMgr->Clear();
    Unigine::Console::get()->run(("world_load \"" + utf8 + "\"").c_str());
}

bool CZKUNContext::LoadObjMgrNode(const std::wstring& folder) {
    return ZKSmartUnigine::LoadObjMgrNode(this, folder);
}

void CZKUNContext::UnloadObjMgrNode(const std::wstring& folder) {
    // The namespace qualifier is needed: without it the name would find this member and call
    // itself without end.
    ZKSmartUnigine::UnloadObjMgrNode(folder);
}

bool CZKUNContext::IsObjMgrNodeLoaded(const std::wstring& folder) {
    return ZKSmartUnigine::IsObjMgrNodeLoaded(folder);
}

void CZKUNContext::SetSplashFlag(bool flag) {
    Unigine::Splash::get()->setEnabled(flag ? 1 : 0);
}

void CZKUNContext::Update() {
    if (m_worldDirty) {
        const std::wstring name = m_engineMgr->GetWorldName();
        // An empty pending name accepts whichever world the engine reports first. Otherwise the
        // old world's name, still reported for a while after LoadWorld, does not match and the
        // set-up waits.
        if (!name.empty() && (m_pendingWorld.empty() || name == m_pendingWorld)) {
            m_sceneMgr->InitScene();
            m_earth->SetUpWorld();
            m_engineMgr->SetUpWorld();
            m_engineMgr->RefreshWorld();
            // Both fields are cleared before observers are told, so an observer that calls
            // LoadWorld from OnWorldLoaded keeps its new request.
            m_worldDirty = false;
            m_pendingWorld.clear();
            Notify(&IZKUNContextObserver::OnWorldLoaded);
        }
    }
    m_engineMgr->UpdateFrame();
    m_sceneMgr->Update();
    Notify(&IZKUNContextObserver::OnUpdate);
}

bool CZKUNContext::PackNodeFile(const std::vector<CZKUNGraph>& graphs, const std::wstring& folder) {
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    for (const CZKUNGraph& graph : graphs) {
        // One invalid graph fails the whole pack before anything is written.
        if (!graph.IsValid()) return false;
        nodes.push_back(graph.GetNode());
    }
    if (nodes.empty() || folder.empty()) return false;
    CZKUNNodeFilePack packer(this, nullptr);
    std::set<std::wstring> written;
    // A new GUID names each pack, so packing twice into one folder gives two node files. The set
    // of written paths is dropped on return.
    return packer.Pack(nodes, folder, m_engineMgr->GetDataPath(), CZKTLStrTool::GetNewWGuid() + L".node", written);
}

bool CZKUNContext::ImportVectorDataset(const std::wstring& datasetPath, const std::wstring& target,
                                       const std::wstring& folder) {
    CZKUNDatasetCvt converter(this);
    return converter.Cvt(datasetPath, target, folder);
}

bool CZKUNContext::ExportModel(
    const std::vector<std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>>& objects,
    const std::vector<std::wstring>& names, const std::wstring& target, const std::wstring& folder,
    bool engineNormals) {
    CZKUNGeoModelCvt exporter(this);
    exporter.SetNormalsFlag(engineNormals);
    return exporter.Cvt(objects, names, target, folder);
}

bool CZKUNContext::BuildMeshFromModel(
    const std::wstring& path,
    std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& surfaces) {
    return ZKSmartUnigine::BuildMeshFromModel(path, surfaces);
}

// The set holds plain pointers and owns nothing, so an observer must be removed before it dies.
// Adding one twice leaves a single entry.
void CZKUNContext::AddObserver(IZKUNContextObserver* observer) {
    if (observer) m_observers.insert(observer);
}

void CZKUNContext::RemoveObserver(IZKUNContextObserver* observer) {
    if (observer) m_observers.erase(observer);
}

void CZKUNContext::ShowTestLine() {
    m_testLine->Show();
}

void CZKUNContext::HideTestLine() {
    m_testLine->Hide();
}

void CZKUNContext::DoNothing() {}

void CZKUNContext::LogMessage(const std::wstring& text) {
    // The text travels as an argument of "%s", so a percent sign in it is printed as it stands.
    Unigine::Log::message("%s", CZKTLStrTool::CvtWStrToUtf8(text + L"\n").c_str());
}

// Walks a copy, because a callback may erase the element a live iterator stands on. Looking each
// pointer up again compares addresses without touching the object, so an observer removed and
// destroyed by an earlier callback is not called.
void CZKUNContext::Notify(void (IZKUNContextObserver::*event)()) {
    const std::vector<IZKUNContextObserver*> snapshot(m_observers.begin(), m_observers.end());
    for (IZKUNContextObserver* observer : snapshot)
        if (m_observers.count(observer)) (observer->*event)();
}

}  // namespace ZKSmartUnigine
