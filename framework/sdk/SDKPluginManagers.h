#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <list>
#include <string>

#include "framework/sdk/SDKProjectRecords.h"

class QObject;
class QQmlContext;
class QQuickItem;

namespace HalvoSDK {

class IHalvoSDKPlugin;
class ILoginObserver;
class IMessageObserver;
class IVxmObserver;
struct CHalvoSession;

// What the SDK manager wires of each manager of the SDK plug-in: the back
// pointer to the plug-in. The plug-in's own operations extend these interfaces;
// they do nothing (or give nothing) unless the plug-in's managers say more.
class ISDKPluginManager {
public:
    virtual ~ISDKPluginManager() = default;
    virtual IHalvoSDKPlugin* GetSDKPlugin() = 0;
    virtual void SetSDKPlugin(IHalvoSDKPlugin* plugin) = 0;
};

// The controller of the login window.
class ILoginActor {
public:
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual bool Reserved3() { return false; }
    virtual void ShowLoginWindow() = 0;
    // Observers are told in ascending priority; these register at 5.
    virtual void AddObserver(ILoginObserver* observer) = 0;
    virtual void RemoveObserver(ILoginObserver* observer) = 0;
    // Asks the update service again once the home shows; a newer version
    // shows the login window with its update page.
    virtual void CheckForUpdate() {}
    virtual ~ILoginActor() = default;
};

// The login window and its actor.
class ILoginMgr : public ISDKPluginManager {
public:
    virtual ILoginActor* GetLoginActor() { return nullptr; }
    // Shows the login window, or logs in from the command line.
    virtual void ShowLogin() {}
};

// Organisation tree, scene projects, the local-project registry, device
// bindings and the heartbeat of a session.
class IProjectInfoMgr : public ISDKPluginManager {
public:
    // Takes the session and asks for its organisation tree in a task of the
    // given scope (the page or project whose start needs it); the earlier
    // tree stays readable until the new one arrives.
    virtual void ReflushProjOrgInfo(const CHalvoSession& session, const QString& taskScope) {
        (void)session;
        (void)taskScope;
    }
    // Runs once on the window's thread when the tree asked for last has
    // arrived (reason empty) or could not be had (its reason; the earlier
    // tree stays); at once when none is on its way; not at all when the
    // receiver is gone first.
    using OrgTreeReady = std::function<void(const QString& reason)>;
    virtual void WhenOrgTreeReady(const QObject* receiver, const OrgTreeReady& ready) {
        (void)receiver;
        ready(QString());
    }
    virtual void UnInit() {}
    virtual bool GetServerProjectTree(std::list<TSceneProjInfo>& projects, std::wstring& error) {
        (void)projects;
        (void)error;
        return false;
    }
    virtual bool GetOrgTree(TOrgNode& root) {
        (void)root;
        return false;
    }
    // Keeps only the projects of the session's enterprise.
    virtual void FilterLocalProjects(std::list<TLocalProjInfo>& projects) { (void)projects; }
    virtual void GetProjectInfo(const std::wstring& guid, TLocalProjInfo& info) {
        (void)guid;
        (void)info;
    }
    virtual void AddLocalProject(const TLocalProjInfo& project) { (void)project; }
    virtual void RemoveLocalProject(const std::wstring& guid) { (void)guid; }
    virtual void OnUploadProject(const TSceneProjInfo& project, const std::wstring& unused, bool uploaded) {
        (void)project;
        (void)unused;
        (void)uploaded;
    }
    // Replaces the device bindings (component GUID -> serial number) of a scene project.
    virtual void OnUploadSdkProperty(const QString& sceneProjId, const QMap<QString, QString>& bindings) {
        (void)sceneProjId;
        (void)bindings;
    }
    virtual void OnDownloadProject(const std::wstring& guid, bool success) {
        (void)guid;
        (void)success;
    }
    virtual void OnUpdateProject(const std::wstring& guid, bool success) {
        (void)guid;
        (void)success;
    }
};

// The project-data (BIM model) dialog.
class IVxmMgr : public ISDKPluginManager {
public:
    virtual void RefreshOrgModel() {}
    virtual void Reserved() {}
    virtual void RegisterContext(QQmlContext* context) { (void)context; }
    virtual void CreateBimDialog(QQuickItem* parent) { (void)parent; }
    virtual void OpenBimDialog() {}
    virtual void OpenDWGBimDialog() {}
    virtual void AddObserver(IVxmObserver* observer) { (void)observer; }
    virtual void RemoveObserver(IVxmObserver* observer) { (void)observer; }
    // The model name of a BIM or DWG model's GUID; empty when unknown.
    virtual std::wstring GetValueByGuid(const std::wstring& guid) {
        (void)guid;
        return {};
    }
};

// The message broadcaster.
class IMessageMgr : public ISDKPluginManager {
public:
    virtual void Info(const QString& text) { (void)text; }
    virtual void Warn(const QString& text) { (void)text; }
    virtual void Error(const QString& text) { (void)text; }
    virtual void AddObserver(IMessageObserver* observer) { (void)observer; }
    virtual void RemoveObserver(IMessageObserver* observer) { (void)observer; }
};

}  // namespace HalvoSDK
