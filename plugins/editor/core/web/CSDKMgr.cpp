/*
 * Runs the SDK plug-in for the tab and links it to the web pages, the editor's QML and the scene
 * selector. Init obtains the plug-in pointer through which the later calls reach the SDK's
 * managers; where one of these is null, the call falls back to an empty or false answer, or to
 * running its callback at once. The web objects are members handed out by address, so pages and
 * QML share the same instances, and these must outlive their use there.
 */
#include "plugins/editor/core/web/CSDKMgr.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QVariant>
#include <QWebChannel>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/CSDKManager.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/IWebMgr.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace Terrix {

namespace {

// A property that was not set on the application gives an empty string.
std::wstring appText(const char* name) { return qApp->property(name).toString().toStdWString(); }

// The tab's session as the SDK plug-in gets it: the addresses and the login
// tokens of the tab's start; no login name, version, IoT token or extras.
HalvoSDK::CHalvoSession tabSession() {
    HalvoSDK::CHalvoSession session;
    session.token = appText("token");
    session.cookies = appText("cookies");
    session.serverAddr = appText("serverAddr");
    session.sdkAddr = appText("sdkAddr");
    return session;
}

}  // namespace

CSDKMgr::CSDKMgr() = default;

// Defined here, where CSDKManager is a complete type: the header just declares it, and the
// unique_ptr needs the full class to delete it.
CSDKMgr::~CSDKMgr() = default;

bool CSDKMgr::Init() {
    m_sdkManager = std::make_unique<HalvoSDK::CSDKManager>();
    // The event loop does not run yet while the plug-ins start, so the tab
    // goes on without the SDK's functions.
    if (!m_sdkManager->Init()) QCoreApplication::quit();
    m_sdkPlugin = m_sdkManager->GetSDKPlugin();
    // A missing plug-in or project manager is no failure of the bridge: Init returns true on every
    // path.
    if (!m_sdkPlugin) return true;
    HalvoSDK::IProjectInfoMgr* info = m_sdkPlugin->GetProjectInfoMgr();
    if (!info) return true;
    // The tab's scope is its project's: closing it stops the request.
    info->ReflushProjOrgInfo(tabSession(), qApp->property("tabName").toString());
    // The receiver is the last member and so the first destroyed, which ends the callback before
    // the objects it reaches through this are gone. The model is refreshed on failure too; an
    // empty reason means success and shows no tip.
    info->WhenOrgTreeReady(&m_orgTreeReceiver, [this](const QString& reason) {
        if (HalvoSDK::IVxmMgr* vxm = m_sdkPlugin->GetVxmMgr()) vxm->RefreshOrgModel();
        if (reason.isEmpty()) return;
        if (auto* boxes = BIZHUB::FindMgr<BIZHUB::IMessageBoxMgr>(BIZHUB::kMessageBoxMgrName))
            boxes->ShowTip(QStringLiteral("提示"), QStringLiteral("组织结构加载失败：") + reason);
    });
    return true;
}

bool CSDKMgr::UnInit() {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->RemoveSelectObserver(&m_componentObject);
    // The manager is shut down before it is deleted. A second UnInit finds it null and skips both
    // steps.
    if (m_sdkManager) {
        m_sdkManager->UnInit();
        m_sdkManager.reset();
    }
    // The pointer is borrowed and must not outlast the manager; once null, it sends the other
    // methods down their fallbacks.
    m_sdkPlugin = nullptr;
    return true;
}

void CSDKMgr::OnWebChannel(QWebChannel* channel) {
    if (!channel) return;
    channel->registerObject(QStringLiteral("editorObject"), &m_editorObject);
    channel->registerObject(QStringLiteral("projectObject"), &m_projectObject);
    channel->registerObject(QStringLiteral("componentObject"), &m_componentObject);
}

void CSDKMgr::initContext(QQmlContext* context) {
    if (!context) return;
    context->setContextProperty(QStringLiteral("editorObject"), &m_editorObject);
    context->setContextProperty(QStringLiteral("projectObject"), &m_projectObject);
    context->setContextProperty(QStringLiteral("componentObject"), &m_componentObject);
    // Looked up after the context properties are set, so QML has the three objects even without a
    // plug-in.
    HalvoSDK::IWebMgr* web = m_sdkPlugin ? m_sdkPlugin->GetWebMgr() : nullptr;
    if (!web) return;
    web->AddObserver(this);
    web->RegisterContext(context);
}

void CSDKMgr::initObjects() {
    m_editorObject.initLoginData();
    // The selector keeps its observers as a set: a second opening adds nothing.
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->AddSelectObserver(&m_componentObject);
}

QString CSDKMgr::getBimProjName(const QString& bimProjGuid) {
    HalvoSDK::IVxmMgr* vxm = m_sdkPlugin ? m_sdkPlugin->GetVxmMgr() : nullptr;
    return vxm ? QString::fromStdWString(vxm->GetValueByGuid(bimProjGuid.toStdWString())) : QString();
}

QString CSDKMgr::getDeviceLogoID(const QString& compGuid) { return m_componentObject.getDeviceLogoID(compGuid); }

QString CSDKMgr::sdkError() const {
    // A running plug-in counts as no error, whatever the manager last reported. The fixed text
    // covers the time before Init and after UnInit.
    if (m_sdkPlugin) return {};
    return m_sdkManager ? m_sdkManager->LastError() : QStringLiteral("the SDK manager did not start");
}

bool CSDKMgr::hasOrgTree() const {
    HalvoSDK::IProjectInfoMgr* info = m_sdkPlugin ? m_sdkPlugin->GetProjectInfoMgr() : nullptr;
    HalvoSDK::TOrgNode root;
    if (!info || !info->GetOrgTree(root)) return false;
    // One filled field is enough, so a root with nothing but children counts. A tree that arrived
    // with an empty root counts as no organisation.
    return !root.id.empty() || !root.name.empty() || !root.children.empty();
}

void CSDKMgr::whenOrgTreeReady(const QObject* receiver, const std::function<void()>& ready) {
    HalvoSDK::IProjectInfoMgr* info = m_sdkPlugin ? m_sdkPlugin->GetProjectInfoMgr() : nullptr;
    if (!info) {
        // Runs inside this call, before it returns, so the caller's state must be complete
        // beforehand.
        ready();
        return;
    }
    // The callback is copied, as the caller's reference may end before the tree arrives. The
    // failure reason is dropped: ready runs either way, and hasOrgTree tells whether there is a
    // tree.
    info->WhenOrgTreeReady(receiver, [ready](const QString&) { ready(); });
}

}  // namespace Terrix
