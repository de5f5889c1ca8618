#pragma once

// An SDK plug-in for the home plug-in's tests: a message manager that
// broadcasts to its observers and a web-view manager that offers a channel to
// its observers as opening a page does.
#include <QQmlContext>
#include <QWebChannel>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/IWebMgr.h"
#include "framework/sdk/IWebObserver.h"
#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"

template <class Observer>
struct Observers {
    std::vector<Observer*> list;
    void Add(Observer* observer) { list.push_back(observer); }
    void Remove(Observer* observer) { list.erase(std::remove(list.begin(), list.end(), observer), list.end()); }
};

class FakeMessageMgr : public HalvoSDK::IMessageMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    void Info(const QString& text) override {
        for (auto* observer : observers.list) observer->OnInfo(text);
    }
    void Warn(const QString& text) override {
        for (auto* observer : observers.list) observer->OnWarn(text);
    }
    void Error(const QString& text) override {
        for (auto* observer : observers.list) observer->OnError(text);
    }
    void AddObserver(HalvoSDK::IMessageObserver* observer) override { observers.Add(observer); }
    void RemoveObserver(HalvoSDK::IMessageObserver* observer) override { observers.Remove(observer); }
    Observers<HalvoSDK::IMessageObserver> observers;
};

class FakeWebMgr : public HalvoSDK::IWebMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    QWebChannel* GetWebChannel() override { return nullptr; }
    void InitWebEngine() override {}
    void CloseWebView() override {}
    void RegisterContext(QQmlContext* context) override { context->setContextProperty("webViewMgr", QVariant(true)); }
    void Reserved(void*) override {}
    void OpenWebView(QWidget*, const QString&, const QRect&, const QHash<QString, QObject*>&) override {}
    void OpenWebView(const QString&, const QRect&, bool) override {}
    void AddObserver(HalvoSDK::IWebObserver* observer) override { observers.Add(observer); }
    void RemoveObserver(HalvoSDK::IWebObserver* observer) override { observers.Remove(observer); }
    // What opening a page does with the page's channel.
    void OpenPage(QWebChannel* channel) {
        for (auto* observer : observers.list) observer->OnWebChannel(channel);
    }
    Observers<HalvoSDK::IWebObserver> observers;
};

// The SDK plug-in's organisation, its list of the service's projects and the
// local projects it is told about.
class FakeProjectInfo : public HalvoSDK::IProjectInfoMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    bool GetOrgTree(HalvoSDK::TOrgNode& root) override {
        root = org;
        return true;
    }
    bool GetServerProjectTree(std::list<HalvoSDK::TSceneProjInfo>& projects, std::wstring& error) override {
        if (beforeList) beforeList();
        projects = server;
        error = serverError;
        return serverError.empty();
    }
    void AddLocalProject(const HalvoSDK::TLocalProjInfo& project) override { added.push_back(project.guid); }
    void RemoveLocalProject(const std::wstring& guid) override { removed.push_back(guid); }
    void OnUploadSdkProperty(const QString& sceneProjId, const QMap<QString, QString>& codes) override {
        bindings[sceneProjId] = codes;
    }

    HalvoSDK::TOrgNode org;
    // Set: the list fails with it.
    std::wstring serverError;
    std::list<HalvoSDK::TSceneProjInfo> server;
    // Set: asked on the list's thread before it answers, a request the test's service may hold.
    std::function<void()> beforeList;
    std::vector<std::wstring> added;
    std::vector<std::wstring> removed;
    // The device bindings handed over after an upload, by scene project.
    QMap<QString, QMap<QString, QString>> bindings;
};

// A login window's actor that counts the update checks it is asked for.
class FakeLoginActor : public HalvoSDK::ILoginActor {
public:
    void ShowLoginWindow() override {}
    void AddObserver(HalvoSDK::ILoginObserver*) override {}
    void RemoveObserver(HalvoSDK::ILoginObserver*) override {}
    void CheckForUpdate() override { ++updateChecks; }
    int updateChecks = 0;
};

class FakeLoginMgr : public HalvoSDK::ILoginMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    HalvoSDK::ILoginActor* GetLoginActor() override { return &actor; }
    FakeLoginActor actor;
};

class FakeSdkPlugin : public HalvoSDK::IHalvoSDKPlugin {
public:
    FakeSdkPlugin() { SetWebMgr(&webViews); }
    bool Init() override { return true; }
    bool UnInit() override { return true; }
    void Release() override {}
    std::wstring GetVersion() override { return L"1.0.0"; }
    HalvoSDK::ILoginMgr* GetLoginMgr() override { return &login; }
    HalvoSDK::IProjectInfoMgr* GetProjectInfoMgr() override { return projectInfo; }
    HalvoSDK::IVxmMgr* GetVxmMgr() override { return nullptr; }
    HalvoSDK::IMessageMgr* GetMessageMgr() override { return &messages; }
    FakeMessageMgr messages;
    FakeWebMgr webViews;
    FakeLoginMgr login;
    HalvoSDK::IProjectInfoMgr* projectInfo = nullptr;
};
