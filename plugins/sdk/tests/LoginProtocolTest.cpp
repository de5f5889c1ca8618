// The login of the plug-in against the local cloud service: the form login,
// the enterprise login and the session, the failures a user meets, the login
// from the command line and the notice to its launcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkCookie>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstring>
#include <future>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/SDKObservers.h"
#include "plugins/sdk/CLoginActor.h"
#include "framework/sdk/CommandLineLogin.h"
#include "plugins/sdk/CLoginCmdLineMgr.h"
#include "plugins/sdk/CLoginMgr.h"
#include "plugins/sdk/CasLoginPages.h"
#include "plugins/sdk/SdkHttp.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

using namespace HalvoPlugin;
using ::testing::HasSubstr;

namespace {

// Keeps a copy of each session, so a test can look at it after the call that handed it over has
// returned, and counts the failed logins.
class SessionRecorder : public HalvoSDK::ILoginObserver {
public:
    void OnLogin(const HalvoSDK::CHalvoSession& session) override { sessions.push_back(session); }
    void OnLoginFailed() override { ++failures; }
    std::vector<HalvoSDK::CHalvoSession> sessions;
    int failures = 0;
};

// The tests share one service for the whole suite, but each gets its own login manager and
// recorder and starts without cookies.
class LoginProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qtTestApp();
        useTemporaryConfigFolder();
        // The pointer is released from its owner here, so TearDownTestSuite has to delete it.
        server = startCloud().release();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // When the service did not start, this ends the set-up and the test body is not run, so no
        // test meets a manager that was never made.
        ASSERT_TRUE(server->Started()) << server->Error();
        // Cookies are kept outside the manager, so a new manager alone would still carry the
        // session of the test before.
        forgetCookies();
        manager = std::make_unique<CLoginMgr>();
        manager->actor()->AddObserver(&recorder);
    }
    // The time limit holds for the process, not for one manager. Putting it back here also covers
    // a test that an assertion ended early.
    void TearDown() override { SetHttpTimeout(30000); }

    CLoginActor& actor() { return *manager->actor(); }

    static LocalCloud::testing::ServerProcess* server;
    std::unique_ptr<CLoginMgr> manager;
    SessionRecorder recorder;
};
LocalCloud::testing::ServerProcess* LoginProtocol::server = nullptr;

// Forwards the login to the service, but hands out a login page whose ticket
// has been used already.
class StaleTicketProxy : public QObject {
public:
    StaleTicketProxy(int upstreamPort, const QByteArray& stalePage) : port_(upstreamPort), page_(stalePage) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in pieces, and this runs for each of them. The bytes are gathered
        // per socket until the request is whole.
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        const int headEnd = request.indexOf("\r\n\r\n");
        // The headers are not complete yet; the next readyRead carries on from the bytes kept so
        // far.
        if (headEnd < 0) return;
        const QList<QByteArray> lines = request.left(headEnd).split('\n');
        std::string headers;
        int length = 0;
        // The first line is the request line and is skipped. Header names are compared in lower
        // case because HTTP does not fix their case, and trimming removes the carriage return that
        // splitting at the line feed leaves.
        for (const QByteArray& line : lines.mid(1)) {
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            // Only these two headers go on to the service: the cookie keeps the login session
            // together, and the content type tells it that the body is a form.
            if (name == "cookie" || name == "content-type") headers += line.trimmed().toStdString() + "\r\n";
            if (name == "content-length") length = line.mid(line.indexOf(':') + 1).trimmed().toInt();
        }
        // The 4 is the blank line that ends the headers. With the headers ending at 100 and a
        // length of 20, the request is whole at 124 bytes.
        if (request.size() < headEnd + 4 + length) return;
        const QList<QByteArray> requestLine = lines[0].trimmed().split(' ');
        const QByteArray body = request.mid(headEnd + 4, length);
        // The request is a reference into this table and is gone after the removal, so the lines
        // and the body have to be copied out before it.
        pending_.remove(socket);
        LocalCloud::testing::HttpResult result;
        // Only fetching the page is answered here. The post goes to the service, which then finds
        // the used ticket in it.
        if (requestLine[0] == "GET" && requestLine[1] == "/login") {
            result.status = 200;
            result.body = page_.toStdString();
        } else {
            result =
                LocalCloud::testing::HttpExchange(port_, requestLine[0].toStdString(),
                                                  requestLine[1].toStdString(), body.toStdString(), headers);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(result.status) + " Forwarded\r\n";
        // Of the service's headers only the cookie is passed back, as the client needs it for its
        // next requests.
        if (result.headers.count("set-cookie"))
            reply += "Set-Cookie: " + QByteArray::fromStdString(result.headers["set-cookie"]) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(int(result.body.size())) +
                 "\r\nConnection: close\r\n\r\n";
        socket->write(reply + QByteArray::fromStdString(result.body));
        // The bytes still waiting are sent before the connection closes. Each connection serves
        // one request, as the reply's Connection header says.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int port_;
    QByteArray page_;
    // The bytes received so far on each socket whose request is not yet whole.
    QHash<QTcpSocket*, QByteArray> pending_;
};

// A loopback port nobody listens on.
QString closedAddress() {
    // Listening makes the system pick a free port. The probe closes when the function returns,
    // after its number has been put into the address.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

TEST_F(LoginProtocol, TheSessionCarriesEveryFieldAndNoSecretReachesTheLog) {
    // The capture starts before the login, so the search for secrets below covers the messages of
    // every step.
    QtMessageCapture log;
    const QString url = urlOf(*server);
    ASSERT_TRUE(logInDemo(actor(), url));
    ASSERT_EQ(actor().appList().size(), 1);
    // The login only prepares the session; this call is what hands it to the observers.
    actor().onShowHome();
    ASSERT_EQ(recorder.sessions.size(), 1u);
    const HalvoSDK::CHalvoSession& session = recorder.sessions[0];
    const QString sdkAddr = QString::fromStdWString(session.sdkAddr);
    EXPECT_THAT(sdkAddr.toStdString(), ::testing::StartsWith(url.toStdString() + "/s/"));
    // Without a suffix file both addresses are the same.
    EXPECT_EQ(session.serverAddr, session.sdkAddr);
    EXPECT_EQ(session.token, L"");
    EXPECT_EQ(session.loginName, L"Demo");
    EXPECT_EQ(session.appVer, L"");
    // This matters for the log check too: an empty secret would count as found in every message.
    EXPECT_FALSE(session.iotToken.empty());
    EXPECT_TRUE(session.isBimKit);
    EXPECT_EQ(session.extras,
              (std::map<std::wstring, std::wstring>{{L"epId", L"1001"}, {L"epName", L"Demo"}}));
    // The address is the service's own, then /s/, then the key. Skipping the three characters of
    // /s/ leaves the key, which the session cookie must carry as well.
    const QString key = sdkAddr.mid(url.size() + 3);
    EXPECT_THAT(QString::fromStdWString(session.cookies).toStdString(),
                ::testing::StartsWith("LC_SID=" + key.toStdString() + ";"));
    EXPECT_EQ(qApp->property("iotUrl").toString(), url + "/iot");
    EXPECT_EQ(recorder.failures, 0);

    // The password, its digest, the session key and the token are searched for, and with them the
    // value of every cookie the login left.
    QStringList secrets{"demo123", "629ecde99b6124eda55916d7ee4a0ae8", key,
                        QString::fromStdWString(session.iotToken)};
    for (const QNetworkCookie& cookie : AllCookies())
        secrets << QString::fromUtf8(cookie.value());
    for (const auto& message : log.messages())
        for (const QString& secret : secrets)
            EXPECT_FALSE(message.text.contains(secret)) << message.text.toStdString();
}

TEST_F(LoginProtocol, AFailedLoginEndsWithItsMessageAndTellsTheObserversOnce) {
    ScriptedHttpServer silent;
    // With an empty response the server takes the request and never answers, so only the time
    // limit ends the wait.
    silent.setResponse({});
    ScriptedHttpServer missing;
    missing.setResponse("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const QString url = urlOf(*server);
    const QString down = closedAddress();
    // The service's own message where it gives one, else a Chinese text of the kind with the reason after it.
    const struct {
        const char* name;
        QString user, password, url;
        // Both texts must occur in the message. An empty reason is part of any text, so it asks
        // for nothing more.
        std::string said, reason;
    } cases[] = {
        {"wrong password", "demo", "wrong", url, "登录失败：invalid username or password", ""},
        {"unknown user", "nobody", "demo123", url, "登录失败：invalid username or password", ""},
        {"service down", "demo", "demo123", down, "无法连接服务器", "Connection refused"},
        {"service that never answers", "demo", "demo123", silent.url(), "无法连接服务器", "Operation canceled"},
        {"no login service there", "demo", "demo123", missing.url(), "服务器地址错误", "Not Found"},
    };
    for (const auto& c : cases) {
        // Only the silent service is to time out; a sanitized service on a busy
        // machine may take longer than that to refuse a login.
        SetHttpTimeout(c.url == silent.url() ? 500 : 30000);
        forgetCookies();
        // One recorder serves all the cases, so the count starts again for each; two notices for
        // one failure would show as 2.
        recorder.failures = 0;
        QtMessageCapture log;
        const QString error = actor().login(c.user, c.password, c.url, "");
        EXPECT_THAT(error.toStdString(), HasSubstr(c.said)) << c.name;
        EXPECT_THAT(error.toStdString(), HasSubstr(c.reason)) << c.name;
        EXPECT_EQ(recorder.failures, 1) << c.name;
        for (const auto& message : log.messages()) EXPECT_FALSE(message.text.contains(c.password)) << c.name;
    }
    SetHttpTimeout(30000);
    forgetCookies();
    // The same actor must be able to log in after five failures, so a failed login may leave
    // nothing behind that blocks the next.
    EXPECT_TRUE(logInDemo(actor(), url));
}

// The window's logins ask the service in tasks: a service that holds its
// answer holds up no event of the window's thread, and the session the task
// signed in with carries on to the window's requests.
TEST_F(LoginProtocol, TheWindowsLoginsAskTheServiceInATaskWhileTheThreadGoesOn) {
    ScriptedHttpServer silent;
    silent.setResponse({});
    // The limit is longer than the 2000 ms the posted event gets below, so that event can be
    // handled while the login still waits, and short enough for the login to end within the test.
    SetHttpTimeout(3000);
    forgetCookies();
    QSignalSpy finished(&actor(), &CLoginActor::loginFinished);
    actor().startLogin("demo", "demo123", silent.url());
    // The event is posted only once the request has reached the server, so the login is sure to be
    // waiting for its answer by then.
    ASSERT_TRUE(waitUntil([&] { return !silent.requests().isEmpty(); })) << "the service holds the login page";
    QObject receiver;
    bool handled = false;
    // A queued call runs only when this thread gets back to its event loop, so it is handled in
    // time only if the login does not hold the thread.
    QMetaObject::invokeMethod(
        &receiver, [&] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return handled; }, 2000));
    EXPECT_TRUE(actor().loginRunning()) << "the posted event came before the service's answer";
    EXPECT_EQ(finished.count(), 0);
    actor().startLogin("demo", "demo123", urlOf(*server));  // ignored while one runs
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // The message is that of the silent service, so the call made meanwhile did not take the first
    // login's place.
    EXPECT_THAT(finished.at(0).at(0).toString().toStdString(), HasSubstr("无法连接服务器"));
    EXPECT_EQ(recorder.failures, 1);
    SetHttpTimeout(30000);

    const QString url = urlOf(*server);
    actor().startLogin("demo", "demo123", url);
    // The second signal belongs to this login, since the ignored call sent none of its own. An
    // empty text means success.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(finished.at(1).at(0).toString(), "");
    ASSERT_EQ(actor().appList().size(), 1);
    actor().startEnterpriseLogin(url, "1001", "Demo");
    // The call returns before the service has answered. Showing home before the session is ready
    // would hand over an empty one, so the test waits first.
    EXPECT_FALSE(actor().sessionReady());
    ASSERT_TRUE(waitUntil([&] { return actor().sessionReady(); }));
    actor().onShowHome();
    ASSERT_EQ(recorder.sessions.size(), 1u);
    EXPECT_THAT(QString::fromStdWString(recorder.sessions[0].cookies).toStdString(), HasSubstr("LC_SID="));
    // The window's own request signs in with what the task was given.
    QJsonObject tree;
    // This request is made on the test's thread, not in the task, so it succeeds only when the
    // cookies the task received are used here too.
    EXPECT_TRUE(HttpGetJson(QString::fromStdWString(recorder.sessions[0].sdkAddr), "/org/tree", nullptr, tree));
}

TEST_F(LoginProtocol, ALoginPageWhoseTicketWasUsedEndsTheLogin) {
    const std::string page = server->Send("GET", "/login").body;
    CasLoginForm form;
    ASSERT_TRUE(ParseCasLoginForm(QByteArray::fromStdString(page), form));
    const QByteArray body = LoginFormBody(form, "demo", LoginPasswordField("demo123", false));
    // The cookie shows that this first post did log in and so used up the ticket. Without the
    // check, the failure below could have another cause, such as a badly built form.
    ASSERT_NE(server
                  ->Send("POST", "/login", body.toStdString(),
                         "Content-Type: application/x-www-form-urlencoded\r\n")
                  .headers.count("set-cookie"),
              0u);

    forgetCookies();
    // The proxy answers on this thread, so it gets its turn only because login() lets events run
    // while it waits.
    StaleTicketProxy proxy(server->Port(), QByteArray::fromStdString(page));
    EXPECT_THAT(actor().login("demo", "demo123", proxy.url(), "").toStdString(),
                HasSubstr("登录失败：the login form has expired"));
    EXPECT_EQ(recorder.failures, 1);
}

TEST_F(LoginProtocol, TheFormPostCarriesTheTicketAndTheEncodedCredentials) {
    ScriptedHttpServer page;
    // Every request gets this same page. It serves as the login page and as the result of the
    // post, but it is no company list, so the login must fail at its third request.
    page.setResponse(ScriptedHttpServer::okResponse(
        R"(<html><body id="cas"><div id="container"><div id="content"><div id="login"><form>)"
        R"(<section class="row btn-row"><input name="lt" value="LT-1.x"/><input name="execution" value="e2"/>)"
        R"(<input name="_eventId" value="submit"/></section></form></div></div></div></body></html>)",
        "text/html"));
    EXPECT_THAT(actor().login("zoë x", "demo123", page.url(), "").toStdString(), HasSubstr("read compList failed"));
    // The three are the login page, the posted form and the company list.
    ASSERT_EQ(page.requests().size(), 3);
    // The ticket read from the page has its dash and dot encoded, the user name is UTF-8 with its
    // blank as %20, and the password is sent as its digest.
    EXPECT_EQ(
        page.requests()[1].body,
        "%5FeventId=submit&execution=e2&lt=LT%2D1%2Ex&productId=86&submit=%25E7%2599%25BB%25E5%25BD%2595"
        "&username=zo%C3%AB%20x&password=629ecde99b6124eda55916d7ee4a0ae8");
    EXPECT_EQ(page.requests()[0].header("User-Agent"), "KelvarnSoft User Agent v1.0");
    EXPECT_EQ(page.requests()[0].header("Accept-Encoding"), "deflate");
    EXPECT_EQ(page.requests()[2].target(), "/rs/casLogin/listCompany");
    EXPECT_EQ(recorder.failures, 1);
}

TEST_F(LoginProtocol, ShowHomeBeforeTheEnterpriseLoginHandsOverAnEmptySession) {
    SessionRecorder second;
    // A second observer shows that each one added is told, not just the first or the last.
    actor().AddObserver(&second);
    // Nothing has logged in yet. The session is handed over all the same, so an observer has to
    // expect empty addresses.
    actor().onShowHome();
    ASSERT_EQ(second.sessions.size(), 1u);
    ASSERT_EQ(recorder.sessions.size(), 1u);
    EXPECT_EQ(second.sessions[0].sdkAddr, L"");
    // The key is there even in an empty session; at() would throw if it were missing.
    EXPECT_EQ(second.sessions[0].extras.at(L"epId"), L"");
    EXPECT_TRUE(second.sessions[0].isBimKit);
}

TEST_F(LoginProtocol, TheUrlSuffixFollowsTheEditorAddressInTheServerAddress) {
    const QString suffixFile = QCoreApplication::applicationDirPath() + "/ProxyUrlSuffix.json";
    {
        // The inner block closes the file, so its text is on the disk before the manager looks for
        // it.
        QFile file(suffixFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"UrlSuffix":"/halvo"})");
    }
    // The suffix is read while the manager is made, so the fixture's own manager, made before the
    // file was there, cannot be used. For the same reason the file can go right after this line.
    CLoginMgr withSuffix;
    QFile::remove(suffixFile);
    ASSERT_TRUE(logInDemo(*withSuffix.actor(), urlOf(*server)));
    const QJsonObject& session = withSuffix.actor()->sessionJson();
    EXPECT_EQ(session.value("serverAddr").toString(), session.value("sdkAddr").toString() + "/halvo");
}

TEST(LoginCommandLine, SplitsSixFieldsAndPutsTheSchemeInFront) {
    const struct {
        // The fields are user, password, server, event, memory and enterprise. A server without a
        // scheme gets http in front and one with a scheme keeps it; an enterprise that is no
        // number gives 0. Five or seven fields leave everything empty.
        QString argument;
        const char* user;
        const char* server;
        const char* event;
        int enterprise;
    } cases[] = {
        {"demo$$abc$$127.0.0.1:1$$ev$$mem$$1001", "demo", "http://127.0.0.1:1", "ev", 1001},
        {"demo$$abc$$https://host$$$$$$x", "demo", "https://host", "", 0},
        {"demo$$abc$$host$$ev$$mem", "", "", "", 0},
        {"demo$$abc$$host$$ev$$mem$$1$$2", "", "", "", 0},
    };
    for (const auto& c : cases) {
        CLoginCmdLineMgr commandLine;
        commandLine.Parse(c.argument);
        EXPECT_EQ(commandLine.userName(), c.user) << c.argument.toStdString();
        EXPECT_EQ(commandLine.serverAddr(), c.server) << c.argument.toStdString();
        EXPECT_EQ(commandLine.eventName(), c.event) << c.argument.toStdString();
        EXPECT_EQ(commandLine.enterpriseId(), c.enterprise) << c.argument.toStdString();
    }
}

// The digest comes from the environment, which keeps it no longer than it is read.
TEST(LoginCommandLine, AnEmptyPasswordFieldTakesTheDigestTheEnvironmentHeld) {
    qputenv(HalvoSDK::kLoginPasswordVariable, "629ecde99b6124eda55916d7ee4a0ae8");
    const QString digest = CLoginCmdLineMgr::TakeEnvironmentPassword();
    EXPECT_EQ(digest, "629ecde99b6124eda55916d7ee4a0ae8");
    EXPECT_FALSE(qEnvironmentVariableIsSet(HalvoSDK::kLoginPasswordVariable));
    // The first call took the value out of the environment, so a second one finds nothing.
    EXPECT_EQ(CLoginCmdLineMgr::TakeEnvironmentPassword(), "");
    CLoginCmdLineMgr fromEnvironment;
    // The second of the six fields is empty, so the digest given beside the argument is used.
    fromEnvironment.Parse("demo$$$$host$$$$$$1001", digest);
    EXPECT_EQ(fromEnvironment.password(), digest);
    CLoginCmdLineMgr fromField;
    // A password in the argument goes before the digest, which is then ignored.
    fromField.Parse("demo$$abc$$host$$$$$$1001", digest);
    EXPECT_EQ(fromField.password(), "abc");
}

// The launcher's side of the notice: its shared memory and its event, which it waits for.
class Launcher {
public:
    // The process id keeps test runs at the same time apart, and the name keeps launchers within
    // one run apart. The count of 0 makes the first acquire wait until somebody releases.
    explicit Launcher(const QString& name)
        : event_("sdk_event_" + name + QString::number(QCoreApplication::applicationPid()), 0,
                 QSystemSemaphore::Create) {
        memory_.setNativeKey("sdk_memory_" + name + QString::number(QCoreApplication::applicationPid()));
        created_ = memory_.create(8);
        // Zeroed memory reads as an empty text, so written() stays empty until the login writes
        // its mark.
        if (created_) std::memset(memory_.data(), 0, 8);
        // acquire() has no time limit, so it waits on a thread of its own and signalled() can give
        // up on it. The thread starts last, when the event and the memory exist.
        waiting_ = std::async(std::launch::async, [this] { return event_.acquire(); });
    }
    ~Launcher() {
        // If nobody has signalled, the launcher does so itself. The future waits for its thread
        // when it is destroyed, and without this release it would wait forever.
        if (waiting_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) event_.release();
    }
    bool created() const { return created_; }
    // The fields of the login argument that name the launcher's objects.
    QString names() const { return event_.key() + "$$" + memory_.nativeKey(); }
    QString written() const { return QString::fromLatin1(static_cast<const char*>(memory_.constData())); }
    bool signalled() { return waiting_.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }

private:
    QSharedMemory memory_;
    QSystemSemaphore event_;
    // It is declared after the event so that it is destroyed first: the waiting thread has ended
    // before the semaphore it uses goes away.
    std::future<bool> waiting_;
    bool created_ = false;
};

TEST_F(LoginProtocol, ACommandLineLoginHandsOverTheSessionAndTellsTheLauncher) {
    Launcher launcher("in_process");
    ASSERT_TRUE(launcher.created());
    // Drops the seven characters of the http scheme, which Parse puts back in front.
    const QString withoutScheme = urlOf(*server).mid(7);
    CLoginCmdLineMgr commandLine;
    commandLine.Parse("demo$$629ecde99b6124eda55916d7ee4a0ae8$$" + withoutScheme + "$$" + launcher.names() +
                      "$$1001");
    actor().LoginByCommandLine(commandLine.userName(), commandLine.password(), commandLine.serverAddr(),
                               QString::number(commandLine.enterpriseId()));
    // The launcher is told only after the login call has returned. The notice puts "1" into the
    // memory and releases the event.
    commandLine.NotifyLauncher();
    ASSERT_EQ(recorder.sessions.size(), 1u);
    EXPECT_EQ(recorder.sessions[0].loginName, L"Demo");
    EXPECT_EQ(launcher.written(), "1");
    EXPECT_TRUE(launcher.signalled());
}

TEST_F(LoginProtocol, TheEditorStartedWithALoginArgumentLogsInWithoutAWindowAndTellsItsLauncher) {
    // Starts the host program with one login argument and gives back its exit code and its output.
    // The digest is in its environment in both runs, so only the argument differs.
    const auto run = [&](const QString& argument, QByteArray& output) {
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert(HalvoSDK::kLoginPasswordVariable, "629ecde99b6124eda55916d7ee4a0ae8");
        host.setProcessEnvironment(environment);
        host.start(COMMAND_LINE_HOST, {argument});
        // This blocks the thread until the program ends. The launcher still gets its signal
        // meanwhile, as it waits on another thread.
        EXPECT_TRUE(host.waitForFinished(30000));
        output = host.readAllStandardOutput();
        return host.exitCode();
    };
    // The password's digest comes in the environment, and is gone from it once the login has it.
    const QString login = "demo$$$$" + urlOf(*server).mid(7) + "$$";
    QByteArray output;
    {
        // The block ends this launcher, with its memory and its event, before the second one is
        // made.
        Launcher launcher("host");
        ASSERT_TRUE(launcher.created());
        // The host gives 0 only when the session was handed over and its login window is not
        // visible; a visible window would give 4.
        EXPECT_EQ(run(login + launcher.names() + "$$1001", output), 0);
        EXPECT_EQ(output, "loginName=Demo epId=1001 passwordInEnvironment=no\n");
        EXPECT_EQ(launcher.written(), "1");
        EXPECT_TRUE(launcher.signalled());
    }
    // Five fields: no login, the program quits, and there is no launcher to tell.
    Launcher launcher("five");
    ASSERT_TRUE(launcher.created());
    // A failed login makes the host quit its event loop with 0, and it adds 10 to that. It prints
    // only when it is handed a session, so the output stays empty.
    EXPECT_EQ(run(login + launcher.names(), output), 10);
    EXPECT_EQ(output, "");
    EXPECT_EQ(launcher.written(), "");
}

}  // namespace
