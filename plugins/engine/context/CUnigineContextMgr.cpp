/*
 * Starts and stops the engine behind the render widget and passes view commands on to it. PostInit
 * makes the widget, CreateViewport builds the viewport and the context on it, and InitProjMgr
 * gives that context to the model database, so the database gets a null context if it is connected
 * first. When the engine reports its first world, OnWorldLoaded tells the waiting callback. The
 * view operations share m_context and do nothing, or give an empty value, while it is null. UnInit
 * takes everything down in an order set by who still holds a pointer to whom.
 */
#include "plugins/engine/context/CUnigineContextMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/earth/IZKUNEarth.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "plugins/engine/widget/CUnigineWidge.h"
#include "plugins/engine/widget/CViewport.h"

namespace QORA {
namespace UNIGINE {

namespace {

// The engine counts the time of day in hours, callers as a fraction of a day: 0.5 is 12 hours.
constexpr double kHoursPerDay = 24.0;

// Translates a caller's roaming mode into the engine's player mode, as the two number them
// differently: mode 3 becomes player mode 4 and needs the node "zk_car".
struct RoamMode {
    int mode;
    int playerMode;
    const wchar_t* targetNode;  // nullptr: no target
};

// Roaming spectator, walking, driving the car, flying after the plane.
constexpr RoamMode kRoamModes[] = {{1, 1, nullptr}, {2, 3, nullptr}, {3, 4, L"zk_car"}, {5, 2, L"zk_plane"}};
// Used for each mode without a row in the table, such as 0 or 4.
constexpr int kSpectatorMode = 0;

}  // namespace

// Constructor and destructor are defined here and not in the header, because the header only
// declares CViewport and a unique_ptr needs the complete type to delete it.
CUnigineContextMgr::CUnigineContextMgr() = default;

CUnigineContextMgr::~CUnigineContextMgr() = default;

bool CUnigineContextMgr::PostInit() {
    // The result is not needed yet. CreateViewport asks for the director again, and UnInit frees
    // it.
    ZKSmartUnigine::GetIUNDirector();
    m_widget = new CUnigineWidge(nullptr, {});
    return true;
}

bool CUnigineContextMgr::UnInit() {
    // The widget holds a plain pointer to the viewport, so it has to let go before the viewport is
    // deleted below.
    if (m_widget) m_widget->SetViewPort(nullptr);
    if (m_context) m_context->RemoveObserver(this);
    // Goes before the context, because InitProjMgr gave the project manager a plain pointer to it.
    ZKSmartDB::FreeIDBDirector();
    m_context.reset();
    ZKSmartUnigine::FreeIUNDirector();
    // Goes after the context, which was created on this viewport.
    m_viewport.reset();
    // The QPointer is null if a Qt parent has already deleted the widget, so it is not deleted
    // twice.
    if (m_widget && !m_widget->parentWidget()) delete m_widget.data();
    return true;
}

void CUnigineContextMgr::OnWorldLoaded() {
    SetSplashFlag(true);
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr)
        engineMgr->SetViewCubeVisible(false);
    if (IUnigineContextCallBack* callback = m_callback) {
        // Cleared before the call, so that a later world load, or one caused by the callback
        // itself, does not tell it again.
        m_callback = nullptr;
        callback->OnContextReady();
    }
}

bool CUnigineContextMgr::InitProjMgr(const QString& serverAddr) {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(serverAddr.toStdWString())) {
        qDebug().noquote() << "GetIDBDirector->InitProjMgr(" + serverAddr + ") failed!!";
        // The process-wide director is the library's own.
        const QString reason =
            QString::fromStdWString(static_cast<ZKSmartDB::CZKDBDirector*>(director)->GetLastError());
        // The database's own reason is appended after a colon only when there is one, so the
        // message never ends in an empty part.
        return refuse("the model database refused " + serverAddr + (reason.isEmpty() ? QString() : ": " + reason));
    }
    ZKSmartDB::IZKDBProjMgr* projMgr = director->GetProjMgr();
    projMgr->SetContext(GetEngineContext());
    ZKSmartDB::IZKDBDrawMgr* drawMgr = projMgr->GetDrawMgr();
    // Reaches the engine through the draw manager's context. Each link of the chain may be null,
    // and then the view cube is left alone.
    ZKSmartUnigine::IZKUNContext* context = drawMgr ? drawMgr->GetContext() : nullptr;
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = context ? context->GetEngineMgr() : nullptr)
        engineMgr->SetViewCubeVisible(false);
    return true;
}

IUnigineWidget* CUnigineContextMgr::GetUnigineWidget() {
    return m_widget.data();
}

void CUnigineContextMgr::SetViewParam(int kind, const QString& value) {
    Redraw();
    if (!m_context) return;
    // Text that is not a number gives 0, and that 0 is set like any other value.
    const double number = value.toDouble();
    ZKSmartUnigine::IZKUNEarth* earth = m_context->GetEarth();
    switch (kind) {
        case Cloud: earth->SetCloud(number); break;
        case Rain: earth->SetRain(number); break;
        // 0.25 is set as 6 hours. GetViewParam divides by the same constant, so 18 hours reads
        // back as 0.75.
        case DayTime: earth->SetTime(number * kHoursPerDay); break;
        case Wind: earth->SetWind(number); break;
        case MoveSpeed: m_context->GetEngineMgr()->SetMoveSpeed(float(number)); break;
        default: break;
    }
}

QString CUnigineContextMgr::GetViewParam(int kind) {
    // Without a context the answer is an empty string, which a caller can tell from the "0" of an
    // unknown kind.
    if (!m_context) return QString();
    ZKSmartUnigine::IZKUNEarth* earth = m_context->GetEarth();
    double value = 0.0;
    switch (kind) {
        case Cloud: value = earth->GetCloud(); break;
        case Rain: value = earth->GetRain(); break;
        case DayTime: value = earth->GetTime() / kHoursPerDay; break;
        case Wind: value = earth->GetWind(); break;
        case MoveSpeed: value = m_context->GetEngineMgr()->GetMoveSpeed(); break;
        default: break;
    }
    // Six significant digits, so a larger value is rounded: 1234567 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

void CUnigineContextMgr::SetRoamMode(int mode) {
    Redraw();
    if (!m_context) return;
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context->GetEngineMgr();
    for (const RoamMode& roam : kRoamModes) {
        if (roam.mode != mode) continue;
        ZKSmartUnigine::CZKUNGraph target;
        if (roam.targetNode) {
            target = engineMgr->FindNode(roam.targetNode);
            // If the car or the plane is not in the scene, the current mode stays as it is. There
            // is no fall back to the spectator.
            if (!target.IsValid()) return;
        }
        engineMgr->SetPlayerMode(roam.playerMode, target);
        return;
    }
    engineMgr->SetPlayerMode(kSpectatorMode, ZKSmartUnigine::CZKUNGraph());
}

void CUnigineContextMgr::SetOutlineEnable(bool enable) {
    Redraw();
    if (m_context) m_context->GetSceneManager()->SetOutline(enable);
}

// Lets a failing operation record its reason and return false in one statement.
bool CUnigineContextMgr::refuse(const QString& reason) {
    m_lastError = reason;
    return false;
}

// What these operations change no frame can see: the next frame draws it.
void CUnigineContextMgr::Redraw() {
    // There is no viewport before CreateViewport or after UnInit, and then there is nothing to
    // redraw.
    if (m_viewport) m_viewport->Invalidate();
}

bool CUnigineContextMgr::CreateViewport(IUnigineContextCallBack* callback) {
    if (!m_widget) return refuse(QStringLiteral("no render widget before PostInit"));
    // Tests the context and not the viewport, so a call may be repeated after the engine failed to
    // start. The new viewport then replaces the one left from that attempt.
    if (m_context) return refuse(QStringLiteral("the engine runs already"));
    // The engine starts on the data folder beside the program; without it the view stays black.
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    if (!QFileInfo(data).isDir()) {
        qWarning().noquote() << "no engine data folder " + data;
        return refuse("no engine data folder " + data);
    }
    // Stored before the engine starts and before this object becomes its observer, so that
    // OnWorldLoaded finds it. It is dropped again if the start fails.
    m_callback = callback;
    m_viewport = std::make_unique<CViewport>(m_widget->GetWidget());
    m_context.reset(ZKSmartUnigine::GetIUNDirector()->CreateContext(m_viewport.get()));
    if (!m_context) {
        m_callback = nullptr;
        return refuse(QStringLiteral("the engine did not start"));
    }
    m_context->AddObserver(this);
    // Attached only once the context exists, so after a failed start the widget does not point to
    // a viewport without an engine.
    m_widget->SetViewPort(m_viewport.get());
    return true;
}

void CUnigineContextMgr::SetSplashFlag(bool flag) {
    Redraw();
    if (m_context) m_context->SetSplashFlag(flag);
}

void CUnigineContextMgr::FlyToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading,
                                       double pitch, const QString& proj) {
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr)
        engineMgr->FlyToPosition(centre, target, heading, pitch, proj.toStdWString());
}

void CUnigineContextMgr::MoveToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading,
                                        double pitch, const QString& proj) {
    // Takes the same arguments as the flight but jumps straight to the view.
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr)
        engineMgr->JumpToPosition(centre, target, heading, pitch, proj.toStdWString());
}

void CUnigineContextMgr::SetGlobeSwitchHeight(double height) {
    Redraw();
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr)
        engineMgr->SetGlobeSwitchHeight(height);
}

IUnigineContextMgr::SZKFTGuid CUnigineContextMgr::PickByScreen(int x, int y) {
    if (ZKSmartUnigine::IZKUNSceneManager* sceneMgr = m_context ? m_context->GetSceneManager() : nullptr)
        return sceneMgr->PickByScreen(x, y);
    return SZKFTGuid();
}

IUnigineContextMgr::SZKFTGuid CUnigineContextMgr::PickVirObj(int x, int y) {
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr;
    const ZKSmartUnigine::IZKUNVirObj* picked = engineMgr ? engineMgr->PickVirObj(x, y) : nullptr;
    // The guid is copied out, so the caller does not depend on how long the picked object lives.
    return picked ? picked->ownerGuid : SZKFTGuid();
}

}  // namespace UNIGINE
}  // namespace QORA
