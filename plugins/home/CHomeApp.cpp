/*
 * Starts, holds and ends the home plug-in's managers. Init stores the session on the application
 * object, opens the project database, logs in, and only then creates and initialises the managers.
 * The window's constructor later calls RegisterContext, and OnViewReady follows when the page has
 * loaded. UnInit takes everything down again. These steps reach the managers through ForEachMgr,
 * which walks the shared registry.
 */
#include "plugins/home/CHomeApp.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QtDebug>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CBimMgr.h"
#include "plugins/home/CEditorControl.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFloorMatchedCtrl.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CInfoCardController.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CServiceConvertMgr.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/CWebSDKMgr.h"

namespace HalvoEditor {

namespace {

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// A server address that is only the service path has no server in it.
bool IsServicePathOnly(const QString& serverAddr) {
    return serverAddr == QLatin1String("/halvo") || serverAddr == QLatin1String("/api/halvo");
}

}  // namespace

CHomeApp& CHomeApp::GetInstance() {
    static CHomeApp instance;
    return instance;
}

// Returns false before any manager exists when the address has no server or the project database
// cannot be set up. The application properties are set by then in both cases.
bool CHomeApp::Init(const HalvoSDK::CHalvoSession& session) {
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("token", Text(session.token));
    app->setProperty("sdkAddr", Text(session.sdkAddr));
    app->setProperty("serverAddr", Text(session.serverAddr));
    app->setProperty("appVer", Text(session.appVer));
    app->setProperty("loginName", Text(session.loginName));
    app->setProperty("cookies", Text(session.cookies));
    if (IsServicePathOnly(Text(session.serverAddr))) {
        qDebug().noquote() << "CHomeApp::Init serverAddr is Invalid" << Text(session.sdkAddr);
        return false;
    }
    EditorShared::VXMApi::init(Text(session.serverAddr), Text(session.token));
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(session.serverAddr)) return false;
    ZKSmartDB::IZKDBProjMgr* projects = director->GetProjMgr();
    projects->SetUpdateOnOpen(false);
    projects->GetNetAccess()->LoginByToken(session.token);
    projects->GetNetAccess()->SetCookie(session.cookies);
    // Comes after the database and the login, so managers can use both from their constructors on.
    // All of them are created before the first Init runs, so one manager's Init can look up
    // another.
    CreateManagers();
    ForEachMgr([](IMgrObj* manager) { manager->Init(); });
    // Waits until CEditorControl exists and its Init has run, so that Init cannot overwrite the
    // flag.
    if (CEditorControl* control = GetMgr<CEditorControl>()) control->setIsBimKit(session.isBimKit);
    return true;
}

void CHomeApp::CreateManagers() {
    // The home page's managers in their order of creation. The model import
    // (5), the server conversion (6), the floor information (5) and the floor
    // matching (6) join this list in the order of the home page's manager table.
    HalvoSDK::IProjectInfoMgr* projectInfo = m_sdkPlugin ? m_sdkPlugin->GetProjectInfoMgr() : nullptr;
    AddMgr<CGridViewController>(5);
    AddMgr<CProjectMgr>(3, GetAppDir());
    AddMgr<CEditorControl>(5);
    AddMgr<CLocalProjectInfoMgr>(4, GetAppDir(), projectInfo);
    AddMgr<CTabMgr>(5);
    AddMgr<CMessageBoxMgr>(5);
    AddMgr<CWebSDKMgr>(5);
    AddMgr<CInfoCardController>(5);
    AddMgr<CServiceConvertMgr>(6, GetAppDir());
    AddMgr<CBimMgr>(5);
    AddMgr<CFloorInfoMgr>(5);
    AddMgr<CFloorMatchedCtrl>(6);
}

void CHomeApp::UnInit() {
    // Two passes: while the managers shut down, all of them are still registered and can be
    // reached; only then does the registry let go of them.
    ForEachMgr([](IMgrObj* manager) { manager->UnInit(); });
    m_registry.clear();
}

// Needs Init to have run: with an empty registry only appPath would be published.
void CHomeApp::RegisterContext(QQmlContext* context) {
    context->setContextProperty("appPath", GetAppDir());
    ForEachMgr([context](IMgrObj* manager) { manager->RegisterContext(context); });
}

void CHomeApp::OnViewReady() {
    ForEachMgr([](IMgrObj* manager) { manager->OnViewReady(); });
}

// Visits go level by level, then manager by manager within a level. The order is that of the
// registry's containers, which need not be the order of the AddMgr calls. The visitor must not add
// or remove managers, as that could upset the running loops.
void CHomeApp::ForEachMgr(const std::function<void(IMgrObj*)>& visit) const {
    for (const auto& [level, managers] : m_registry)
        for (const auto& [type, manager] : managers) visit(manager.get());
}

}  // namespace HalvoEditor
