#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/SDKPluginManagers.h"

class QJsonObject;
class QNetworkReply;

namespace HalvoPlugin {

// The session's projects and organisation: the enterprise's department tree
// and scene projects from the device and organisation service, the local
// projects not yet on the server, upload reports, device bindings and the
// heartbeat, which tells the user when the session was ended elsewhere. The
// organisation tree comes from a task and the heartbeat's answer
// asynchronously: the window's thread goes on meanwhile. The other requests
// may be made from any thread (a task of the home page); the session, its
// cookies and the heartbeat stay on the thread of the session's refresh.
class CProjectInfoMgr : public QObject, public HalvoSDK::IProjectInfoMgr {
public:
    CProjectInfoMgr() = default;
    ~CProjectInfoMgr() override;

    void ReflushProjOrgInfo(const HalvoSDK::CHalvoSession& session, const QString& taskScope) override;
    void WhenOrgTreeReady(const QObject* receiver, const OrgTreeReady& ready) override;
    // Stops the tree's request and waits for it.
    void UnInit() override;
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return m_pPlugin; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override { m_pPlugin = plugin; }
    bool GetServerProjectTree(std::list<HalvoSDK::TSceneProjInfo>& projects, std::wstring& error) override;
    bool GetOrgTree(HalvoSDK::TOrgNode& root) override;
    void FilterLocalProjects(std::list<HalvoSDK::TLocalProjInfo>& projects) override;
    void GetProjectInfo(const std::wstring& guid, HalvoSDK::TLocalProjInfo& info) override;
    void AddLocalProject(const HalvoSDK::TLocalProjInfo& project) override;
    void RemoveLocalProject(const std::wstring& guid) override;
    void OnUploadProject(const HalvoSDK::TSceneProjInfo& project, const std::wstring& unused,
                         bool uploaded) override;
    void OnUploadSdkProperty(const QString& sceneProjId, const QMap<QString, QString>& bindings) override;

    // The heartbeat's interval (10000 ms unless a test says otherwise); it
    // applies to the next ReflushProjOrgInfo.
    static void SetHeartbeatInterval(int milliseconds);

    static const char* const supersededMessage;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct ServerProject {
        std::wstring id, name, x, y;
        bool flag = false;
        std::wstring code, basemap, proj4, deptId, deptName;
    };
    struct LocalProject {
        std::wstring guid, name, deptId, deptName;
    };
    struct OrgNode {
        QString id, name, parentId;
        int type = 1;
        QList<OrgNode> children;
    };

    struct OrgTreeWaiter {
        QPointer<const QObject> receiver;
        OrgTreeReady ready;
    };

    void requestOrgTree(const QString& taskScope);
    void takeOrgTree(const OrgNode& root, const QString& reason);
    static void parseOrgNode(const QJsonObject& object, OrgNode& node);
    static void copyOrgNode(const OrgNode& from, HalvoSDK::TOrgNode& to);
    static void installSessionCookies(const HalvoSDK::CHalvoSession& session);
    void heartbeat();
    void onHeartbeatAnswer(QNetworkReply& reply);
    QString sdkAddr() const;

    HalvoSDK::IHalvoSDKPlugin* m_pPlugin = nullptr;  // not owned
    // Guards the session and the records below; no request is made under it.
    mutable QMutex m_mutex;
    HalvoSDK::CHalvoSession m_session;
    std::map<std::wstring, ServerProject> m_serverProjects;
    std::map<std::wstring, LocalProject> m_localProjects;
    OrgNode m_orgRoot;
    // The tree's request on its way (0: none) and who waits for its answer;
    // both used on the window's thread only.
    uint64_t m_orgTreeTask = 0;
    QList<OrgTreeWaiter> m_orgTreeWaiters;
    int m_heartbeatTimer = 0;
    // The heartbeat waiting for its answer; a tick meanwhile sends none.
    QPointer<QNetworkReply> m_heartbeatReply;
};

}  // namespace HalvoPlugin
