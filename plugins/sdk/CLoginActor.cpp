/*
 * Runs a login in two stages and hands its session on. The form login fetches the login page,
 * posts the credentials and keeps the company list and the service's address; the enterprise login
 * uses that address to gather server addresses, a client token and new cookies into a record,
 * which onShowHome turns into the observers' session. Each stage has a blocking form and a task
 * form over the same static request method, so members change only in the completion step. One
 * task id serves both stages, so their tasks do not overlap.
 */
#include "plugins/sdk/CLoginActor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

#include <memory>
#include <utility>

#include "framework/editorshared/ReadJsonFile.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/CHalvoSession.h"
#include "plugins/sdk/CasLoginPages.h"
#include "plugins/sdk/LoginCache.h"
#include "plugins/sdk/SdkHttp.h"

namespace HalvoPlugin {

namespace {

// The login's tasks belong to the home page's scope, as the session they make.
const QString taskScope = QStringLiteral("home");

const QString editorServerName = QStringLiteral("kelvarn-editor");
const QString iotServerName = QStringLiteral("iot_new");

QString appDir() {
    return QCoreApplication::applicationDirPath();
}

// What the login window says of a failed request: the service's own message when its reply holds one,
// else a short text of the kind of failure; the network layer's reason follows.
QString loginFailureText(QNetworkReply& reply) {
    // A body that is not JSON, such as an HTML error page, parses to a null document, so isObject
    // is false and the error code decides the text.
    const QJsonDocument answer = QJsonDocument::fromJson(reply.readAll());
    const QString message = answer.isObject() ? answer.object().value(QLatin1String("msg")).toString() : QString();
    if (!message.isEmpty()) return QStringLiteral("登录失败：") + message;
    QString kind;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the request's time-out
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::UnknownNetworkError:
        kind = QStringLiteral("无法连接服务器，请检查服务器地址和网络");
        break;
    case QNetworkReply::AuthenticationRequiredError:
        kind = QStringLiteral("用户名或密码错误");
        break;
    case QNetworkReply::ContentNotFoundError:
        kind = QStringLiteral("服务器地址错误，找不到登录服务");
        break;
    default:
        kind = QStringLiteral("登录失败");
    }
    return kind + QStringLiteral("（") + reply.errorString() + QStringLiteral("）");
}

// A request of the form login; false with the text the login window shows.
bool formRequest(const QString& url, const QByteArray* body, QByteArray& replyBody, QString& error) {
    QNetworkRequest request = MakeDefaultRequest();
    request.setUrl(QUrl(url));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkAccessManager* manager = GetNetworkManager();
    // A null body pointer means GET; a pointer to an empty array still posts. The reply belongs to
    // the pointer here and is freed on both returns.
    std::unique_ptr<QNetworkReply> reply(body ? manager->post(request, *body) : manager->get(request));
    WaitForReply(*reply);
    if (reply->error() != QNetworkReply::NoError) {
        error = loginFailureText(*reply);
        return false;
    }
    replyBody = reply->readAll();
    return true;
}

void logJsonLines(const QJsonObject& object) {
    // The indented text ends with a line break, so the split leaves an empty last piece, which is
    // skipped.
    const QList<QByteArray> lines = QJsonDocument(object).toJson(QJsonDocument::Indented).split('\n');
    for (const QByteArray& line : lines)
        if (!line.isEmpty()) qWarning().noquote() << QString::fromUtf8(line);
}

// Compares whole cookies, value and attributes included, so a cookie set anew with another value
// counts as new: a=1 before and a=2, b=3 after give both of the latter, joined by a comma.
QString joinedNewCookies(const QList<QNetworkCookie>& before, const QList<QNetworkCookie>& after) {
    QStringList forms;
    for (const QNetworkCookie& cookie : after)
        if (!before.contains(cookie)) forms << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::Full));
    qDebug() << "cookiesList:" << forms.size();
    return forms.join(QLatin1Char(','));
}

// A missing key, or one whose value is no string, gives an empty string, so a session can be
// filled even before a record exists.
std::wstring wide(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdWString();
}

}  // namespace

CLoginActor::CLoginActor(QQuickView* view, QObject* parent) : QObject(parent), m_pView(view) {
    QJsonObject defaults;
    if (EditorShared::ReadJsonFile(appDir() + QStringLiteral("/defaultServerAddress.json"), defaults) &&
        defaults.contains("defaultServer"))
        m_defaultUrl = defaults.value("defaultServer").toString();
    // Set here, before ShowLoginWindow loads the page, so that its bindings find the names. The
    // context does not own the objects: both pointers lead into this actor.
    QQmlContext* context = m_pView->rootContext();
    context->setContextProperty(QStringLiteral("loginCtrl"), this);
    context->setContextProperty(QStringLiteral("updater"), &m_updater);
    context->setContextProperty(QStringLiteral("defaultUrl"), m_defaultUrl);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CLoginActor::logout);
    // Once the home shows, only a newer version brings the window back.
    connect(&m_updater, &CUpdater::needUpdate, this, [this](bool need) {
        if (m_homeShown && need) m_pView->show();
    });
    // Without a readable file the suffix stays empty and the session's serverAddr equals its
    // sdkAddr.
    QFile suffixFile(appDir() + QStringLiteral("/ProxyUrlSuffix.json"));
    if (suffixFile.open(QIODevice::ReadOnly)) {
        const QJsonDocument suffix = QJsonDocument::fromJson(suffixFile.readAll());
        if (!suffix.isNull()) m_urlSuffix = suffix.object().value("UrlSuffix").toString();
    }
}

CLoginActor::~CLoginActor() {
    // The completion step holds a pointer to this actor, so the task has to be over before the
    // members go.
    if (m_task) QORA::ProjectTasks::getInstance()->cancelAndWait(m_task);
}

QString CLoginActor::LoginCachePath() {
    return appDir() + QStringLiteral("/loginchache.json");
}

QString CLoginActor::login(QString userName, QString passwd, QString cimUrl, QString vxmUrl, bool pwdIsMd5) {
    Q_UNUSED(vxmUrl);
    const FormAnswer answer = formLogin(userName, passwd, cimUrl, pwdIsMd5);
    takeFormAnswer(cimUrl, answer);
    return answer.error;
}

QString CLoginActor::login(QString userName, QString passwd, QString cimUrl, QString vxmUrl) {
    return login(userName, passwd, cimUrl, vxmUrl, false);
}

void CLoginActor::startLogin(QString userName, QString passwd, QString cimUrl) {
    // m_task is held until the completion step clears it, so this also refuses while an enterprise
    // login runs.
    if (m_task) return;
    // Shared by the two steps below: the first fills it without touching a member, the second
    // reads it once the first is done.
    auto answer = std::make_shared<FormAnswer>();
    m_task = QORA::ProjectTasks::getInstance()->start(
        taskScope, this,
        [answer, userName, passwd, cimUrl](QORA::TaskControl&) {
            *answer = formLogin(userName, passwd, cimUrl, false);
            return QORA::TaskResult::success();
        },
        [this, answer, cimUrl](const QORA::TaskResult& result) {
            m_task = 0;
            // A cancelled task reports nothing: loginFinished is not emitted and the earlier
            // company list stays.
            if (result.cancelled) return;
            takeFormAnswer(cimUrl, *answer);
            emit loginFinished(answer->error);
        });
}

// A failure leaves m_loginUrl and m_appList of the last accepted login in place. The address is
// stored only here, and the enterprise login, the logout and the default update service all read
// it.
void CLoginActor::takeFormAnswer(const QString& cimUrl, const FormAnswer& answer) {
    if (!answer.error.isEmpty()) {
        qWarning().noquote() << "login failed: " + answer.error;
        NotifyObservers([](HalvoSDK::ILoginObserver* observer) { observer->OnLoginFailed(); });
        return;
    }
    m_loginUrl = cimUrl;
    m_appList = answer.companies;
    emit appListChanged();
}

// Each step needs the one before: the page gives the form that the posted body is built from, and
// the company list is asked for only after the result page was recognised and held no refusal. The
// error reference lets a failed request write its text straight into the answer returned.
CLoginActor::FormAnswer CLoginActor::formLogin(const QString& userName, const QString& passwd, const QString& cimUrl,
                                               bool pwdIsMd5) {
    const QString passwordField = LoginPasswordField(passwd, pwdIsMd5);
    const QString loginPage = cimUrl + QStringLiteral("/login");
    QByteArray page;
    FormAnswer answer;
    QString& error = answer.error;
    if (!formRequest(loginPage, nullptr, page, error)) return answer;
    CasLoginForm form;
    if (!ParseCasLoginForm(page, form)) return {QStringLiteral("登录页无法识别（parseLoginArgs failed）"), {}};
    const QByteArray body = LoginFormBody(form, userName, passwordField);
    if (!formRequest(loginPage, &body, page, error)) return answer;
    if (!CheckCasLoginResult(page)) return {QStringLiteral("登录结果无法识别（parsePostResult failed）"), {}};
    if (const QString refusal = CasLoginRefusal(page); !refusal.isEmpty())
        return {QStringLiteral("登录失败：") + refusal, {}};
    QByteArray companies;
    if (!formRequest(cimUrl + QStringLiteral("/rs/casLogin/listCompany"), nullptr, companies, error)) return answer;
    QJsonParseError parseError;
    const QJsonDocument list = QJsonDocument::fromJson(companies, &parseError);
    if (list.isNull()) {
        qWarning().noquote() << "parse json failed:" << parseError.errorString();
        return {QStringLiteral("企业列表无法识别（read compList failed）"), {}};
    }
    answer.companies = list.array();
    return answer;
}

// Reads the cache, changes the list and writes all of it back; a read error is logged and the
// entries obtained are still used. Without bKeep an empty password is handed on.
void CLoginActor::onResetCache(QVariant user, QVariant passwd, QVariant cimUrl, QVariant vxmUrl,
                               QVariant bKeep) {
    const QString path = LoginCachePath();
    QString error;
    QList<LoginCacheEntry> entries = ReadLoginCache(path, m_protector, &error);
    if (!error.isEmpty()) qWarning().noquote() << error;
    RememberLogin(entries, user.toString(), bKeep.toBool() ? passwd.toString() : QString(""),
                  cimUrl.toString(), vxmUrl.toString());
    // Cleared so that a read error is not logged again as the write's.
    error.clear();
    if (!WriteLoginCache(path, entries, m_protector, &error)) qWarning().noquote() << error;
}

void CLoginActor::onLogin(QString cimUrl, QString epID, QString epName) {
    takeSession(enterpriseSession(cimUrl, m_loginUrl, epID, epName, m_urlSuffix));
}

void CLoginActor::startEnterpriseLogin(QString cimUrl, QString epID, QString epName) {
    if (m_task) return;
    // Lowered first, because setSessionReady signals only a change: at a second login the flag
    // would otherwise still be true and no signal would come.
    setSessionReady(false);
    auto session = std::make_shared<QJsonObject>();
    // Copied so that the task, which may run on another thread, reads no member.
    const QString loginUrl = m_loginUrl;
    const QString suffix = m_urlSuffix;
    m_task = QORA::ProjectTasks::getInstance()->start(
        taskScope, this,
        [session, cimUrl, loginUrl, epID, epName, suffix](QORA::TaskControl&) {
            *session = enterpriseSession(cimUrl, loginUrl, epID, epName, suffix);
            return QORA::TaskResult::success();
        },
        [this, session](const QORA::TaskResult& result) {
            m_task = 0;
            if (result.cancelled) return;
            takeSession(*session);
        });
}

// The IoT address goes to the application; a login without a session keeps the one before.
void CLoginActor::takeSession(QJsonObject answer) {
    // Taken out of this copy of the answer, so an answer that held only the address is now empty
    // and m_session is left alone. It also keeps the address out of the stored record.
    const QString iotUrl = answer.take(QLatin1String("iotUrl")).toString();
    if (!iotUrl.isEmpty()) qApp->setProperty("iotUrl", iotUrl);
    if (!answer.isEmpty()) m_session = answer;
    setSessionReady(true);
}

void CLoginActor::setSessionReady(bool ready) {
    if (ready == m_sessionReady) return;
    m_sessionReady = ready;
    emit sessionReadyChanged();
}

QJsonObject CLoginActor::enterpriseSession(const QString& cimUrl, const QString& loginUrl, const QString& epID,
                                           const QString& epName, const QString& urlSuffix) {
    const QJsonObject request{{"epid", epID}, {"version", "1.0.0"}};
    const QByteArray requestBody = QJsonDocument(request).toJson(QJsonDocument::Indented);
    // None of the three requests below ends the method: their results decide only whether the
    // request is logged. The first goes to cimUrl, the other two to the address of the form login.
    if (HttpPostJson(cimUrl, QStringLiteral("/rs/casLogin/casLogin"), requestBody, nullptr, AcceptAnyBody))
        logJsonLines(request);
    QJsonArray addresses;
    if (HttpGetJsonArray(loginUrl, QStringLiteral("/rs/casLogin/serverUrl"), nullptr, addresses))
        logJsonLines(request);
    QString iotToken;
    // The body itself is the token, taken as plain text and not as JSON.
    if (HttpGet(loginUrl, QStringLiteral("/rs/cim/halvo/client_token"), nullptr,
                [&iotToken](const QByteArray& body) {
                    iotToken = QString::fromUtf8(body);
                    return true;
                }))
        logJsonLines(request);

    QString editorUrl;
    QString iotUrl;
    // The first non-empty address of each name wins: with editor entries of "", A and B, A is
    // kept. The loop ends once both names have an address.
    for (const QJsonValue& value : addresses) {
        const QJsonObject server = value.toObject();
        const QString name = server.value("serverName").toString();
        if (name == editorServerName && editorUrl.isEmpty()) editorUrl = server.value("serverURL").toString();
        if (name == iotServerName && iotUrl.isEmpty()) iotUrl = server.value("serverURL").toString();
        if (!editorUrl.isEmpty() && !iotUrl.isEmpty()) break;
    }
    const QJsonObject iotOnly{{"iotUrl", iotUrl}};
    if (editorUrl.isEmpty()) {
        qDebug() << "获取代理地址失败, 请检查服务器部署";
        return iotOnly;
    }
    // Taken before the heartbeat, whose reply may set cookies: only the difference goes into the
    // session, so cookies already held unchanged stay out of it.
    const QList<QNetworkCookie> before = AllCookies();
    QJsonObject heartbeat;
    if (!HttpGetJson(editorUrl, QStringLiteral("/org/heartbeat"), nullptr, heartbeat)) {
        qDebug() << "CLoginActor::onLogin getprojList /org/heartbeat falied!";
        return iotOnly;
    }
    const QString cookies = joinedNewCookies(before, AllCookies());
    // With the editor address E and the suffix /p, serverAddr is E/p while sdkAddr stays E.
    return QJsonObject{{"serverAddr", editorUrl + urlSuffix},
                       {"sdkAddr", editorUrl},
                       {"epId", epID},
                       {"epName", epName},
                       {"token", QString()},
                       {"cookies", cookies},
                       {"iotToken", iotToken},
                       {"iotUrl", iotUrl}};
}

void CLoginActor::checkForUpdate() {
    QJsonObject config;
    const QString configPath = appDir() + QStringLiteral("/updateConfig.json");
    // A missing file leaves config empty, so each value below falls back to its default.
    if (QFile::exists(configPath)) EditorShared::ReadJsonFile(configPath, config);
    // The service's client token of the enterprise login is the access token the update request carries.
    m_updater.checkVersion(config.value("updateServer").toString(m_loginUrl), m_session.value("iotToken").toString(),
                           config.value("productId").toString(QStringLiteral("86")));
}

void CLoginActor::closeUpdate() {
    m_pView->close();
}

void CLoginActor::onShowHome() {
    // Must come before the close: the window may be the last one, and closing it would then end
    // the application.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_pView->close();
    if (!m_homeShown) {
        m_homeShown = true;
        emit homeShownChanged();
    }
    HalvoSDK::CHalvoSession session;
    session.token = wide(m_session, "token");
    session.cookies = wide(m_session, "cookies");
    session.serverAddr = wide(m_session, "serverAddr");
    session.sdkAddr = wide(m_session, "sdkAddr");
    session.appVer = wide(m_session, "appVer");
    session.loginName = wide(m_session, "epName");
    session.iotToken = wide(m_session, "iotToken");
    session.isBimKit = true;
    session.extras = {{L"epId", wide(m_session, "epId")}, {L"epName", wide(m_session, "epName")}};
    NotifyObservers([&session](HalvoSDK::ILoginObserver* observer) { observer->OnLogin(session); });
}

void CLoginActor::ShowLoginWindow() {
    // Loading the page creates the root object that takes the properties below; it is null when
    // the page fails to load.
    m_pView->setSource(QUrl(QStringLiteral("qrc:/HalvoPlugin/qmls/Main.qml")));
    m_pView->show();
    QString error;
    const QList<LoginCacheEntry> entries = ReadLoginCache(LoginCachePath(), m_protector, &error);
    if (!error.isEmpty()) qWarning().noquote() << error;
    if (QQuickItem* root = m_pView->rootObject()) {
        root->setProperty("userInfos", LoginCacheToJson(entries).toVariantList());
        if (!error.isEmpty()) root->setProperty("cacheError", QStringLiteral("已记住的登录信息无法读取, 请重新输入密码"));
    }
}

void CLoginActor::LoginByCommandLine(const QString& user, const QString& password, const QString& serverAddr,
                                     const QString& epId) {
    const QString error = login(user, password, serverAddr, QString(""), true);
    if (!error.isEmpty()) {
        qWarning().noquote() << "login failed:" + error;
        // Queued, because this may run before the event loop starts, when a direct quit would have
        // no effect.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        return;
    }
    // Compared as numbers, so the id "12" matches a company whose enterpriseId is 12 or "12".
    // Without a match the name stays empty and the login goes on.
    const int id = epId.toInt();
    QString epName;
    for (const QJsonValue& company : m_appList) {
        if (company.toObject().value("enterpriseId").toVariant().toInt() != id) continue;
        epName = company.toObject().value("enterpriseName").toString();
        break;
    }
    // The session has to be stored first, since onShowHome reads m_session.
    onLogin(serverAddr, epId, epName);
    onShowHome();
}

// Before any login there is no one to log out.
void CLoginActor::logout() {
    if (m_loginUrl.isEmpty()) return;
    HttpGet(m_loginUrl, QStringLiteral("/rs/casLogin/logout"), nullptr, nullptr);
}

}  // namespace HalvoPlugin
