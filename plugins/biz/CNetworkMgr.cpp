/*
 * Sends HTTP requests and opens sockets relative to a switchable base URL. PostInit reads the
 * server addresses from application properties and selects the cloud server; a URL is built from
 * the base in force at the time of the call, so UseServer or SetBaseUrl has to come before the
 * request it is meant for. Asynchronous requests and sockets are kept in maps under a new id, and
 * observers get that id with the answer or message. The synchronous calls use a visitor on the
 * stack and return the reply directly.
 */
#include "plugins/biz/CNetworkMgr.h"

#include <QCoreApplication>
#include <QUuid>

#include "plugins/biz/BizNames.h"
#include "plugins/biz/CHttpVisitor.h"
#include "plugins/biz/CSocketVisitor.h"

namespace BIZHUB {

namespace {

constexpr int kAsyncTimeoutMs = 30000;

QString NewId() {
    return QUuid::createUuid().toString().toLower();
}

QString AppText(const char* name) {
    return qApp->property(name).toString();
}

// Whether the URL lies under the address: the same scheme, host and port, and a path below it.
bool Under(const QUrl& url, const QString& address) {
    const QUrl base(address);
    // An unset cloud address is still stored as "/v1.0/service", which is not empty but has no
    // host, so the host test is what rejects it.
    if (address.isEmpty() || !base.isValid() || base.host().isEmpty()) return false;
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()) return false;
    // The slash added to both paths makes the prefix end at a whole segment: "/v1.0/service"
    // matches itself and "/v1.0/service/login", but not "/v1.0/services".
    const QString path = base.path().endsWith('/') ? base.path() : base.path() + '/';
    return (url.path() + '/').startsWith(path);
}

template <class Map>
QString IdOf(const Map& map, const typename Map::mapped_type visitor) {
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() == visitor) return it.key();
    // An empty id means that the visitor is not in the map.
    return QString();
}

}  // namespace

CNetworkMgr::~CNetworkMgr() = default;

QString CNetworkMgr::GetName() const {
    return QString::fromLatin1(kNetworkMgrName);
}

bool CNetworkMgr::PostInit() {
    SetServerAddress(CloudServer, AppText("serverAddr"));
    SetServerAddress(HubServer, AppText("hubServerAddr"));
    SetServerAddress(HubSocket, AppText("hubSocketAddr"));
    UseServer(CloudServer);
    return true;
}

bool CNetworkMgr::UnInit() {
    for (CHttpVisitor* visitor : qAsConst(m_requests)) visitor->deleteLater();
    m_requests.clear();
    for (CSocketVisitor* visitor : qAsConst(m_sockets)) {
        visitor->Close();
        visitor->deleteLater();
    }
    m_sockets.clear();
    return true;
}

// The base in use is a copy, so a changed address takes effect for requests only after the next
// UseServer.
void CNetworkMgr::SetServerAddress(const int& kind, const QString& address) {
    m_addresses[kind] = kind == CloudServer ? address + "/" + "v1.0/service" : address;
}

bool CNetworkMgr::SetBaseUrl(const QString& url) {
    m_baseUrl = url;
    return true;
}

bool CNetworkMgr::UseServer(const int& kind) {
    if (!m_addresses.contains(kind)) return false;
    m_baseUrl = m_addresses.value(kind);
    return true;
}

QUrl CNetworkMgr::UrlOf(const QString& path) const {
    return QUrl(m_baseUrl + "/" + path);
}

QByteArray CNetworkMgr::TokenFor(const QUrl& url) const {
    for (const QString& address : m_addresses)
        if (Under(url, address)) return AppText("token").toUtf8();
    return QByteArray();
}

bool CNetworkMgr::PostSync(const QString& path, const QJsonObject& body, QJsonObject& reply, int timeoutMs) {
    const QUrl url = UrlOf(path);
    // A login is needed even when the base is outside the configured addresses, in which case
    // TokenFor gives an empty token.
    if (AppText("token").isEmpty()) return false;
    CHttpVisitor visitor(url, TokenFor(url), timeoutMs);
    return visitor.Exchange(&body, reply);
}

bool CNetworkMgr::GetSync(const QString& path, QJsonObject& reply, int timeoutMs) {
    const QUrl url = UrlOf(path);
    if (AppText("token").isEmpty()) return false;
    CHttpVisitor visitor(url, TokenFor(url), timeoutMs);
    return visitor.Exchange(nullptr, reply);
}

// A null body comes from GetAsync, a non-null one from PostAsync. The id is written even when the
// request is refused, so callers must go by the return value.
bool CNetworkMgr::Async(const QString& path, const QJsonObject* body, QString& requestId) {
    requestId = NewId();
    // Refused requests are not kept: nothing would ever answer them.
    if (AppText("token").isEmpty()) return false;
    const QUrl url = UrlOf(path);
    auto* visitor = new CHttpVisitor(url, TokenFor(url), kAsyncTimeoutMs);
    // Stored and connected before the exchange starts, so that an answer, however early, finds its
    // id.
    m_requests.insert(requestId, visitor);
    connect(visitor, &CHttpVisitor::received, this, &CNetworkMgr::OnHttpReceived);
    visitor->ExchangeAsync(body);
    return true;
}

bool CNetworkMgr::PostAsync(const QString& path, const QJsonObject& body, QString& requestId) {
    return Async(path, &body, requestId);
}

bool CNetworkMgr::GetAsync(const QString& path, QString& requestId) {
    return Async(path, nullptr, requestId);
}

void CNetworkMgr::OnHttpReceived(CHttpVisitor* visitor, const QJsonObject& response) {
    const QString id = IdOf(m_requests, visitor);
    NotifyObservers([&](NetworkAsnycObserver* observer) { observer->OnHttpResponse(id, response); });
    // Deletion is left to the event loop because this runs inside a signal of the visitor itself.
    visitor->deleteLater();
    m_requests.remove(id);
}

bool CNetworkMgr::OpenSocket(const QString& path, QString& socketId) {
    socketId = NewId();
    const QUrl url = UrlOf(path);
    auto* visitor = new CSocketVisitor(url, TokenFor(url));
    m_sockets.insert(socketId, visitor);
    connect(visitor, &CSocketVisitor::received, this, &CNetworkMgr::OnSocketReceived);
    visitor->Open();
    return true;
}

void CNetworkMgr::CloseSocket(const QString& socketId) {
    // take() gives null for an unknown id, so closing the same socket twice does nothing the
    // second time.
    CSocketVisitor* visitor = m_sockets.take(socketId);
    if (!visitor) return;
    visitor->Close();
    visitor->deleteLater();
}

void CNetworkMgr::OnSocketReceived(CSocketVisitor* visitor, const QJsonObject& message) {
    const QString id = IdOf(m_sockets, visitor);
    NotifyObservers([&](NetworkAsnycObserver* observer) { observer->OnSocketMessage(id, message); });
}

void CNetworkMgr::AddObserver(NetworkAsnycObserver* observer) {
    ISubject<NetworkAsnycObserver>::AddObserver(observer, 5);
}

void CNetworkMgr::RemoveObserver(NetworkAsnycObserver* observer) {
    ISubject<NetworkAsnycObserver>::RemoveObserver(observer);
}

}  // namespace BIZHUB
