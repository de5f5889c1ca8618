// The web view manager with Qt WebEngine on a virtual X server: local pages
// that call into C++ objects over the web channel and are called back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QScreen>
#include <QTest>
#include <QWebChannel>
#include <QWebEngineView>

#include <memory>

#include "framework/sdk/webview/CDevTool.h"
#include "framework/sdk/CWebViewMgr.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/SoftwareWebEngine.h"

using namespace HalvoSDK;

namespace {

// Page loads start a Chromium process; on a loaded machine that takes a while.
constexpr int pageTimeoutMs = 60000;

// An object pages call: ping answers, report records, pushed calls the page.
class Bridge : public QObject {
    Q_OBJECT

public:
    // The suffix proves that the reply was made in C++ and is not the page's own text coming back.
    Q_INVOKABLE QString ping(const QString& text) { return text + "-pong"; }
    Q_INVOKABLE void report(const QString& text) { reports << text; }
    QStringList reports;

signals:
    void pushed(const QString& text);
};

// Records the channels it is given and publishes an object on them.
class ChannelObserver : public IWebObserver {
public:
    void OnWebChannel(QWebChannel* channel) override {
        channels << channel;
        // Without an object the observer only records, which is enough for tests that just count
        // pages.
        if (object) channel->registerObject(name, object);
    }
    QList<QWebChannel*> channels;
    QString name;
    QObject* object = nullptr;
};

// Opens the URLs that would go to the system's browser.
class BrowserCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Has to be a slot, as QDesktopServices calls its handler by the method's name.
    void open(const QUrl& url) { opened << url; }
};

struct Screen {
    XvfbServer xvfb;
    TempDir home{"webview"};
};
Screen* screen = nullptr;

// Starts the X server and the application once, before the first test, as all the tests share one
// QApplication.
class WebScreen : public ::testing::Environment {
public:
    void SetUp() override {
        screen = new Screen;
        // A fatal failure here keeps GoogleTest from running the tests, so none of them meets a
        // missing display.
        std::string reason;
        // The profile's cache, which every view clears, stays in the test's folder.
        ASSERT_TRUE(webTestAppOnXvfb(screen->xvfb, screen->home.path(), reason)) << reason;
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
    }
};
// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment.
const auto* const webEnvironment = ::testing::AddGlobalTestEnvironment(new WebScreen);

// The page connects to the signal before it calls ping, and the channel keeps the order of
// messages. Once "hi-pong" is reported, C++ can therefore emit pushed and be sure the page
// listens. The plain green body gives the screen check a known colour.
const char* const bridgePage = R"(<html><head>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>
window.onload = function() {
    new QWebChannel(qt.webChannelTransport, function(channel) {
        var bridge = channel.objects.bridge;
        bridge.pushed.connect(function(text) { bridge.report("pushed:" + text); });
        bridge.ping("hi", function(reply) { bridge.report(reply); });
    });
};
</script></head><body style="margin:0;background:#00ff00"></body></html>)";

class WebView : public ::testing::Test {
protected:
    // The manager only schedules the deletion of its view. Sending those events here ends the view
    // while the test's folder still exists and before the next test starts.
    void TearDown() override {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The file is closed on return, so the page is complete on disk before a view loads it.
    QString page(const char* name, const QByteArray& html) const {
        const QString path = QString::fromStdString((folder.path() / name).string());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(html);
        return path;
    }
    // The manager does not hand out its view, so the view is reached as the parent of its channel.
    // Null when no view is open.
    QWebEngineView* view() const {
        QWebChannel* channel = manager->GetWebChannel();
        return channel ? qobject_cast<QWebEngineView*>(channel->parent()) : nullptr;
    }
    // A context menu is a top-level window of its own and not found among the view's children.
    static QMenu* shownMenu() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) return menu;
        return nullptr;
    }
    // Right-clicks the page where Chromium takes input.
    void rightClick(QWebEngineView* target) {
        ASSERT_TRUE(target->focusProxy());
        QTest::mouseClick(target->focusProxy(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    }
    // Deletions scheduled outside an event loop run only when sent.
    static bool deletedUntil(const std::function<bool()>& condition) {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        });
    }
    // Call it right after opening a page: a load that finished before the connection is not seen.
    // The signal needs the event loop, which first runs inside the wait.
    bool loaded(QWebEngineView* target) {
        bool done = false;
        QObject::connect(target, &QWebEngineView::loadFinished, [&] { done = true; });
        return waitUntil([&] { return done; }, pageTimeoutMs);
    }

    TempDir folder{"webview"};
    std::unique_ptr<CWebViewMgr> manager = std::make_unique<CWebViewMgr>();
    QtMessageCapture log;
};

TEST_F(WebView, PageCallsIntoCppObjectsAndIsCalledBack) {
    Bridge bridge;
    ChannelObserver observer;
    manager->AddObserver(&observer);
    EXPECT_EQ(manager->GetWebChannel(), nullptr);

    manager->OpenWebView(nullptr, page("bridge.html", bridgePage), QRect(20, 30, 200, 150), {{"bridge", &bridge}});
    QWebChannel* channel = manager->GetWebChannel();
    ASSERT_TRUE(channel);
    // One page means one call, with the same channel the manager reports.
    EXPECT_EQ(observer.channels, QList<QWebChannel*>{channel});
    ASSERT_TRUE(waitUntil([&] { return bridge.reports.contains("hi-pong"); }, pageTimeoutMs));
    // Safe to emit only now, since the reply above shows that the page has connected to the
    // signal.
    emit bridge.pushed("from C++");
    EXPECT_TRUE(waitUntil([&] { return bridge.reports.contains("pushed:from C++"); }, pageTimeoutMs));

    QWebEngineView* shown = view();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->geometry(), QRect(20, 30, 200, 150));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        // Grabs from the root window the very rectangle the view was given, so pixel (100, 75) is
        // the middle of the 200 by 150 page. This checks position and painting together, and it is
        // repeated because Chromium paints some time after the load.
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, 20, 30, 200, 150).toImage();
        return image.pixelColor(100, 75) == QColor("#00ff00");
    }));

    // A page opened with objects has no context menu.
    rightClick(shown);
    // Here success means waiting the whole time in vain, so the limit is far shorter than for page
    // loads.
    EXPECT_FALSE(waitUntil([] { return shownMenu() != nullptr; }, 1500));
    manager->RemoveObserver(&observer);
}

TEST_F(WebView, ObserversPublishAfterTheCallersObjectsAndReplaceThem) {
    Bridge given, published;
    ChannelObserver observer;
    observer.name = "bridge";
    // Both objects go by the name "bridge", and the page can see just one of them. The observer
    // registers later, so its object must be the one that gets the ping.
    observer.object = &published;
    manager->AddObserver(&observer);
    manager->OpenWebView(nullptr, page("bridge.html", bridgePage), QRect(), {{"bridge", &given}});
    ASSERT_TRUE(waitUntil([&] { return published.reports.contains("hi-pong"); }, pageTimeoutMs));
    EXPECT_TRUE(given.reports.isEmpty());
}

TEST_F(WebView, OpeningASecondPageClosesTheFirst) {
    ChannelObserver observer;
    manager->AddObserver(&observer);
    const QString file = page("plain.html", "<html><body>plain</body></html>");
    manager->OpenWebView(file, QRect(), true);
    // Turns null by itself when the view is deleted, which makes the delayed deletion visible.
    QPointer<QWebEngineView> first = view();
    ASSERT_TRUE(first);
    manager->OpenWebView(file, QRect(), true);
    QWebEngineView* second = view();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second);
    // The old view is hidden at once but still alive, because no deferred deletion has been sent
    // yet.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(deletedUntil([&] { return first.isNull(); }));
    ASSERT_EQ(observer.channels.size(), 2);
    EXPECT_EQ(observer.channels[1], manager->GetWebChannel());

    manager->CloseWebView();
    // The channel goes with the view, so the getter turns null only after the scheduled deletion
    // has run.
    EXPECT_TRUE(deletedUntil([&] { return manager->GetWebChannel() == nullptr; }));
}

TEST_F(WebView, QmlOpensADeveloperPageThatOffersReloadAndDeveloperTools) {
    QQmlEngine engine;
    manager->RegisterContext(engine.rootContext());
    engine.rootContext()->setContextProperty("pageFile", page("dev.html", "<html><body>dev</body></html>"));
    // Runs the script as QML would, in the context that holds "webViewMgr", so it tests the names
    // and default arguments QML code relies on.
    const auto evaluate = [&](const char* script) {
        QQmlExpression expression(engine.rootContext(), nullptr, script);
        expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    };

    // A rectangle sizes the window without moving it.
    evaluate("webViewMgr.openWeb(pageFile, Qt.rect(300, 200, 368, 440))");
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->size(), QSize(368, 440));
    EXPECT_NE(view()->pos(), QPoint(300, 200));

    // Without a rectangle the window takes another size than the 368 by 440 of the view before it,
    // so that size is not carried over.
    evaluate("webViewMgr.openWeb(pageFile)");
    QWebEngineView* shown = view();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->size(), QSize(368, 440));
    // The right-click needs a loaded page to answer it.
    ASSERT_TRUE(loaded(shown));

    rightClick(shown);
    ASSERT_TRUE(waitUntil([] { return shownMenu() != nullptr; }, pageTimeoutMs));
    QMenu* menu = shownMenu();
    QStringList actions;
    for (QAction* action : menu->actions()) actions << action->text();
    EXPECT_EQ(actions, (QStringList{"Reload", "DevTool"}));
    // Index 1 is "DevTool", as the comparison above has fixed the order.
    menu->actions()[1]->trigger();
    menu->close();
    // Found as a child of the view, so the tools window is deleted together with its page.
    auto* tools = shown->findChild<CDevTool*>();
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->windowTitle(), "devTool");
    EXPECT_EQ(tools->minimumSize(), QSize(1280, 768));
    EXPECT_TRUE(tools->isVisible());
}

TEST_F(WebView, MissingPageWarnsAndStaysOpen) {
    manager->OpenWebView(QString::fromStdString((folder.path() / "missing.html").string()), QRect(), true);
    // The load fails some time after the call, so the warning has to be waited for before the view
    // is checked.
    EXPECT_TRUE(waitUntil([&] { return log.count("load url failed") > 0; }, pageTimeoutMs));
    ASSERT_TRUE(view());
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(WebView, PageThatClosesItselfIsHiddenButStaysCurrent) {
    manager->OpenWebView(page("close.html", "<html><body onload='window.close()'>bye</body></html>"), QRect(),
                         true);
    QWebEngineView* shown = view();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(waitUntil([&] { return log.count("WebEngineView::OnClose") > 0; }, pageTimeoutMs));
    EXPECT_FALSE(shown->isVisible());
    // Closing from within the page only hides the view; the manager still reports its channel
    // until another page opens or CloseWebView is called.
    EXPECT_EQ(view(), shown);
}

TEST_F(WebView, PagesLeaveForOtherAddressesLocalOrRemoteOnlyThroughTheSystemBrowser) {
    const QString other = page("other.html", "<html><body>another page</body></html>");
    // One remote address, one page made up in the address itself and one local file, as being
    // local must not be enough to replace the given page.
    const QString targets[] = {"http://127.0.0.1:9/elsewhere", "data:text/html,<p>made up</p>",
                               QUrl::fromLocalFile(other).toString()};
    BrowserCatcher browser;
    // While these handlers are set, openUrl calls the catcher for the three schemes and starts no
    // real browser.
    for (const char* scheme : {"http", "data", "file"}) QDesktopServices::setUrlHandler(scheme, &browser, "open");
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        browser.opened.clear();
        Bridge bridge;
        // The target lands in a single-quoted script string inside a double-quoted attribute, so
        // it may contain neither kind of quote.
        const QString given = page("leave.html", "<html><body onload=\"location.href='" + target.toUtf8() +
                                                     "'\"></body></html>");
        manager->OpenWebView(nullptr, given, QRect(), {{"bridge", &bridge}});
        EXPECT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }, pageTimeoutMs));
        ASSERT_FALSE(browser.opened.isEmpty());
        EXPECT_EQ(browser.opened[0], QUrl(target));
        ASSERT_TRUE(view());
        // The view still shows the page it was given: the address went to the browser instead of
        // the view, not to both.
        EXPECT_EQ(view()->url(), QUrl::fromLocalFile(given));
    }
    // The handlers are global to the process and would otherwise outlast the local catcher.
    for (const char* scheme : {"http", "data", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace

#include "WebViewTest.moc"
