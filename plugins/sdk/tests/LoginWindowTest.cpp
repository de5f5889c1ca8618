// The login window as a user meets it on a virtual screen: typing, clicks,
// the company choice and the hand-over of the session, the remembered user
// of the next start, a tampered cache (and the line that says so), and a
// failed login.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/SDKObservers.h"
#include "plugins/sdk/CLoginActor.h"
#include "plugins/sdk/CLoginMgr.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

using namespace HalvoPlugin;

namespace {

// Plays the user against a real CLoginMgr window and a local service process that one global
// environment starts for the whole run. Each test calls open() for a fresh manager, acts through
// mouse and key events, and waits on the Sessions observer until the login's outcome arrives. The
// service, its seeded data and the login cache outlive a single test, so the tests that need an
// empty form remove the cache before opening. The last test clicks through the X server instead of
// QTest. TearDown destroys the manager first and then fails the test on QML warnings collected on
// the way.
class Sessions : public HalvoSDK::ILoginObserver {
public:
    void OnLogin(const HalvoSDK::CHalvoSession& session) override { received.push_back(session); }
    void OnLoginFailed() override { ++failures; }
    std::vector<HalvoSDK::CHalvoSession> received;
    int failures = 0;
};

// Raw pointers filled by the environment's SetUp, not by static initialisation, and shared by the
// tests of the program.
XvfbServer* xvfb = nullptr;
LocalCloud::testing::ServerProcess* server = nullptr;

class Screen : public ::testing::Environment {
public:
    // The display has to exist before the Qt application is put on it. A fatal failure here keeps
    // googletest from running the tests, but TearDown still runs; a server that was never started
    // is then a null pointer, which delete accepts.
    void SetUp() override {
        useTemporaryConfigFolder();
        xvfb = new XvfbServer;
        std::string reason;
        ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
        // release() passes the ownership to the raw pointer, and TearDown deletes it.
        server = startCloud().release();
        ASSERT_TRUE(server->Started()) << server->Error();
    }
    void TearDown() override {
        delete server;
        delete xvfb;
    }
};
// The variable exists to run the registration before main(). googletest owns the environment and
// deletes it, so nothing here may.
const auto* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new Screen);

// One error per line, so a failed expectation in TearDown lists them all.
std::string describe(const QList<QQmlError>& errors) {
    std::string text;
    for (const QQmlError& error : errors) text += error.toString().toStdString() + "\n";
    return text;
}

class LoginWindow : public ::testing::Test {
protected:
    static QString appFile(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

    void SetUp() override {
        forgetCookies();
        // Supplies the address the window shows when no user is remembered. The file is closed
        // when SetUp returns, so its content is on disk before open() creates the window.
        QFile defaults(appFile("defaultServerAddress.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("{\"defaultServer\":\"" + urlOf(*server).toUtf8() + "\"}");
    }
    // The manager must go while the observer and the warnings list still live. Sending the
    // deferred deletes next destroys what was only marked with deleteLater(), so warnings raised
    // by that still count in the checks below.
    void TearDown() override {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings.isEmpty()) << describe(warnings);
        // A second net beside the engine's signal: warnings that reach Qt's message log and
        // mention qml fail the test too.
        for (const auto& message : messages.messages())
            EXPECT_FALSE(message.type == QtWarningMsg && message.text.contains("qml"))
                << message.text.toStdString();
        QFile::remove(appFile("defaultServerAddress.json"));
        // Only the update test at the end writes this file; for the others the removal finds
        // nothing and does no harm. Left behind, it would give later starts a product to ask the
        // update service about.
        QFile::remove(appFile("updateConfig.json"));
    }

    // A new start of the login window.
    void open() {
        // On a second open() in one test the new manager is built before the assignment destroys
        // the old one. The sessions observer is kept, so its counts run on across starts.
        manager = std::make_unique<CLoginMgr>();
        QObject::connect(manager->window().engine(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& more) { warnings += more; });
        // The engine's warnings arrive through the signal connected above; switching off its own
        // output keeps them from being logged as well.
        manager->window().engine()->setOutputWarningsToStandardError(false);
        // Added before the window shows, so no outcome of a login can be missed.
        manager->actor()->AddObserver(&sessions);
        manager->actor()->ShowLoginWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager->window(), 10000));
    }

    // Searches the root object's children at any depth by objectName. A missing name is recorded
    // as a failure and null is returned, since a function with a result cannot use ASSERT.
    QQuickItem* item(const char* name) {
        QQuickItem* found = manager->window().rootObject()->findChild<QQuickItem*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // fx is the fraction of the width, while the height is always halved. An unscaled item of 200
    // by 40 at (100, 50) gives (160, 70) for fx 0.3, in the window's coordinates.
    QPoint pointIn(QQuickItem* target, double fx = 0.5) {
        return target->mapToScene(QPointF(target->width() * fx, target->height() / 2)).toPoint();
    }
    void click(QQuickItem* target, double fx = 0.5) {
        QTest::mouseClick(&manager->window(), Qt::LeftButton, Qt::NoModifier, pointIn(target, fx));
    }
    // Replaces the text of a field the user clicked into.
    void typeInto(QQuickItem* field, const QString& text) {
        // The click gives the field the focus that the key events below depend on.
        click(field, 0.3);
        // Select all and delete, so text from the cache or an earlier attempt does not stay in
        // front of the new one.
        QTest::keyClick(&manager->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&manager->window(), Qt::Key_Backspace);
        // toLatin1() yields 0 for a character outside Latin-1, so the text passed in must stay
        // within it.
        for (const QChar character : text) QTest::keyClick(&manager->window(), character.toLatin1());
    }
    QImage screenshot() { return manager->window().grabWindow(); }
    // The count covers the whole test, not one start: after a second login it takes 2. Since more
    // than that passes as well, a test that forbids a repeated hand-over has to compare the size
    // itself.
    bool handedOver(std::size_t count) {
        return waitUntil([&] { return sessions.received.size() >= count; }, 20000);
    }

    // Declared before the observer and the list it reports to, it would be destroyed after them;
    // TearDown therefore resets it explicitly.
    std::unique_ptr<CLoginMgr> manager;
    Sessions sessions;
    QList<QQmlError> warnings;
    QtMessageCapture messages;
};

TEST_F(LoginWindow, TypingTheCredentialsLogsInRemembersTheUserAndTheNextStartOffersIt) {
    QFile::remove(CLoginActor::LoginCachePath());
    open();
    // Taken before anything is typed, so the pixel in the middle of the password field shows the
    // field and not a character.
    const QImage empty = screenshot();
    // The window's background and the form's light fields.
    EXPECT_EQ(empty.pixelColor(5, empty.height() - 5), QColor("#1e2733"));
    QQuickItem* password = item("password");
    const QPoint field = pointIn(password);
    EXPECT_GT(qGray(empty.pixel(field.x(), field.y())), 128);

    typeInto(item("userName"), "demo");
    typeInto(password, "demo123");
    // One click has to switch the box on, which also shows that it starts off when nobody is
    // remembered.
    click(item("keepPassword"));
    EXPECT_EQ(password->property("text").toString(), "demo123");
    EXPECT_TRUE(item("keepPassword")->property("checked").toBool());
    click(item("loginButton"));
    ASSERT_TRUE(handedOver(1));
    EXPECT_FALSE(manager->window().isVisible());
    const HalvoSDK::CHalvoSession& session = sessions.received[0];
    // loginName carries the company's name, not the typed user: "demo" logs in and "Demo" comes
    // back, just as "multi" gives "Other" in the next test.
    EXPECT_EQ(session.loginName, L"Demo");
    EXPECT_EQ(session.extras.at(L"epId"), L"1001");
    // The session gets an address of its own below the service's, under /s/.
    EXPECT_THAT(QString::fromStdWString(session.sdkAddr).toStdString(),
                ::testing::StartsWith(server->Url() + "/s/"));
    EXPECT_FALSE(session.cookies.empty());
    EXPECT_FALSE(session.iotToken.empty());
    // Qt keeps the owner's rights in the mask 0x7000: read 0x4000 and write 0x2000 must be set and
    // execute 0x1000 clear. The mask 0x0077 below covers group and others, who must have none. The
    // bits 0x0700 describe the current user and are left out.
    EXPECT_EQ(QFileInfo(CLoginActor::LoginCachePath()).permissions() & 0x7000,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(CLoginActor::LoginCachePath()).permissions() & 0x0077, 0);

    // The next start fills the form from the cache: one click logs in.
    forgetCookies();
    open();
    EXPECT_EQ(item("userName")->property("editText").toString(), "demo");
    EXPECT_EQ(item("password")->property("text").toString(), "demo123");
    EXPECT_TRUE(item("keepPassword")->property("checked").toBool());
    EXPECT_EQ(item("serverAddress")->property("editText").toString(), urlOf(*server));
    click(item("loginButton"));
    // Two, because the first start's session is still in the list.
    ASSERT_TRUE(handedOver(2));
    EXPECT_EQ(sessions.received[1].loginName, L"Demo");
}

TEST_F(LoginWindow, AUserOfTwoCompaniesChoosesOneFromTheList) {
    // The user is added to the shared service, so later tests can find it there too; "demo" stays
    // available beside it.
    ASSERT_EQ(server
                  ->Admin("POST", "/_admin/seed",
                          R"({"users":[{"name":"multi","password":"multi123","enterprises":[1001,1002]}]})")
                  .status,
              200);
    QFile::remove(CLoginActor::LoginCachePath());
    open();
    typeInto(item("userName"), "multi");
    typeInto(item("password"), "multi123");
    click(item("loginButton"));
    QQuickItem* other = nullptr;
    // The list appears only after the service has answered, so the lambda looks again on each poll
    // and keeps the item it finds. The numbering starts at 0: company_1 is the second company,
    // 1002.
    ASSERT_TRUE(waitUntil([&] { return (other = shownItem(manager->window().contentItem(), "company_1")); }));
    EXPECT_EQ(other->property("text").toString(), "Other");
    // With two companies the login alone must not hand over a session; the choice does.
    EXPECT_TRUE(sessions.received.empty());
    click(other);
    ASSERT_TRUE(handedOver(1));
    EXPECT_EQ(sessions.received[0].loginName, L"Other");
    EXPECT_EQ(sessions.received[0].extras.at(L"epId"), L"1002");
}

TEST_F(LoginWindow, ATamperedCacheIsIgnoredAndTheWindowSaysSo) {
    {
        QFile cache(CLoginActor::LoginCachePath());
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        // The same rights a real login leaves on the file, so they cannot be the reason why the
        // entry is refused.
        cache.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        cache.write(R"([{"user":"demo","passwd":")" +
                    QByteArray("ZKLC1-not-a-real-seal-but-long-enough").toBase64() +
                    R"(","cimUrlList":["http://evil"],"vxmUrlList":[""]}])");
    }
    open();
    EXPECT_EQ(item("userName")->property("editText").toString(), "");
    EXPECT_EQ(item("password")->property("text").toString(), "");
    // The entry is dropped as a whole: its address is not offered either, and the field falls back
    // to the default from SetUp.
    EXPECT_EQ(item("serverAddress")->property("editText").toString(), urlOf(*server));
    EXPECT_EQ(item("errorText")->property("text").toString(), "已记住的登录信息无法读取, 请重新输入密码")
        << "the user is told why nobody is remembered";
}

TEST_F(LoginWindow, AWrongPasswordShowsTheMessageAndTheWindowStaysUsable) {
    QFile::remove(CLoginActor::LoginCachePath());
    open();
    typeInto(item("userName"), "demo");
    typeInto(item("password"), "wrong");
    click(item("loginButton"));
    QQuickItem* error = item("errorText");
    // The answer comes later than the click, so the same item is polled until it has a text.
    ASSERT_TRUE(waitUntil([&] { return !error->property("text").toString().isEmpty(); }, 20000));
    EXPECT_THAT(error->property("text").toString().toStdString(),
                ::testing::HasSubstr("登录失败：invalid username or password"));
    EXPECT_EQ(sessions.failures, 1);
    EXPECT_TRUE(manager->window().isVisible());

    // typeInto() clears the field first, so "demo123" replaces "wrong" instead of following it.
    typeInto(item("password"), "demo123");
    click(item("loginButton"));
    ASSERT_TRUE(handedOver(1));

    // An address without its scheme is refused by the form itself.
    open();
    typeInto(item("userName"), "demo");
    typeInto(item("password"), "demo123");
    typeInto(item("serverAddress"), "127.0.0.1");
    click(item("loginButton"));
    // Checked without waiting: the form must refuse the address during the click itself.
    EXPECT_EQ(item("errorText")->property("text").toString(), "Editor 地址错误！");
}

TEST_F(LoginWindow, AnOfferedUpdateIsDownloadedAndADamagedPackageIsNotInstalled) {
    // Holds the package the service offers, so it has to live until the download is over.
    TempDir packages("sdk_update");
    const QString package = QString::fromStdString((packages.path() / "editor.zip").string());
    {
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Begins with the signature of a ZIP entry but has no archive behind it, so the download
        // succeeds and the unpacking fails.
        file.write("PK\x03\x04 no archive");
    }
    // In the raw string \n stays two characters, which JSON reads as a line break; the page then
    // shows it as <br/>.
    const QByteArray seed =
        R"({"products":[{"productId":"editor","version":"9.0.0","remarks":"faster\nsmaller",)"
        R"("package":")" +
        package.toUtf8() + "\"}]}";
    ASSERT_EQ(server->Admin("POST", "/_admin/seed", seed.toStdString()).status, 200);
    const QString appDir = QCoreApplication::applicationDirPath();
    open();
    // Asks the updater directly, so this test needs no login.
    manager->actor()->updater().checkVersion(urlOf(*server), "tok-demo-0123456789", "editor");
    QQuickItem* offer = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (offer = manager->window().rootObject()->findChild<QQuickItem*>("updateText")); }));
    EXPECT_EQ(offer->property("text").toString(), "9.0.0<br/> 更新内容: <br/>faster<br/>smaller");
    click(item("upgradeButton"));
    QQuickItem* install = nullptr;
    // The button can exist while the download still runs, so its presence is not enough; it must
    // also be enabled.
    ASSERT_TRUE(waitUntil(
        [&] {
            install = manager->window().rootObject()->findChild<QQuickItem*>("installButton");
            return install && install->property("enabled").toBool();
        },
        20000));
    EXPECT_TRUE(item("downloadProgressText")->property("text").toString().endsWith(" MB"));
    click(install);
    QQuickItem* messages = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            messages = manager->window().rootObject()->findChild<QQuickItem*>("coverMessages");
            // The text says that unpacking failed.
            return messages && messages->property("text").toString().contains("解压失败");
        },
        20000));
    EXPECT_TRUE(manager->window().isVisible());
    // A failed unpacking must leave neither its folder nor the script beside the program.
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "/cover.sh"));
    // The manager goes before the update's folder and state file are removed from beside the
    // program, where the next test would otherwise find them.
    manager.reset();
    QDir(appDir + "/HalvoUpdate").removeRecursively();
    QFile::remove(appDir + "/HalvoUpdateState.dat");
}

}  // namespace

// Once the company is chosen the update service is asked, for the product the program's update
// settings name: a newer version shows its page instead of the progress, and skipping it goes on home.
TEST_F(LoginWindow, TheEnterpriseLoginOffersANewerVersionWhoseSkipLeadsHome) {
    TempDir packages("sdk_login_update");
    const QString package = QString::fromStdString((packages.path() / "editor.zip").string());
    {
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04");
    }
    // A product of its own: the service still holds the "editor" offer of the test before.
    const QByteArray seed = R"({"products":[{"productId":"login-check","version":"9.1.0","remarks":"new","package":")" +
                            package.toUtf8() + "\"}]}";
    ASSERT_EQ(server->Admin("POST", "/_admin/seed", seed.toStdString()).status, 200);
    QFile config(appFile("updateConfig.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"version":"1.0.0","productId":"login-check"})");
    // Closed by hand because the file object lives on to the end of the test, while the window
    // needs the content now. 1.0.0 is older than the seeded 9.1.0, so an offer is due.
    config.close();
    QFile::remove(CLoginActor::LoginCachePath());
    open();
    typeInto(item("userName"), "demo");
    typeInto(item("password"), "demo123");
    // This click goes through the X server and needs screen coordinates, hence mapToGlobal().
    ASSERT_TRUE(x11input::click(manager->window().mapToGlobal(pointIn(item("loginButton")))));
    QQuickItem* offer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (offer = shownItem(manager->window().contentItem(), "updateText")); }, 20000));
    EXPECT_TRUE(offer->property("text").toString().startsWith("9.1.0"));
    EXPECT_TRUE(sessions.received.empty()) << "not home while the offer shows";
    QQuickItem* skip = shownItem(manager->window().contentItem(), "skipButton");
    ASSERT_TRUE(skip);
    const QPoint onSkip = pointIn(skip);
    // A pixel still in the background colour would mean that the button exists but is not painted.
    EXPECT_NE(screenshot().pixelColor(onSkip), QColor("#1e2733")) << "the skip button on the screen";
    ASSERT_TRUE(x11input::click(manager->window().mapToGlobal(onSkip)));
    ASSERT_TRUE(handedOver(1));
    EXPECT_EQ(sessions.received[0].loginName, L"Demo");

    // Asked again once the home shows (its version label): the window comes back with the offer, and its
    // skip closes it without handing the session over again.
    ASSERT_TRUE(waitUntil([&] { return !manager->window().isVisible(); }));
    HalvoSDK::ILoginActor* actor = manager->GetLoginActor();
    ASSERT_NE(actor, nullptr);
    actor->CheckForUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager->window(), 20000));
    // Looked up anew, since the items of the first offer need not have survived.
    ASSERT_TRUE(waitUntil([&] { return (offer = shownItem(manager->window().contentItem(), "updateText")); }, 20000));
    EXPECT_TRUE(offer->property("text").toString().startsWith("9.1.0"));
    skip = shownItem(manager->window().contentItem(), "skipButton");
    ASSERT_TRUE(skip);
    const QPoint onSkipAgain = pointIn(skip);
    // The item can be found before it is painted, so the screen is polled before the click.
    ASSERT_TRUE(waitUntil([&] { return screenshot().pixelColor(onSkipAgain) != QColor("#1e2733"); }))
        << "the skip button on the screen";
    ASSERT_TRUE(x11input::click(manager->window().mapToGlobal(onSkipAgain)));
    EXPECT_TRUE(waitUntil([&] { return !manager->window().isVisible(); }));
    // Leaves time for a wrong second hand-over to arrive; handedOver() could not notice it, so the
    // exact size is compared.
    QTest::qWait(1200);
    EXPECT_EQ(sessions.received.size(), 1u) << "the session is handed over once";
}
