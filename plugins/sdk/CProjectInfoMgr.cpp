/*
 * Keeps the records of one session and talks to its service about them. ReflushProjOrgInfo starts
 * it all: it stores the session, sets the cookies, starts the task that fetches the organisation
 * tree and restarts the heartbeat timer. The tree comes back through takeOrgTree, which stores it
 * and calls the waiters, while project lists, uploads and bindings are requests whose result the
 * caller waits for. Records shared between threads are used under one mutex, which is released
 * before a request or a callback, because both may take long or lead back here.
 */
#include "plugins/sdk/CProjectInfoMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QTimerEvent>

#include <atomic>
#include <memory>
#include <utility>

#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "plugins/sdk/SdkHttp.h"
#include "plugins/sdk/updater/NetErrorText.h"

namespace HalvoPlugin {

namespace {

// Shared by all instances and read when a timer is started, so a timer already running keeps its
// old interval.
std::atomic<int> heartbeatIntervalMs{10000};

const QString heartbeatRoute = QStringLiteral("/org/heartbeat");
const QString orgTreeRoute = QStringLiteral("/org/tree");
const QString sceneProjectRoute = QStringLiteral("/scene/project");

// A missing key and a value that is not a JSON string both give an empty text; the number 42 is
// not converted.
std::wstring wideText(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdWString();
}

// Numbers as the "g" format with 6 significant digits writes them.
std::wstring coordinateText(const QJsonValue& value) {
    // 113.9456789 becomes 113.946 and 1234567 becomes 1.23457e+06; a missing or non-numeric value
    // becomes 0.
    return QString::number(value.toDouble(), 'g', 6).toStdWString();
}

// Whatever is not an array is written as an object, so a plain text or number would come out as an
// empty object.
QByteArray indented(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
}

// Uses find because the index operator would insert the missing key and cannot be used on a const
// map.
std::wstring mapValue(const std::map<std::wstring, std::wstring>& map, const wchar_t* key) {
    const auto found = map.find(key);
    return found == map.end() ? std::wstring() : found->second;
}

// Both parts are sent as strings that hold JSON text, not as nested objects, so a reader has to
// parse equInfo and ref once more.
QJsonObject makeDeviceBinding(const QString& sceneProjId, const QString& compGuid, const QString& serial) {
    const QJsonObject equInfo{{"name", ""}, {"serialNumber", serial}, {"type", ""}, {"vendor", ""}};
    const QJsonObject ref{{"compGUID", compGuid}, {"sceneProjId", sceneProjId}};
    return QJsonObject{{"equInfo", QString::fromUtf8(indented(equInfo))},
                       {"ref", QString::fromUtf8(indented(ref))}};
}

}  // namespace

const char* const CProjectInfoMgr::supersededMessage = "您的帐号在另一地点登录，您被迫下线";

// A heartbeat still waiting is dropped: its answer has nobody to tell.
CProjectInfoMgr::~CProjectInfoMgr() {
    UnInit();
    // The QPointer is null when no heartbeat is waiting, and deleting null does nothing.
    delete m_heartbeatReply.data();
}

// Those waiting for a tree still on its way are not told.
void CProjectInfoMgr::UnInit() {
    // The waiters go before the wait, and the exchange sets the task id to 0 before cancelAndWait
    // runs. A completion arriving during or after the wait therefore fails its id check and finds
    // nobody to call.
    m_orgTreeWaiters.clear();
    if (m_orgTreeTask) QORA::ProjectTasks::getInstance()->cancelAndWait(std::exchange(m_orgTreeTask, 0));
}

void CProjectInfoMgr::SetHeartbeatInterval(int milliseconds) {
    heartbeatIntervalMs = milliseconds;
}

QString CProjectInfoMgr::sdkAddr() const {
    // The text is converted to a string of its own under the lock, so the caller can make its
    // request after the lock is gone.
    QMutexLocker lock(&m_mutex);
    return QString::fromStdWString(m_session.sdkAddr);
}

void CProjectInfoMgr::ReflushProjOrgInfo(const HalvoSDK::CHalvoSession& session, const QString& taskScope) {
    {
        // The lock must end with this block: requestOrgTree calls sdkAddr, which takes the same
        // non-recursive mutex and would deadlock.
        QMutexLocker lock(&m_mutex);
        m_session = session;
    }
    qApp->setProperty("sdkAddr", QString::fromStdWString(session.sdkAddr));
    // Unlike the address, the token and epId are written only when the session has them; otherwise
    // the application keeps the earlier property.
    if (!session.iotToken.empty()) qApp->setProperty("iotToken", QString::fromStdWString(session.iotToken));
    const auto epId = session.extras.find(L"epId");
    if (epId != session.extras.end()) qApp->setProperty("epId", QString::fromStdWString(epId->second));
    // The cookies are replaced before the tree's task starts, so the task does not begin with
    // those of the session before.
    installSessionCookies(session);
    requestOrgTree(taskScope);
    // startTimer would add a second timer beside the old one. The first heartbeat goes out after a
    // full interval, not at once.
    if (m_heartbeatTimer) killTimer(m_heartbeatTimer);
    m_heartbeatTimer = startTimer(heartbeatIntervalMs, Qt::CoarseTimer);
}

// A later session's request replaces one still on its way; those waiting for
// the earlier tree get the later one.
void CProjectInfoMgr::requestOrgTree(const QString& taskScope) {
    QORA::ProjectTasks* tasks = QORA::ProjectTasks::getInstance();
    if (m_orgTreeTask) tasks->cancel(m_orgTreeTask);
    // Each request fills a tree of its own, which the task and its completion share; m_orgRoot
    // changes only when a result is accepted.
    auto root = std::make_shared<OrgNode>();
    // The completion needs the task's id, but start returns it only after the lambda is built, so
    // both share this cell.
    auto id = std::make_shared<uint64_t>(0);
    *id = tasks->start(
        taskScope, this,
        [address = sdkAddr(), root](QORA::TaskControl&) {
            // The work touches only the captured address and tree, not this object, so it needs no
            // lock while it runs.
            QJsonObject tree;
            QString reason;
            if (!HttpGetJson(address, orgTreeRoute, nullptr, tree, &reason))
                return QORA::TaskResult::failure(reason);
            parseOrgNode(tree.value("data").toObject(), *root);
            return QORA::TaskResult::success();
        },
        [this, root, id](const QORA::TaskResult& result) {
            // Drops the completion of a replaced request: if task 7 was cancelled for task 8,
            // m_orgTreeTask holds 8 when 7 reports, and 7 ends here without touching the tree or
            // the waiters.
            if (*id != m_orgTreeTask) return;
            // Cleared before the waiters are called, so that one asking again gets its answer at
            // once instead of joining a finished request.
            m_orgTreeTask = 0;
            QString reason;
            // An empty reason means success to takeOrgTree, so a failure that brings no text has
            // to be given one here.
            if (result.cancelled)
                reason = QStringLiteral("请求已取消");
            else if (!result.ok)
                reason = result.reason.isEmpty() ? QStringLiteral("组织结构无法读取") : result.reason;
            takeOrgTree(*root, reason);
        });
    m_orgTreeTask = *id;
}

void CProjectInfoMgr::takeOrgTree(const OrgNode& root, const QString& reason) {
    // After a failure the tree fetched before stays in place. The lock covers only the assignment,
    // since a waiter may well call GetOrgTree, which locks too.
    if (reason.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        m_orgRoot = root;
    } else {
        qWarning().noquote() << "the organisation tree could not be fetched:" << reason;
    }
    // A waiter may ask again or start another session.
    const QList<OrgTreeWaiter> waiters = std::exchange(m_orgTreeWaiters, {});
    // A receiver destroyed meanwhile has turned its QPointer null and is skipped, so its callback
    // never runs on a dead object.
    for (const OrgTreeWaiter& waiter : waiters)
        if (waiter.receiver) waiter.ready(reason);
}

// With no request on its way, ready runs before this method returns and gets an empty reason;
// otherwise it is kept until takeOrgTree. A caller must be prepared for both orders.
void CProjectInfoMgr::WhenOrgTreeReady(const QObject* receiver, const OrgTreeReady& ready) {
    if (!m_orgTreeTask) {
        ready(QString());
        return;
    }
    m_orgTreeWaiters.append({receiver, ready});
}

void CProjectInfoMgr::installSessionCookies(const HalvoSDK::CHalvoSession& session) {
    QList<QNetworkCookie> cookies;
    // parseCookies separates cookies by line breaks, not commas, so the list is cut first:
    // "a=1,b=2" gives the two cookies a and b.
    for (const QString& part : QString::fromStdWString(session.cookies).split(QLatin1Char(',')))
        cookies += QNetworkCookie::parseCookies(part.toUtf8());
    SetAllCookies(cookies);
}

// Ids pass through QVariant so that the number 12 and the text "12" both give "12". A missing type
// reads as 0, not as the struct's default 1. Children are appended, so the node passed in should
// be a fresh one.
void CProjectInfoMgr::parseOrgNode(const QJsonObject& object, OrgNode& node) {
    node.id = object.value("value").toVariant().toString();
    node.name = object.value("name").toString();
    node.type = object.value("type").toInt();
    node.parentId = object.value("parId").toVariant().toString();
    if (!object.contains("children")) return;
    for (const QJsonValue& child : object.value("children").toArray()) {
        OrgNode childNode;
        parseOrgNode(child.toObject(), childNode);
        node.children.append(childNode);
    }
}

void CProjectInfoMgr::copyOrgNode(const OrgNode& from, HalvoSDK::TOrgNode& to) {
    to.id = from.id.toStdWString();
    to.name = from.name.toStdWString();
    to.isProject = from.type == 2;
    for (const OrgNode& child : from.children) {
        // The empty child is added first and then filled in place, which saves copying a finished
        // subtree at each level.
        to.children.emplace_back();
        copyOrgNode(child, to.children.back());
    }
}

// Before the first successful fetch this gives one node with empty texts that is no project, and
// still returns true.
bool CProjectInfoMgr::GetOrgTree(HalvoSDK::TOrgNode& root) {
    QMutexLocker lock(&m_mutex);
    copyOrgNode(m_orgRoot, root);
    return true;
}

bool CProjectInfoMgr::GetServerProjectTree(std::list<HalvoSDK::TSceneProjInfo>& projects, std::wstring& error) {
    QJsonObject reply;
    QString reason;
    // The request runs before the lock is taken, so a slow server does not hold up other users of
    // the records. A failure returns here and leaves the earlier records as they were.
    if (!HttpGetJson(sdkAddr(), sceneProjectRoute, nullptr, reply, &reason)) {
        qDebug() << "CProjectInfoMgr::GetServerProjectTree getprojList /scene/project falied!";
        error = (QStringLiteral("the project list could not be fetched: ") + reason).toStdWString();
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_serverProjects.clear();
    for (const QJsonValue& value : reply.value("data").toArray()) {
        const QJsonObject item = value.toObject();
        ServerProject entry;
        entry.id = wideText(item, "id");
        entry.name = wideText(item, "name");
        entry.deptId = wideText(item, "deptId");
        entry.deptName = wideText(item, "deptName");
        entry.code = wideText(item, "code");
        if (item.contains("basemap")) entry.basemap = wideText(item, "basemap");
        entry.proj4 = wideText(item, "proj4");
        entry.x = coordinateText(item.value("x"));
        entry.y = coordinateText(item.value("y"));
        // Keyed by id: of two items with the same id the later one wins.
        m_serverProjects[entry.id] = entry;
    }
    // The caller's list is extended, not cleared, and gets the projects in the order of their ids.
    for (const auto& [id, entry] : m_serverProjects) {
        HalvoSDK::TSceneProjInfo info;
        info.name = entry.name;
        info.guid = id;
        info.x = entry.x;
        info.y = entry.y;
        info.code = entry.code;
        info.basemap = entry.basemap;
        info.proj4 = entry.proj4;
        info.customMap = {{L"deptId", entry.deptId}, {L"deptName", entry.deptName}};
        projects.push_back(info);
    }
    return true;
}

// Without an enterprise in the session no local project belongs to it.
void CProjectInfoMgr::FilterLocalProjects(std::list<HalvoSDK::TLocalProjInfo>& projects) {
    QMutexLocker lock(&m_mutex);
    const auto epId = m_session.extras.find(L"epId");
    // With epId "12" in the session, a project marked "12" stays, while one marked "13" or not
    // marked at all is removed.
    projects.remove_if([&](const HalvoSDK::TLocalProjInfo& project) {
        const auto own = project.customMap.find(L"epId");
        return own == project.customMap.end() || epId == m_session.extras.end() ||
               own->second != epId->second;
    });
}

// A server record wins over a local one with the same guid. For an unknown guid info stays
// untouched; otherwise the enterprise's id and name come from the session, empty if it has none.
void CProjectInfoMgr::GetProjectInfo(const std::wstring& guid, HalvoSDK::TLocalProjInfo& info) {
    QMutexLocker lock(&m_mutex);
    if (const auto server = m_serverProjects.find(guid); server != m_serverProjects.end()) {
        info.guid = server->second.id;
        info.name = server->second.name;
    } else if (const auto local = m_localProjects.find(guid); local != m_localProjects.end()) {
        info.guid = local->second.guid;
        info.name = local->second.name;
    } else {
        return;
    }
    info.customMap[L"epId"] = mapValue(m_session.extras, L"epId");
    info.customMap[L"epName"] = mapValue(m_session.extras, L"epName");
}

// The first record of a guid stays: adding it again changes neither name nor department, and a
// guid already known from the server is not taken as local.
void CProjectInfoMgr::AddLocalProject(const HalvoSDK::TLocalProjInfo& project) {
    QMutexLocker lock(&m_mutex);
    if (project.guid.empty() || m_localProjects.count(project.guid) || m_serverProjects.count(project.guid))
        return;
    m_localProjects[project.guid] =
        LocalProject{project.guid, project.name, mapValue(project.customMap, L"deptId"),
                     mapValue(project.customMap, L"deptName")};
}

void CProjectInfoMgr::RemoveLocalProject(const std::wstring& guid) {
    QMutexLocker lock(&m_mutex);
    if (!guid.empty()) m_localProjects.erase(guid);
}

// A project that was local is posted as new; one known from the server is put only if its name
// differs. An unknown guid or an unchanged name sends nothing.
void CProjectInfoMgr::OnUploadProject(const HalvoSDK::TSceneProjInfo& project, const std::wstring&,
                                      bool uploaded) {
    if (!uploaded) return;
    const QString guid = QString::fromStdWString(project.guid);
    const QString name = QString::fromStdWString(project.name);
    bool wasLocal = false;
    bool renamed = false;
    {
        // Both questions are settled under one lock, so no other thread can change the records
        // between them; the requests follow after it.
        QMutexLocker lock(&m_mutex);
        wasLocal = m_localProjects.erase(project.guid) != 0;
        const auto server = m_serverProjects.find(project.guid);
        renamed = server != m_serverProjects.end() && server->second.name != project.name;
    }
    if (wasLocal) {
        const QJsonObject body{{"id", guid},
                               {"name", name},
                               {"deptId", QString::fromStdWString(mapValue(project.customMap, L"deptId"))}};
        if (!HttpPostJson(sdkAddr(), sceneProjectRoute, indented(body), nullptr, AcceptAnyBody))
            qDebug() << "CProjectInfoMgr::OnUploadProject add project /scene/project falid";
        return;
    }
    if (!renamed) return;
    if (!HttpPutJson(sdkAddr(), sceneProjectRoute, indented(QJsonObject{{"id", guid}, {"name", name}}),
                     nullptr, AcceptAnyBody))
        qDebug() << "CProjectInfoMgr::OnUploadProject update project /scene/project falid";
}

void CProjectInfoMgr::OnUploadSdkProperty(const QString& sceneProjId,
                                          const QMap<QString, QString>& bindings) {
    // The old bindings are deleted first, so the new set replaces them. If that fails nothing is
    // added, since the new ones would mix with the old. An empty map still posts an empty array.
    if (!HttpPostJson(sdkAddr(), QStringLiteral("/equipment/bind/deleteAll/") + sceneProjId, QByteArray(),
                      nullptr, AcceptAnyBody)) {
        qDebug() << "CProjectInfoMgr::OnUploadSdkProperty /equipment/bind/deleteAll/ falid !";
        return;
    }
    QJsonArray list;
    for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding)
        list.append(makeDeviceBinding(sceneProjId, binding.key(), binding.value()));
    if (!HttpPostJson(sdkAddr(), QStringLiteral("/equipment/bind/batchAdd/") + sceneProjId, indented(list),
                      nullptr, AcceptAnyBody))
        qDebug() << "CProjectInfoMgr::OnUploadSdkProperty /equipment/bind/batchAdd/ falid !";
}

void CProjectInfoMgr::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_heartbeatTimer) heartbeat();
}

void CProjectInfoMgr::heartbeat() {
    // An answer slower than the interval makes the ticks in between pass idle; the pointer turns
    // null once the reply is deleted, and the next tick sends again.
    if (m_heartbeatReply) return;
    QNetworkRequest request = MakeDefaultRequest();
    request.setUrl(QUrl(sdkAddr() + heartbeatRoute));
    QNetworkReply* reply = GetNetworkManager()->get(request);
    m_heartbeatReply = reply;
    // With this as the context, the connection ends when the manager is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // A reply must not be deleted inside its own signal; deleteLater waits for the event loop,
        // so the next line can still read it.
        reply->deleteLater();
        onHeartbeatAnswer(*reply);
    });
}

// Only a failed reply is examined, as the code that ends a session is looked for in an error's
// body. A body that is empty or not JSON, as after a lost connection, is just logged.
void CProjectInfoMgr::onHeartbeatAnswer(QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::NoError) return;
    qWarning().noquote() << LoggedErrorText(reply, heartbeatRoute);
    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(reply.readAll(), &parseError);
    if (body.isNull()) {
        qWarning().noquote() << "parse json failed:" << parseError.errorString();
        return;
    }
    const QJsonObject answer = body.object();
    // Through QVariant the code matches whether it is sent as the number 1007 or as the text
    // "1007".
    const QString infoCode = answer.value("infoCode").toVariant().toString();
    if (!answer.contains("infoCode") || (infoCode != "1007" && infoCode != "1002")) return;
    if (!m_pPlugin) return;
    if (HalvoSDK::IMessageMgr* messages = m_pPlugin->GetMessageMgr())
        messages->Info(QString::fromUtf8(supersededMessage));
}

}  // namespace HalvoPlugin
