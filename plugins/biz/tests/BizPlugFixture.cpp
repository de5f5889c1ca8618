/*
 * Starts the application, the kernel and the business plug-in once on a virtual screen, and gives
 * tests ways to reach its managers and click its QML. A failed start is stored as text and
 * reported by SetUp for each test, because the suite setup runs only once. Messages are captured
 * throughout and judged after each test. The click helpers for boxes work from the event loop, so
 * they must be set up before the box is opened.
 */
#include "plugins/biz/tests/BizPlugFixture.h"

#include <QApplication>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

struct PlugHost {
    XvfbServer xvfb;
    QtMessageCapture messages;
    std::string failure;
};
// Stays alive until the program ends, so that further suites on this fixture reuse the running
// plug-in.
PlugHost* plugHost = nullptr;

template <class T>
T* Mgr(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

QQuickItem* ItemNamed(QQuickView* view, const QString& objectName) {
    return view->rootObject() ? view->rootObject()->findChild<QQuickItem*>(objectName) : nullptr;
}

}  // namespace

void BizPlug::SetUpTestSuite() {
    if (plugHost) return;
    plugHost = new PlugHost;
    if (!qtTestAppOnXvfb(plugHost->xvfb, plugHost->failure, "1600x1000x24")) return;
    // The window properties are set on the application before the plug-in is loaded, so they are
    // there when it starts.
    qApp->setProperty("ipcServer", "home");
    qApp->setProperty("x", 100);
    qApp->setProperty("y", 50);
    qApp->setProperty("w", 1300);
    qApp->setProperty("h", 800);
    QORA::GetFramework()->Init();
    QORA::IFuncPlugMgr* plugs = QORA::GetFramework()->GetFuncPlugMgr();
    if (plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty()) plugHost->failure = plugs->LastError().toStdString();
    // What the platform says while the application starts is no test's.
    plugHost->messages.clear();
}

void BizPlug::SetUp() {
    if (!plugHost->failure.empty()) FAIL() << plugHost->failure;
}

void BizPlug::TearDown() {
    for (const QtMessageCapture::Message& message : plugHost->messages.messages())
        if (message.type != QtDebugMsg) ADD_FAILURE() << message.text.toStdString();
    plugHost->messages.clear();
}

BIZHUB::IBizMgr* BizPlug::Biz() {
    return Mgr<BIZHUB::IBizMgr>("BIZHOST_MGR");
}

BIZHUB::IBizUtil* BizPlug::Util() {
    return Biz()->GetBizUtil();
}

BIZHUB::IMessageBoxMgr* BizPlug::Boxes() {
    return Mgr<BIZHUB::IMessageBoxMgr>("MessageBoxMgr");
}

// The click goes to the item's centre in scene coordinates. The assertion leaves only this
// function; the calling test goes on, marked as failed.
void BizPlug::Click(QQuickView* view, const QString& objectName) {
    QQuickItem* item = ItemNamed(view, objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
}

// Returns at once and looks every 10 ms from the event loop, which also works while a box keeps
// its opener waiting in a loop of its own. If the item never shows, the timer keeps running and
// the action is not called.
void BizPlug::WhenShown(const QString& objectName, const std::function<void()>& action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, objectName, action] {
        QQuickView* view = Boxes()->GetView();
        QQuickItem* item = ItemNamed(view, objectName);
        if (!view->isExposed() || !item || !item->isVisible()) return;
        // Stopped before the action, which may run an event loop itself; otherwise the timer would
        // fire again and repeat the action. The deletion is deferred because this code runs inside
        // the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(10);
}

void BizPlug::ClickWhenShown(const QString& objectName) {
    WhenShown(objectName, [objectName] { Click(Boxes()->GetView(), objectName); });
}
