// The home window as a user meets it on a virtual X server: the plug-in
// started with a session, the title bar clicked and dragged, the tip dialog
// answered, editor tabs (a stand-in tab program beside the test) opened,
// switched, resized, closed and crashed, the logout, the project tree's
// clicks, arrows, tool tips, search and refresh, the questions before a
// project's data goes, the new-project dialog as a BIM project's (chosen by
// a click or asked for by a tab), a BIM project's model list and floor
// dialog, and a project with old data upgraded from its card.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include "core/db/base/IZKDBProj.h"
#include "core/db/import/tests/PackageWriter.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/bizshared/CFloorTempModel.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/CHalvoSession.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CBimMgr.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFloorMatchedCtrl.h"
#include "plugins/home/CFrameWindow.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewData.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CIPC.h"
#include "plugins/home/tests/ConverterProcesses.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CServiceConvertMgr.h"
#include "plugins/home/CTab.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/HalvoHomePlugin.h"
#include "plugins/home/ProjectRegistryFile.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "plugins/home/tests/VxmPackages.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/StoreFixture.h"
#include "testing/db/TestValues.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

namespace {

// The window on the screen and active, so that typed keys reach its focused field
// (a window of an earlier test may have held the keys).
::testing::AssertionResult ShownWithTheKeys(QWindow* window) {
    if (!QTest::qWaitForWindowExposed(window, 60000)) return ::testing::AssertionFailure() << "the window is not shown";
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 60000)) return ::testing::AssertionFailure() << "the window is not active";
    return ::testing::AssertionSuccess();
}

using HalvoEditor::CFrameWindow;
using HalvoEditor::CHomeApp;
using HalvoEditor::CTabMgr;

const QColor kTitleColour("#1e1e1e");
const QColor kPageColour("#282828");
// The stand-in tab fills its window with the colour of its name's first six digits.
const QString kRedTab = "e03030aa-0000-4000-8000-000000000001";
const QString kGreenTab = "30c040bb-0000-4000-8000-000000000002";

XvfbServer* g_xvfb = nullptr;
std::string g_failure;

QColor ScreenAt(const QPoint& point) {
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool ShowsAt(const QPoint& point, const QColor& colour) {
    return waitUntil([&] { return ScreenAt(point) == colour; });
}

QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

// A message of the home to a tab that carries no values.
QJsonObject Operator(const char* name) { return {{"operator", QString::fromLatin1(name)}}; }

// The start arguments and the messages the stand-in tabs printed, as the
// process control logged their output.
QList<QJsonObject> TabLines(const QtMessageCapture& log) {
    QList<QJsonObject> lines;
    for (const QtMessageCapture::Message& message : log.messages()) {
        if (!message.text.contains("HalvoEditorTab")) continue;
        for (const QString& text : message.text.split('\n')) {
            const int start = text.indexOf('{');
            const QJsonObject line = QJsonDocument::fromJson(text.mid(start).toUtf8()).object();
            if (start >= 0 && !line.isEmpty()) lines.append(line);
        }
    }
    return lines;
}

// The first line the stand-in tab of that name printed under the key ("args": its
// argument and process id; "input": what it read on standard input), once it came.
QJsonObject TabLine(const QtMessageCapture& log, const QString& tab, const QString& key = "args") {
    QJsonObject found;
    waitUntil([&] {
        for (const QJsonObject& line : TabLines(log))
            if (line.contains(key) && line.value("tab") == tab) found = line;
        return !found.isEmpty();
    });
    return found;
}

// What every local user reads of a process's command line.
QByteArray ProcessCommandLine(int pid) {
    QFile file(QString("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QFileDevice::Permissions kOthersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

class HomeWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_xvfb = new XvfbServer;
        qtTestAppOnXvfb(*g_xvfb, g_failure, "1600x1000x24");
    }
    static void TearDownTestSuite() {
        delete g_xvfb;
        g_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(g_failure.empty()) << g_failure;
        HalvoSDK::CHalvoSession session = UnreachableSession();
        session.token = L"t0k";
        session.cookies = L"c=1";
        session.loginName = L"测试企业";
        Start(session);
    }
    // A session of a service nobody answers at.
    static HalvoSDK::CHalvoSession UnreachableSession() {
        HalvoSDK::CHalvoSession session;
        session.serverAddr = L"http://127.0.0.1:9/halvo";
        session.sdkAddr = L"http://127.0.0.1:9";
        session.isBimKit = true;
        return session;
    }
    // The home page started on the session, its window shown with the keys.
    void Start(const HalvoSDK::CHalvoSession& session) {
        home->Init(&sdk, session);
        window = CHomeApp::GetInstance().GetFrameWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(ShownWithTheKeys(window));
        tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();
    }
    void TearDown() override {
        home->UnInit();
        for (const QtMessageCapture::Message& message : log.messages())
            EXPECT_FALSE(message.type == QtWarningMsg && message.text.contains("qml")) << message.text.toStdString();
    }
    QQuickItem* Item(const QString& name) { return FindItem(window->contentItem(), name); }
    void Click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The item's centre clicked through the X server, as a user clicks it.
    void UserClick(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(x11input::click(window->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint())));
    }
    // Once the popup is open and shown on the screen, its button clicked through the X server; then it has closed.
    void Answer(const char* popupName, const char* button) {
        QObject* popup = window->rootObject()->findChild<QObject*>(popupName);
        ASSERT_NE(popup, nullptr) << popupName;
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); })) << popupName;
        auto* face = popup->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(ShowsAt(window->mapToGlobal(face->mapToScene(QPointF(face->width() - 4, face->height() / 2)).toPoint()),
                            QColor("#323232")))
            << popupName << " on the screen";
        UserClick(popup->findChild<QQuickItem*>(button));
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); })) << popupName;
    }
    // The project's local data deleted from its information card, the question answered yes.
    void DeleteThroughInfoCard(const QString& guid) {
        UserClick(Item("cardInfo_" + guid));
        ASSERT_TRUE(waitUntil([&] { QQuickItem* button = Item("infoCardDelete"); return button && button->isVisible(); }));
        UserClick(Item("infoCardDelete"));
        Answer("removalQuestion", "yesButton");
    }
    // A tool tip on the screen shows the text.
    bool ToolTipShows(const QString& text) {
        std::function<bool(QQuickItem*, bool)> find = [&](QQuickItem* item, bool inPopup) {
            inPopup = inPopup || QByteArray(item->metaObject()->className()).contains("PopupItem");
            if (inPopup && item->isVisible() && item->property("text").toString() == text) return true;
            for (QQuickItem* child : item->childItems())
                if (find(child, inPopup)) return true;
            return false;
        };
        return find(window->contentItem(), false);
    }
    QString PopupText(const char* popupName) {
        QObject* popup = window->rootObject()->findChild<QObject*>(popupName);
        return popup ? popup->property("text").toString() : QString();
    }
    // A point of the page's content area, in screen coordinates.
    QPoint ContentPoint(int dx, int dy) { return tabs->GetContentRect().topLeft() + QPoint(dx, dy); }

    QtMessageCapture log;
    FakeSdkPlugin sdk;
    std::unique_ptr<HalvoHomePlugin> home = std::make_unique<HalvoHomePlugin>();
    CFrameWindow* window = nullptr;
    CTabMgr* tabs = nullptr;
};

TEST_F(HomeWindow, ShowsTheHomePageMaximisedUnderItsTitleBarAndItsCloseButtonClosesIt) {
    EXPECT_TRUE(window->isMaxed());
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    EXPECT_TRUE(window->flags() & Qt::FramelessWindowHint);
    QQuickItem* title = Item("titleRect");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 34);
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(QPoint(window->width() / 2, 17)), kTitleColour));
    EXPECT_TRUE(ShowsAt(ContentPoint(800, 600), kPageColour));
    EXPECT_TRUE(ShowsAt(ContentPoint(140, 500), QColor("#1f2330"))) << "the project tree's panel";
    EXPECT_EQ(tabs->GetContentRect(), QRect(window->mapToGlobal(QPoint(0, 34)), QSize(window->width(), window->height() - 34)));

    QSignalSpy closing(window, &CFrameWindow::beforeClosing);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    Click(Item("closeButton"));
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing[0][0].toBool(), false);
}

TEST_F(HomeWindow, TheVersionLabelAsksTheLoginWindowForANewerVersion) {
    QQuickItem* version = Item("versionButton");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->property("text").toString().startsWith("V"));
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(QPoint(window->width() / 2, 17)), kTitleColour)) << "the bar on the screen";
    EXPECT_EQ(sdk.login.actor.updateChecks, 0);
    UserClick(version);
    EXPECT_TRUE(waitUntil([&] { return sdk.login.actor.updateChecks == 1; }));
}

TEST_F(HomeWindow, DraggingTheMaximisedTitleBarRestoresTheWindowCentredWithTheCursorAtItsPlace) {
    // The maximised size as a window manager would give it.
    window->setGeometry(0, 0, 1600, 1000);
    ASSERT_TRUE(waitUntil([&] { return window->geometry() == QRect(0, 0, 1600, 1000); }));
    QCursor::setPos(810, 20);
    ASSERT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(810, 20); }));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(800, 17));
    // A move to where the pointer is would be dropped as no move.
    QTest::mouseMove(window, QPoint(815, 22));
    // 1600 x 1000 gives 1133 x 839, centred; the cursor keeps its share of the width.
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == QRect(233, 80, 1133, 839); }));
    EXPECT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(1133 * 810 / 1600 + 233, 100); }));
    EXPECT_FALSE(window->isMaxed());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(810, 20));

    // Restored, the bar moves the window by the drag.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseMove(window, QPoint(530, 25));
    EXPECT_TRUE(waitUntil([&] { return window->position() == QPoint(263, 95); }));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(530, 25));

    QSignalSpy maxed(window, &CFrameWindow::isMaxedChanged);
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_TRUE(window->isMaxed());
    EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    window->showMaximized();
    EXPECT_EQ(maxed.size(), 1);

    // Minimised from maximised and back, the tab manager maximises it again.
    Click(Item("minimizeButton"));
    EXPECT_FALSE(window->isMaxed());
    EXPECT_TRUE(window->IsMaxBeforeMinimized());
    window->QQuickView::showNormal();
    EXPECT_TRUE(window->isMaxed());
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
}

TEST_F(HomeWindow, TheTipDialogShowsTheSdkMessagesAndAnswersTheQuestions) {
    QObject* dialog = window->rootObject()->findChild<QObject*>("tipDialog");
    ASSERT_NE(dialog, nullptr);
    sdk.messages.Error("磁盘已满");
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), "出错");
    EXPECT_EQ(dialog->property("text").toString(), "磁盘已满");
    auto* noButton = dialog->findChild<QQuickItem*>("noButton");
    auto* yesButton = dialog->findChild<QQuickItem*>("yesButton");
    ASSERT_NE(noButton, nullptr);
    EXPECT_FALSE(noButton->isVisible());
    Click(yesButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));

    auto* boxes = CHomeApp::GetInstance().GetMgr<HalvoEditor::CMessageBoxMgr>();
    // Answers the question on the dialog once it is open: a button, or its title bar's close.
    auto answerWith = [&](std::function<void()> answer) {
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, [=] {
            if (!dialog->property("opened").toBool()) return;
            poll->deleteLater();
            answer();
        });
        poll->start(20);
    };
    // The buttons' own click, as the question's buttons shift once both show.
    answerWith([&] { QMetaObject::invokeMethod(noButton, "click"); });
    EXPECT_FALSE(boxes->ShowCheckBox("删除", "是否删除?"));
    EXPECT_EQ(dialog->property("noText").toString(), "取消");
    answerWith([&] { QMetaObject::invokeMethod(yesButton, "click"); });
    EXPECT_TRUE(boxes->ShowCheckBox("删除", "是否删除?"));
    answerWith([&] { QMetaObject::invokeMethod(dialog, "close"); });
    EXPECT_FALSE(boxes->ShowCheckBox("删除", "是否删除?"));
}

TEST_F(HomeWindow, EditorTabsAreEmbeddedSwitchedResizedClosedAndTheirCrashIsSurvived) {
    QCoreApplication::instance()->setProperty("epId", "ep-7");
    tabs->openTab(kRedTab);
    EXPECT_EQ(tabs->GetCurrentTab(), kRedTab);
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));
    // The tab's window begins right under the title bar.
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 0), QColor("#e03030")));
    EXPECT_NE(ScreenAt(ContentPoint(300, -1)), QColor("#e03030")) << "the tab covers the title bar";

    // The tab's output may be read after its window shows.
    const QJsonObject started = TabLine(log, kRedTab);
    const QJsonObject args = started.value("args").toObject();
    const QRect content = tabs->GetContentRect();
    EXPECT_EQ(args.value("tabName").toString(), kRedTab);
    // The home's server: a braced UUID in a folder of the user's own.
    const QFileInfo server(args.value("ipcServer").toString());
    EXPECT_EQ(server.fileName().size(), 38);
    EXPECT_EQ(QFileInfo(server.absolutePath()).permissions() & kOthersAccess, 0) << server.absolutePath().toStdString();
    EXPECT_EQ(args.value("loginName").toString(), "测试企业");
    EXPECT_EQ(QRect(args.value("x").toInt(), args.value("y").toInt(), args.value("w").toInt(), args.value("h").toInt()),
              content);
    EXPECT_EQ(args.value("subProj").toArray(), QJsonArray());
    EXPECT_EQ(args.value("epId").toString(), "ep-7");
    EXPECT_EQ(args.value("secretsOnInput"), true);
    EXPECT_EQ(args.size(), 11);
    // The session's secrets come on the tab's standard input, never on its command line.
    const QJsonObject input = TabLine(log, kRedTab, "input").value("input").toObject();
    EXPECT_EQ(input.value("token").toString(), "t0k");
    EXPECT_EQ(input.value("cookies").toString(), "c=1");
    EXPECT_EQ(input.value("serverAddr").toString(), "http://127.0.0.1:9/halvo");
    EXPECT_EQ(input.value("sdkAddr").toString(), "http://127.0.0.1:9");
    EXPECT_EQ(input.value("tabKey").toString().size(), 43);
    EXPECT_FALSE(input.contains("iotToken"));
    const QByteArray commandLine = ProcessCommandLine(started.value("pid").toInt());
    ASSERT_FALSE(commandLine.isEmpty());
    for (const char* secret : {"t0k", "c=1", "127.0.0.1:9"}) EXPECT_FALSE(commandLine.contains(secret)) << secret;
    EXPECT_FALSE(commandLine.contains(input.value("tabKey").toString().toUtf8()));
    QCoreApplication::instance()->setProperty("epId", QVariant());

    tabs->openTab(kGreenTab);
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#30c040")));
    Click(Item("homeTabButton"));
    EXPECT_EQ(tabs->GetCurrentTab(), "main");
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), kPageColour));
    EXPECT_FALSE(Item("menuButton")->isVisible()) << "the home has no tab menu";
    Click(Item("tabButton_" + kRedTab));
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));
    // The title bar's menu and help buttons ask the tab in front for its menu and its help.
    ASSERT_TRUE(waitUntil([&] { return Item("menuButton")->isVisible(); }));
    UserClick(Item("menuButton"));
    EXPECT_TRUE(waitUntil([&] { return TabLines(log).count(Operator("showMenu")) == 1; }));
    UserClick(Item("helpButton"));
    EXPECT_TRUE(waitUntil([&] { return TabLines(log).count(Operator("showHelp")) == 1; }));
    // The home brought to the front closes the tab's menu (as it did the green tab's before).
    UserClick(Item("homeTabButton"));
    EXPECT_TRUE(waitUntil([&] { return TabLines(log).count(Operator("hideMenu")) == 2; }))
        << TabLines(log).count(Operator("hideMenu")) << " closings, the tab in front " << tabs->GetCurrentTab().toStdString();
    Click(Item("tabButton_" + kRedTab));
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));

    const QRect before = tabs->GetContentRect();
    window->resize(window->width() + 100, window->height() + 60);
    EXPECT_TRUE(ShowsAt(tabs->GetContentRect().bottomRight() - QPoint(3, 3), QColor("#e03030")));
    EXPECT_TRUE(waitUntil([&] {
        return TabLines(log).contains(QJsonObject{{"operator", "resize"},
                                                  {"x", before.x()},
                                                  {"y", before.y()},
                                                  {"w", before.width() + 100},
                                                  {"h", before.height() + 60}});
    }));

    // Minimised, every tab hides; restored, the window is maximised again.
    Click(Item("minimizeButton"));
    EXPECT_TRUE(waitUntil([&] { return TabLines(log).count(QJsonObject{{"operator", "showMinimized"}}) == 2; }));
    window->QQuickView::showNormal();
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);

    // Messages of the SDK plug-in go to the tab in front.
    sdk.messages.Warn("注意");
    EXPECT_TRUE(waitUntil([&] {
        return TabLines(log).contains(QJsonObject{{"operator", "warn"}, {"value", "注意"}});
    }));

    Click(Item("tabCloseButton_" + kRedTab));
    ASSERT_TRUE(waitUntil([&] { return tabs->GetTab()->tabList() == QStringList{kGreenTab}; }));
    EXPECT_TRUE(waitUntil([&] { return tabs->GetCurrentTab() == "main"; }));
    EXPECT_TRUE(waitUntil([&] { return log.count(" finished with exitcode 0") == 1; }));

    tabs->openTab(kGreenTab);
    sdk.messages.Info("crash");
    ASSERT_TRUE(waitUntil([&] { return tabs->GetTab()->tabList().isEmpty(); }));
    EXPECT_EQ(tabs->GetCurrentTab(), "main");
    EXPECT_TRUE(window->isVisible());
    // The tab that ended by itself is said to have ended.
    QObject* dialog = window->rootObject()->findChild<QObject*>("tipDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    EXPECT_TRUE(dialog->property("text").toString().contains("意外结束")) << dialog->property("text").toString().toStdString();
    Click(dialog->findChild<QQuickItem*>("yesButton"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), kPageColour));
}

// Another process of the user reaches the home's server but speaks for no
// tab, and a tab speaks for itself only.
TEST_F(HomeWindow, OnlyTheTabsTheHomeStartedSpeakAndEachForItselfOnly) {
    tabs->openTab(kRedTab);
    ASSERT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));
    tabs->openTab(kGreenTab);
    ASSERT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#30c040")));
    ASSERT_TRUE(waitUntil([&] { return log.count("received winid") == 2; }));
    const QString server = TabLine(log, kRedTab).value("args").toObject().value("ipcServer").toString();
    const auto frame = [](const QJsonObject& message) {
        return HalvoEditor::CIPC::PackFrame(QJsonDocument(message).toJson());
    };

    QLocalSocket other;
    other.connectToServer(server);
    ASSERT_TRUE(other.waitForConnected(30000));
    other.write(frame({{"processName", kRedTab}, {"tabKey", "guessed"}}) + frame({{"quitResponse", kRedTab}}) +
                frame({{"winid", "1"}}));
    other.flush();
    EXPECT_TRUE(waitUntil([&] { return other.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(log.count("a connection naming tab " + kRedTab + " is refused: the tab is connected already"), 1);

    tabs->openTab(kRedTab);
    sdk.messages.Info("quitResponse " + kGreenTab);
    sdk.messages.Info("ReOpenProj " + kGreenTab);
    EXPECT_TRUE(waitUntil([&] {
        return log.count("refused: tab " + kRedTab + " sent quitResponse for " + kGreenTab) == 1 &&
               log.count("refused: tab " + kRedTab + " sent ReOpenProj for tab " + kGreenTab) == 1;
    }));
    EXPECT_EQ(tabs->GetTab()->tabList(), (QStringList{kRedTab, kGreenTab}));
    EXPECT_EQ(log.count("received winid"), 2);
    EXPECT_FALSE(TabLines(log).contains(QJsonObject{{"operator", "quit"}}));
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));
}

TEST_F(HomeWindow, ClosingWithATabOpenAsksFirstAndTellsTheTabsToSaveAndQuit) {
    tabs->openTab(kRedTab);
    ASSERT_TRUE(ShowsAt(ContentPoint(300, 300), QColor("#e03030")));
    QSignalSpy closing(window, &CFrameWindow::beforeClosing);
    Click(Item("closeButton"));
    EXPECT_EQ(tabs->GetCurrentTab(), "main");
    QObject* box = window->rootObject()->findChild<QObject*>("titleTipBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitUntil([&] { return box->property("opened").toBool(); }));
    EXPECT_EQ(box->property("title").toString(), "是否保存");
    EXPECT_EQ(box->property("text").toString(), "是否保存所有打开工程");
    EXPECT_TRUE(closing.isEmpty());
    // Its buttons are made by a repeater: they hang below its content item only.
    QQuickItem* yes = FindItem(box->property("contentItem").value<QQuickItem*>(), "yesButton");
    ASSERT_NE(yes, nullptr);
    QMetaObject::invokeMethod(yes, "click");
    ASSERT_EQ(closing.size(), 1);
    EXPECT_TRUE(closing[0][0].toBool());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        return TabLines(log).contains(QJsonObject{{"operator", "mainQuit"}, {"bSaveProj", true}}) &&
               log.count(" finished with exitcode 0") == 1;
    }));
}

TEST_F(HomeWindow, TheFileFieldShowsTheNameOfTheChosenFile) {
    QQmlComponent component(window->engine(), QUrl("qrc:/qmls/component/EditFileSelect.qml"));
    std::unique_ptr<QObject> field(component.create(window->rootContext()));
    ASSERT_NE(field, nullptr) << component.errorString().toStdString();
    field->setProperty("initFileName", "/srv/templates/attr.tar.json");
    EXPECT_EQ(field->property("fileSelectName").toString(), "/srv/templates/attr.tar.json");
    auto* text = field->findChild<QQuickItem*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "attr.tar.json");
}

TEST_F(HomeWindow, LogoutClosesTheWindowAndWritesTheScriptThatStartsTheLoginOnceTheEditorHasEnded) {
    const QString shellDir = QDir::cleanPath(HalvoEditor::GetAppDir() + "/../../shell");
    QDir(shellDir).removeRecursively();
    QSignalSpy closing(window, &CFrameWindow::beforeClosing);
    Click(Item("logoutButton"));
    EXPECT_EQ(closing.size(), 1);
    EXPECT_FALSE(window->isVisible());
    // Without the login shell the editor program itself shows the login again, after this process.
    const QByteArray expected = CFrameWindow::LogoutScript({QCoreApplication::applicationFilePath()},
                                                           QCoreApplication::applicationPid());
    QFile script(HalvoEditor::GetAppDir() + "/logout.sh");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), expected);
    script.close();
    // Started already, it waits for this process: removed here, it never runs the program.
    QFile::remove(script.fileName());
}

TEST(HomePlugin, ARefusedSessionShowsNoWindowAndUnInitStillEndsTheManagers) {
    qtTestApp();
    FakeSdkPlugin sdk;
    HalvoSDK::CHalvoSession session;
    session.serverAddr = L"/api/halvo";
    {
        HalvoHomePlugin home;
        home.Init(&sdk, session);
        EXPECT_EQ(CHomeApp::GetInstance().GetFrameWindow(), nullptr);
        EXPECT_EQ(CHomeApp::GetInstance().GetMgr<CTabMgr>(), nullptr);
        home.UnInit();
    }
    EXPECT_TRUE(sdk.messages.observers.list.empty());
}

TEST(LogoutScript, WaitsForTheEditorThenRunsTheLoginAndDeletesItself) {
    EXPECT_EQ(CFrameWindow::LogoutScript({"/opt/my app/it's/VXMShell", "notAutoLogin"}, 4242),
              "#!/bin/sh\nwhile kill -0 4242 2>/dev/null; do sleep 0.2; done\n[ -f \"$0\" ] || exit 0\n"
              "rm -f -- \"$0\"\n"
              "exec '/opt/my app/it'\\''s/VXMShell' 'notAutoLogin'\n");
    EXPECT_EQ(CFrameWindow::LoginShellPath("/opt/app/bin"), "/opt/shell/VXMShell");
    EXPECT_EQ(CFrameWindow::LoginShellPath("/srv/x/app/bin"), "/srv/x/shell/VXMShell");

    // The installed login shell is preferred; without it, the editor program.
    TempDir folder("logout_script");
    const QString appDir = QString::fromStdString(folder.file("app/bin"));
    const QString shellDir = QString::fromStdString(folder.file("shell"));
    ASSERT_TRUE(QDir().mkpath(appDir) && QDir().mkpath(shellDir));
    EXPECT_EQ(CFrameWindow::LoginCommand(appDir, "/opt/editor/HalvoEditor"), QStringList{"/opt/editor/HalvoEditor"});
    const QString marker = shellDir + "/started";
    QFile shell(shellDir + "/VXMShell");
    ASSERT_TRUE(shell.open(QIODevice::WriteOnly));
    shell.write(("#!/bin/sh\necho \"$@\" > '" + marker + "'\n").toUtf8());
    shell.close();
    shell.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList command = CFrameWindow::LoginCommand(appDir, "/opt/editor/HalvoEditor");
    EXPECT_EQ(command, (QStringList{shellDir + "/VXMShell", "notAutoLogin"}));

    // Run for a process that cannot exist (beyond the largest process id): it starts the shell at once and
    // deletes itself.
    const qint64 noProcess = 999999999;
    const QString script = appDir + "/logout.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CFrameWindow::LogoutScript(command, noProcess));
    file.close();
    QProcess runner;
    runner.start("/bin/sh", {script});
    ASSERT_TRUE(runner.waitForFinished(20000));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), "notAutoLogin\n");
    started.close();
    EXPECT_FALSE(QFile::exists(script));

    // Removed while the editor still runs, the script starts nothing once the editor has ended.
    ASSERT_TRUE(QFile::remove(marker));
    QProcess editor;
    editor.start("/bin/sleep", {"60"});
    ASSERT_TRUE(editor.waitForStarted(20000));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CFrameWindow::LogoutScript(command, editor.processId()));
    file.close();
    runner.start("/bin/sh", {script});
    ASSERT_TRUE(runner.waitForStarted(20000));
    // Once the shell holds the script open, it is waiting for the editor. Polled without the event loop:
    // this test has no display.
    const QString scriptPath = QFileInfo(script).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(runner.processId());
    const auto holdsScript = [&] {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == scriptPath) return true;
        return false;
    };
    QDeadlineTimer opened(20000);
    while (!holdsScript() && !opened.hasExpired()) QThread::msleep(10);
    ASSERT_TRUE(holdsScript()) << "the shell never opened the script in 20 s";
    ASSERT_TRUE(QFile::remove(script));
    editor.kill();
    ASSERT_TRUE(editor.waitForFinished(20000));
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace

namespace {

TEST_F(HomeWindow, ProjectsAreDownloadedFromTheTreeCreatedInTheDialogUploadedAndDeletedThroughTheirCards) {
    // Beijing with a city and a county below it.
    std::string seed = LocalCloud::testing::TestSeed();
    const std::string beijing = R"({"id":"110000","parent":"86","name":"Beijing","lat":39.9,"lon":116.4})";
    seed.replace(seed.find(beijing), beijing.size(),
                 beijing + R"(,{"id":"110100","parent":"110000","name":"Beijing City","lat":39.91,"lon":116.41},)"
                           R"({"id":"110101","parent":"110100","name":"Dongcheng","lat":39.92,"lon":116.42})");
    LocalCloud::testing::ServerProcess server(seed);
    ASSERT_TRUE(server.Started()) << server.Error();
    // Another user's project on the service.
    TempDir otherRoot("home-window-other");
    ZKSmartDB::CZKDBProjMgr other;
    ZKSmartDB::testing::ConnectManager(other, server.Url());
    ZKSmartFormat::SZKFTGuid id;
    id.SetText(L"c1d2e3f4-0000-4000-8000-000000000042");
    ASSERT_NE(other.CreateProj(id, L"云端工程", L"CIM", {116.4, 39.9, 0}, otherRoot.wide()), nullptr);
    ASSERT_TRUE(other.SaveChange());
    ASSERT_TRUE(other.UploadProj(id, otherRoot.wide(), true, nullptr));
    const QString guid = QString::fromStdWString(id.GetText());
    FakeProjectInfo listed;
    HalvoSDK::TSceneProjInfo record;
    record.guid = id.GetText();
    record.name = L"云端工程";
    record.customMap = {{L"deptId", L"p1"}};
    listed.server = {record};
    // The tree by department: the company, its project department with the project.
    listed.org = {L"c", L"公司", false, {}};
    listed.org.children.push_back({L"p1", L"项目部", true, {}});
    sdk.projectInfo = &listed;

    // The program folder's local projects, as a run stopped midway may have left them.
    home->UnInit();
    QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
    QFile::remove(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
    HalvoSDK::CHalvoSession session;
    session.token = L"tok-demo-0123456789";
    session.serverAddr = QString::fromStdString(server.Url()).toStdWString();
    session.sdkAddr = session.serverAddr;
    session.loginName = L"demo";
    session.isBimKit = true;
    home->Init(&sdk, session);
    ZKSmartDB::testing::ConnectManager(
        *static_cast<ZKSmartDB::CZKDBProjMgr*>(ZKSmartDB::GetIDBDirector()->GetProjMgr()), server.Url());
    window = CHomeApp::GetInstance().GetFrameWindow();
    ASSERT_TRUE(ShownWithTheKeys(window));
    tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();
    auto* cards = CHomeApp::GetInstance().GetMgr<HalvoEditor::CGridViewController>()->GetModel();

    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) != nullptr; }));
    EXPECT_EQ(Item("projectCount")->property("text").toString(), "全部工程 1");
    QQuickItem* row = Item("treeRow_" + guid);
    ASSERT_NE(Item("treeRow_c"), nullptr);
    ASSERT_NE(Item("treeRow_p1"), nullptr);
    EXPECT_LT(Item("treeRow_c")->mapToScene({0, 0}).y(), Item("treeRow_p1")->mapToScene({0, 0}).y());
    EXPECT_LT(Item("treeRow_p1")->mapToScene({0, 0}).y(), row->mapToScene({0, 0}).y()) << "the project under its department";
    // The type filter hides the scene project and keeps the count.
    Click(Item("filter_BIM"));
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) == nullptr; }));
    EXPECT_EQ(Item("projectCount")->property("text").toString(), "全部工程 1");
    Click(Item("filter_ALL"));
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) != nullptr; }));
    row = Item("treeRow_" + guid);
    // Rows with children show their arrow, expanded; the project its state.
    for (const char* department : {"treeArrow_c", "treeArrow_p1"}) {
        ASSERT_NE(Item(department), nullptr) << department;
        EXPECT_EQ(Item(department)->property("source").toUrl().toString(), "qrc:/images/bar_ic_zhankai.png");
    }
    EXPECT_NE(Item("treeState_" + guid), nullptr);
    EXPECT_EQ(Item("treeArrow_" + guid), nullptr);
    // Hovered, the row's name shows in its tool tip: once the rows' states, asked in a task of the page that
    // builds the tree again when they come, are there.
    ASSERT_TRUE(waitUntil(
        [] { return QORA::ProjectTasks::getInstance()->unfinishedOf(HalvoEditor::CAsyncWorker::kScope).isEmpty(); }));
    row = Item("treeRow_" + guid);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(x11input::move(window->mapToGlobal(row->mapToScene(QPointF(60, row->height() / 2)).toPoint())));
    // Should the row still be built again under the resting pointer, the pointer moves onto the new one.
    QPointer<QQuickItem> hovered = row;
    qreal hoverX = 60;
    EXPECT_TRUE(waitUntil([&] {
        if (!hovered) {
            hovered = Item("treeRow_" + guid);
            hoverX = hoverX == 60 ? 61 : 60;
            if (hovered)
                x11input::move(window->mapToGlobal(hovered->mapToScene(QPointF(hoverX, hovered->height() / 2)).toPoint()));
        }
        return ToolTipShows("云端工程");
    }));
    row = Item("treeRow_" + guid);
    ASSERT_NE(row, nullptr);
    // A double click downloads the server project, and the information card does not open.
    ASSERT_TRUE(x11input::doubleClick(window->mapToGlobal(row->mapToScene(QPointF(60, row->height() / 2)).toPoint())));
    ASSERT_TRUE(waitUntil([&] {
        HalvoEditor::CGridViewData* card = cards->getDataByGuid(guid);
        return card && card->dealState() == HalvoEditor::CGridViewData::DS_NonState &&
               card->stateType() == HalvoEditor::CGridViewData::ST_SynchroState;
    }));
    ASSERT_TRUE(waitUntil([&] { return Item("card_" + guid) != nullptr; }));
    QQuickItem* card = Item("card_" + guid);
    EXPECT_EQ(Item("cardName_" + guid)->property("text").toString(), "云端工程");
    EXPECT_EQ(Item("cardState_" + guid)->property("source").toUrl().toString(), "qrc:/images/state_ic_matched.png");
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(card->mapToScene(QPointF(4, 150)).toPoint()), QColor("#2d3345")));
    EXPECT_TRUE(QDir(HalvoEditor::GetAppDataDir() + "/proj_" + guid).exists());
    EXPECT_FALSE(waitUntil([&] { return Item("infoCardDialog")->isVisible(); }, 1000)) << "opened by the double click";
    EXPECT_TRUE(ShowsAt(ContentPoint(window->width() / 2, 300), kPageColour));

    // The information card of the local copy, shown by a single click once no second click came: its name
    // edited and confirmed.
    row = Item("treeRow_" + guid);
    UserClick(row);
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(row->mapToScene(QPointF(row->width() - 60, 4)).toPoint()), QColor("#2d3345")))
        << "the project's row selected";
    ASSERT_TRUE(waitUntil([&] { return Item("infoCardDialog")->isVisible() && Item("infoRow_工程名称"); }));
    QQuickItem* nameRow = Item("infoRow_工程名称");
    EXPECT_EQ(nameRow->property("text").toString(), "云端工程");
    EXPECT_TRUE(Item("infoRow_工程类型")->property("readOnly").toBool());
    ASSERT_TRUE(ShownWithTheKeys(window));
    UserClick(nameRow);
    ASSERT_TRUE(waitUntil([&] { return nameRow->hasActiveFocus(); }));
    ASSERT_TRUE(x11input::key("End"));
    ASSERT_TRUE(x11input::type("X2"));
    ASSERT_TRUE(waitUntil([&] { return nameRow->property("text").toString().endsWith("X2"); }));
    const QString typed = nameRow->property("text").toString();
    // What the card does not show stays as it was: the centre's height.
    auto* projects = CHomeApp::GetInstance().GetMgr<HalvoEditor::CProjectMgr>();
    {
        ZKSmartDB::IZKDBProj* local = projects->GetProj(guid);
        ASSERT_NE(local, nullptr);
        const auto centre = local->GetGeoCenter();
        local->SetGeoCenter({centre.GetX(), centre.GetY(), 12.5});
        ASSERT_TRUE(projects->SaveChange());
    }
    Click(Item("infoCardConfirm"));
    ASSERT_TRUE(waitUntil([&] { return Item("cardName_" + guid)->property("text").toString() == "云端工程X2"; }))
        << "the name row held \"" << typed.toStdString() << "\"; the window active: " << window->isActive();
    EXPECT_FALSE(Item("infoCardDialog")->isVisible());
    {
        ZKSmartDB::IZKDBProj* local = projects->GetProj(guid);
        ASSERT_NE(local, nullptr);
        EXPECT_DOUBLE_EQ(local->GetGeoCenter().GetZ(), 12.5);
        projects->CloseProject(guid);
    }

    // The type filter hides the scene project's card as well, the filter of all types shows it again.
    Click(Item("filter_BIM"));
    EXPECT_TRUE(waitUntil([&] { return Item("card_" + guid) == nullptr; }));
    Click(Item("filter_ALL"));
    ASSERT_TRUE(waitUntil([&] { return Item("card_" + guid) != nullptr; }));
    // Its local data deleted from its information card (the card itself has no delete), after the question.
    EXPECT_EQ(Item("cardDelete_" + guid), nullptr);
    DeleteThroughInfoCard(guid);
    ASSERT_TRUE(waitUntil([&] { return !cards->isContain(guid); }));
    EXPECT_FALSE(Item("infoCardDialog")->isVisible());
    EXPECT_FALSE(QDir(HalvoEditor::GetAppDataDir() + "/proj_" + guid).exists());
    EXPECT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) != nullptr; })) << "the server copy stays listed";

    // A new project from the dialog, with the province of the region list, in the department clicked
    // before, then uploaded.
    // A click on a department with rows selects it and collapses it.
    UserClick(Item("treeRow_p1"));
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) == nullptr; }));
    EXPECT_EQ(Item("treeArrow_p1")->property("source").toUrl().toString(), "qrc:/images/bar_ic_shouqi.png");
    Click(Item("newProjectButton"));
    ASSERT_TRUE(waitUntil([&] { return Item("newProjectDialog")->isVisible(); }));
    for (const char key : std::string("Alpha")) QTest::keyClick(window, key);
    for (const char* region : {"region_110000", "region_110100", "region_110101"}) {
        ASSERT_TRUE(waitUntil([&] { return Item(region) != nullptr; })) << region;
        Click(Item(region));
    }
    // The IoT asset number and the globe configuration typed into their fields.
    for (const auto& entry : {std::pair<const char*, std::string>{"newProjectIot", "IOT7"},
                              std::pair<const char*, std::string>{"newProjectEarth", "EarthA"}}) {
        const char* field = entry.first;
        const std::string& text = entry.second;
        UserClick(Item(field));
        ASSERT_TRUE(waitUntil([&] { return Item(field)->hasActiveFocus(); })) << field;
        for (const char key : text) QTest::keyClick(window, key);
        EXPECT_EQ(Item(field)->property("text").toString().toStdString(), text);
    }
    Click(Item("newProjectConfirm"));
    ASSERT_TRUE(waitUntil([&] { return cards->count() == 1; }));
    const QString created = cards->getProjectInfoData(0)->guid();
    EXPECT_EQ(cards->getProjectInfoData(0)->name(), "Alpha");
    {
        auto* projects = CHomeApp::GetInstance().GetMgr<HalvoEditor::CProjectMgr>();
        ZKSmartDB::IZKDBProj* project = projects->GetProj(created);
        ASSERT_NE(project, nullptr);
        HalvoEditor::SProjectInfoData region;
        ASSERT_TRUE(projects->GetBelongsRegion(project, region));
        EXPECT_EQ(QStringList({region.provinceId, region.provinceName, region.cityId, region.cityName,
                               region.regionId, region.regionName}),
                  QStringList({"110000", "Beijing", "110100", "Beijing City", "110101", "Dongcheng"}));
        EXPECT_DOUBLE_EQ(project->GetGeoCenter().GetX(), 116.42) << "the county's position";
        QMap<QString, QString> attributes;
        projects->GetExtendedAttr(project, attributes);
        EXPECT_EQ(attributes.value("deptId"), "p1");
        EXPECT_EQ(QString::fromStdWString(project->GetCode()), "IOT7");
        EXPECT_EQ(QString::fromStdWString(project->GetParam(L"basemap")), "EarthA");
    }
    UserClick(Item("treeRow_p1"));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* department = Item("treeRow_p1");
        QQuickItem* project = Item("treeRow_" + created);
        return project && department->mapToScene({0, 0}).y() < project->mapToScene({0, 0}).y();
    })) << "listed under its department";
    EXPECT_NE(Item("treeRow_" + guid), nullptr) << "expanded again";
    EXPECT_EQ(cards->getProjectInfoData(0)->stateType(), HalvoEditor::CGridViewData::ST_LocalState);
    ASSERT_TRUE(waitUntil([&] { return Item("cardUpload_" + created) != nullptr; }));
    Click(Item("cardUpload_" + created));
    ASSERT_TRUE(waitUntil([&] {
        HalvoEditor::CGridViewData* card = cards->getDataByGuid(created);
        return card && card->dealState() == HalvoEditor::CGridViewData::DS_NonState &&
               card->stateType() == HalvoEditor::CGridViewData::ST_SynchroState;
    }));
    EXPECT_EQ(Item("cardState_" + created)->property("source").toUrl().toString(), "qrc:/images/state_ic_matched.png");
    const web::json::value found = LocalCloud::testing::JsonOf(server.Send(
        "GET", "/v1.0/service/bp/project/find?id=" + created.toStdString() + "&access_token=tok-demo-0123456789"));
    ASSERT_TRUE(found.has_field("data")) << "the service has the new project";
    EXPECT_EQ(found.at("data").at("name").as_string(), "Alpha");
    // The finished upload says so; its tip's button closes it.
    QObject* tip = window->rootObject()->findChild<QObject*>("tipDialog");
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tip->property("opened").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), "工程“Alpha”已上传到服务器");
    Click(tip->findChild<QQuickItem*>("yesButton"));
    ASSERT_TRUE(waitUntil([&] { return !tip->property("visible").toBool(); }));
    // The search box keeps the rows whose name holds the text, with their departments.
    UserClick(Item("projectSearch"));
    ASSERT_TRUE(x11input::type("alp"));
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) == nullptr; }));
    EXPECT_NE(Item("treeRow_" + created), nullptr);
    EXPECT_NE(Item("treeRow_p1"), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(x11input::key("BackSpace"));
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + guid) != nullptr; }));

    // A project new on the service shows once the list is refreshed.
    HalvoSDK::TSceneProjInfo later;
    later.guid = L"d0e1f2a3-0000-4000-8000-000000000043";
    later.name = L"新到工程";
    later.customMap = {{L"deptId", L"p1"}};
    listed.server.push_back(later);
    EXPECT_EQ(Item("treeRow_d0e1f2a3-0000-4000-8000-000000000043"), nullptr);
    UserClick(Item("refreshTreeButton"));
    EXPECT_TRUE(waitUntil([&] { return Item("treeRow_d0e1f2a3-0000-4000-8000-000000000043") != nullptr; }));

    DeleteThroughInfoCard(created);
    ASSERT_TRUE(waitUntil([&] { return !cards->isContain(created); }));
    sdk.projectInfo = nullptr;
}

// The new-project dialog's type chosen by a click: a BIM project, without a
// region, on its card; opened in a tab, whose request for a new BIM project
// brings the home page to the front with the dialog in its BIM-project mode.
TEST_F(HomeWindow, TheDialogCreatesABimProjectAndATabsRequestOpensItForAnother) {
    home->UnInit();
    QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
    QFile::remove(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
    SetUp();
    auto* cards = CHomeApp::GetInstance().GetMgr<HalvoEditor::CGridViewController>()->GetModel();
    auto face = [&](const QString& name) {
        return window->mapToGlobal(Item(name)->mapToScene(QPointF(4, 4)).toPoint());
    };

    Click(Item("newProjectButton"));
    QQuickItem* dialog = Item("newProjectDialog");
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(ShowsAt(face("newProjectType_CIM"), QColor("#3d7bf7"))) << "a scene project at first";
    EXPECT_TRUE(Item("newProjectRegions")->isVisible());
    Click(Item("newProjectType_BIM"));
    EXPECT_TRUE(ShowsAt(face("newProjectType_BIM"), QColor("#3d7bf7")));
    EXPECT_TRUE(ShowsAt(face("newProjectType_CIM"), QColor("#1f2330")));
    EXPECT_FALSE(Item("newProjectRegions")->isVisible()) << "no region lists for a BIM project";
    for (const char key : std::string("Tower")) QTest::keyClick(window, key);
    Click(Item("newProjectConfirm"));
    ASSERT_TRUE(waitUntil([&] { return cards->count() == 1; }));
    EXPECT_FALSE(dialog->isVisible());
    // Without a service the project is kept on this computer only, which a tip says.
    QObject* tip = window->rootObject()->findChild<QObject*>("tipDialog");
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tip->property("opened").toBool(); }));
    EXPECT_TRUE(tip->property("text").toString().startsWith("无法连接服务器，工程“Tower”只保存在本地"))
        << tip->property("text").toString().toStdString();
    Click(tip->findChild<QQuickItem*>("yesButton"));
    ASSERT_TRUE(waitUntil([&] { return !tip->property("visible").toBool(); }));
    EXPECT_EQ(cards->getProjectInfoData(0)->stateType(), HalvoEditor::CGridViewData::ST_LocalState);
    const QString guid = cards->getProjectInfoData(0)->guid();
    EXPECT_EQ(cards->getProjectInfoData(0)->name(), "Tower");
    EXPECT_EQ(cards->getProjectInfoData(0)->projType(), "BIM");
    {
        auto* projects = CHomeApp::GetInstance().GetMgr<HalvoEditor::CProjectMgr>();
        ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetType(), L"BIM");
        HalvoEditor::SProjectInfoData region;
        EXPECT_FALSE(projects->GetBelongsRegion(project, region));
    }

    // Its card's double click opens it in a tab of a BIM project.
    ASSERT_TRUE(waitUntil([&] { return Item("card_" + guid) != nullptr; }));
    QTest::mouseDClick(window, Qt::LeftButton, {}, Item("card_" + guid)->mapToScene(QPointF(112, 60)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return tabs->GetCurrentTab() == guid; }));
    const QColor tabColour("#" + guid.left(6));
    ASSERT_TRUE(ShowsAt(ContentPoint(300, 300), tabColour));
    QJsonObject args;
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& line : TabLines(log))
            if (line.value("args").toObject().value("tabName") == guid) args = line.value("args").toObject();
        return !args.isEmpty();
    }));
    EXPECT_EQ(args.value("projMode").toString(), "BIM");
    // Its window shows before it connects: a message to it waits for its channel.
    ASSERT_TRUE(waitUntil([&] { return log.count("received winid") == 1; }));

    // The tab asks for a new BIM project: the home page in front, the dialog in its BIM mode.
    sdk.messages.Info("CreateBimProj");
    ASSERT_TRUE(waitUntil([&] { return tabs->GetCurrentTab() == "main"; }));
    EXPECT_TRUE(ShowsAt(ContentPoint(300, 300), kPageColour));
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(ShowsAt(face("newProjectType_BIM"), QColor("#3d7bf7")));
    EXPECT_FALSE(Item("newProjectRegions")->isVisible());
    EXPECT_EQ(Item("newProjectName")->property("text").toString(), "");

    UserClick(Item("newProjectCancel"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

    // Open in its tab, the project is neither removed nor deleted under it, and the tip says why.
    const QString folder = HalvoEditor::GetAppDataDir() + "/proj_" + guid;
    const QString openTip = "工程“Tower”正在编辑中，请先关闭它的编辑页";
    UserClick(Item("cardRemove_" + guid));
    ASSERT_TRUE(waitUntil([&] { return tip->property("opened").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), openTip);
    Answer("tipDialog", "yesButton");
    UserClick(Item("cardInfo_" + guid));
    ASSERT_TRUE(waitUntil([&] { QQuickItem* button = Item("infoCardDelete"); return button && button->isVisible(); }));
    UserClick(Item("infoCardDelete"));
    ASSERT_TRUE(waitUntil([&] { return tip->property("opened").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), openTip);
    Answer("tipDialog", "yesButton");
    EXPECT_TRUE(cards->isContain(guid));
    EXPECT_TRUE(QDir(folder).exists());
    UserClick(Item("infoCardConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !Item("infoCardDialog")->isVisible(); }));

    // Its tab closed, removing the project the server does not have asks first: no keeps it, yes deletes it.
    Click(Item("tabCloseButton_" + guid));
    ASSERT_TRUE(waitUntil([&] { return tabs->GetTab()->tabList().isEmpty() && !tabs->IsTabOpen(guid); }));
    UserClick(Item("cardRemove_" + guid));
    ASSERT_TRUE(waitUntil([&] { return PopupText("removalQuestion").startsWith("工程“Tower”未上传到服务器，移除后"); }));
    Answer("removalQuestion", "noButton");
    EXPECT_TRUE(cards->isContain(guid));
    EXPECT_TRUE(QDir(folder).exists());
    const QPoint cardFace = window->mapToGlobal(Item("card_" + guid)->mapToScene(QPointF(4, 150)).toPoint());
    EXPECT_TRUE(ShowsAt(cardFace, QColor("#2d3345")));
    UserClick(Item("cardRemove_" + guid));
    Answer("removalQuestion", "yesButton");
    EXPECT_TRUE(waitUntil([&] { return !cards->isContain(guid); }));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(ShowsAt(cardFace, kPageColour)) << "the card is gone from the screen";
}

}  // namespace

namespace {

TEST_F(HomeWindow, ABimProjectsPackageIsConvertedOnTheServiceFromItsCardAndItsFailureShown) {
    std::string seed = LocalCloud::testing::TestSeed();
    seed.insert(seed.rfind('}'), R"(,"config":{"vxmMode":"manual"})");
    LocalCloud::testing::ServerProcess server(seed);
    ASSERT_TRUE(server.Started()) << server.Error();
    TempDir packages("home-window-vxm");
    const QString package = MakeVxmPackage(QString::fromStdString(packages.path().string()), "Hall.vxm");
    ASSERT_FALSE(package.isEmpty());
    FakeProjectInfo org;
    org.org = {L"d1", L"HQ", false, {}};
    sdk.projectInfo = &org;

    // The feature switched on, the window on the service.
    home->UnInit();
    QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
    QFile::remove(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
    QFile config(HalvoEditor::GetAppDir() + "/WebConvert.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"using":"1"})");
    config.close();
    HalvoSDK::CHalvoSession session;
    session.token = L"tok-demo-0123456789";
    session.serverAddr = QString::fromStdString(server.Url()).toStdWString();
    session.sdkAddr = session.serverAddr;
    session.loginName = L"demo";
    home->Init(&sdk, session);
    QFile::remove(config.fileName());
    ZKSmartDB::testing::ConnectManager(
        *static_cast<ZKSmartDB::CZKDBProjMgr*>(ZKSmartDB::GetIDBDirector()->GetProjMgr()), server.Url());
    window = CHomeApp::GetInstance().GetFrameWindow();
    ASSERT_TRUE(ShownWithTheKeys(window));
    tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();

    // A BIM project in step with the service, on its card.
    auto* projects = CHomeApp::GetInstance().GetMgr<HalvoEditor::CProjectMgr>();
    HalvoEditor::SProjectInfoData card;
    card.name = "楼宇";
    card.type = "BIM";
    card.longitude = "116.4";
    card.latitude = "39.9";
    ZKSmartDB::IZKDBProj* project = projects->CreateProject(card);
    ASSERT_NE(project, nullptr) << projects->GetLastError().toStdString();
    const QString guid = QString::fromStdWString(project->GetGuid().GetText());
    ASSERT_TRUE(projects->UploadProject(guid, true)) << projects->GetLastError().toStdString();
    CHomeApp::GetInstance().GetMgr<HalvoEditor::CGridViewController>()->AddProjectCard(guid);
    ASSERT_TRUE(waitUntil([&] { return Item("cardConvert_" + guid) && Item("cardConvert_" + guid)->isVisible(); }));

    // The service holds a request of the dialog: a posted event is handled meanwhile; the faults cleared, it answers.
    const auto failNext = [&](const char* route, const char* fault) {
        return server.Admin("POST", "/_admin/faults",
                            std::string(R"({"method":"GET","pathPrefix":")") + route + R"(","count":1,)" + fault + "}")
                   .status == 200;
    };
    const auto oneHeld = [&] {
        return waitUntil([&] {
            return LocalCloud::testing::JsonOf(server.Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer() == 0;
        }, 20000);
    };
    const auto postedEventHandled = [] {
        QObject receiver;
        bool handled = false;
        QMetaObject::invokeMethod(&receiver, [&] { handled = true; }, Qt::QueuedConnection);
        return waitUntil([&] { return handled; }, 5000);
    };
    const auto release = [&] { ASSERT_EQ(server.Admin("DELETE", "/_admin/faults").status, 200); };
    constexpr const char* conversionsRoute = "/v1.0/service/rf/vxm/trans/bim";
    constexpr const char* cancelRoute = "/v1.0/service/rf/vxm/cancel";

    QQuickItem* dialog = Item("serviceConvertDialog");
    ASSERT_TRUE(failNext(conversionsRoute, R"("holdMs":60000)"));
    Click(Item("cardConvert_" + guid));
    ASSERT_TRUE(oneHeld()) << "the dialog's first list reached the service";
    EXPECT_TRUE(postedEventHandled());
    EXPECT_FALSE(dialog->isVisible()) << "the dialog waits for the held list";
    release();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    Click(Item("convertPackagePath"));
    for (const QChar key : package) QTest::keyClick(window, key.toLatin1());
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(Item("convertAdd")->mapToScene({8, 8}).toPoint()), QColor("#3d7bf7")))
        << "a path makes the add button usable";
    Click(Item("convertAdd"));
    auto textOf = [&](const QString& name) { return Item(name) ? Item(name)->property("text").toString() : QString(); };
    ASSERT_TRUE(waitUntil([&] { return textOf("convertRowText_Hall") == "vxm服务器转换排队中,排在1位"; }))
        << textOf("convertRowText_Hall").toStdString();
    EXPECT_EQ(textOf("cardTip_" + guid), "共有1个文件转化中,\n你的第一个文件排在第1位.");
    // The search box lists the row; one still converting is shown but not chosen for an update.
    UserClick(Item("convertSearch"));
    ASSERT_TRUE(x11input::type("hal"));
    ASSERT_TRUE(waitUntil([&] { return Item("convertMatch_Hall") != nullptr; }));
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(Item("convertMatch_Hall")->mapToScene({190, 4}).toPoint()), QColor("#3d4a66")));
    UserClick(Item("convertMatch_Hall"));
    ASSERT_TRUE(waitUntil([&] { return Item("convertMatch_Hall") == nullptr; }));
    EXPECT_EQ(dialog->property("selectedGuid").toString(), "");

    // The service fails it with a reason; the next poll shows it on the row, the list and the card.
    auto* conversions = CHomeApp::GetInstance().GetMgr<HalvoEditor::CServiceConvertMgr>();
    HalvoEditor::CVxmConvertModel* rows = conversions->GetModel();
    const QString id = rows->data(rows->index(0), Qt::UserRole).value<HalvoEditor::CVxmConvertData*>()->guid();
    ASSERT_EQ(server.Admin("POST", "/_admin/vxm/" + id.toStdString(), R"({"status":"4","msg":"bad geometry"})").status,
              200);
    // The open dialog's poll, running every 30 s, brought forward.
    QTimer& poll = conversions->OpenProjectTimer();
    ASSERT_TRUE(poll.isActive());
    EXPECT_EQ(poll.interval(), HalvoEditor::CServiceConvertMgr::kOpenProjectMs);
    poll.setInterval(0);
    ASSERT_TRUE(waitUntil([&] { return textOf("convertRowText_Hall") == "vxm转换失败 bad geometry"; }));
    EXPECT_EQ(poll.interval(), HalvoEditor::CServiceConvertMgr::kOpenProjectMs) << "it waits its interval again";
    EXPECT_EQ(textOf("cardTip_" + guid), "1个文件转换失败");
    QQuickItem* failures = Item("convertFailures");
    ASSERT_NE(failures, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        const QList<QQuickItem*> lines = failures->childItems();
        return std::any_of(lines.begin(), lines.end(), [](QQuickItem* line) {
            return line->property("text").toString().startsWith("Hall ") &&
                   line->property("text").toString().endsWith(" bad geometry");
        });
    }));

    // A delete is asked first; a refused cancel shows its reason in the dialog and keeps the row.
    UserClick(Item("convertDelete_Hall"));
    Answer("convertDeleteQuestion", "noButton");
    EXPECT_TRUE(postedEventHandled());
    EXPECT_NE(Item("convertRow_Hall"), nullptr) << "a delete answered no deletes nothing";
    ASSERT_TRUE(failNext(cancelRoute, R"("status":503)"));
    UserClick(Item("convertDelete_Hall"));
    EXPECT_EQ(PopupText("convertDeleteQuestion"), "确定删除模型“Hall”？");
    Answer("convertDeleteQuestion", "yesButton");
    ASSERT_TRUE(waitUntil([&] { return textOf("convertDialogFailure").startsWith("删除失败：delVxmConvert faild:"); }))
        << textOf("convertDialogFailure").toStdString();
    EXPECT_NE(Item("convertRow_Hall"), nullptr);

    // The service holds the cancel: the window goes on and the row stays until the answer.
    ASSERT_TRUE(failNext(cancelRoute, R"("holdMs":60000)"));
    UserClick(Item("convertDelete_Hall"));
    Answer("convertDeleteQuestion", "yesButton");
    ASSERT_TRUE(oneHeld()) << "the cancel reached the service";
    EXPECT_TRUE(postedEventHandled());
    EXPECT_NE(Item("convertRow_Hall"), nullptr) << "the row waits for the held cancel";
    EXPECT_TRUE(dialog->property("deleting").toBool());
    release();
    ASSERT_TRUE(waitUntil([&] { return Item("convertRow_Hall") == nullptr; }));
    EXPECT_EQ(textOf("convertDialogFailure"), "") << "the refresh after the delete succeeded";
    EXPECT_EQ(textOf("cardTip_" + guid), "");

    // Closing leaves the project at once; the service's answer for the cards comes after.
    ASSERT_TRUE(failNext(conversionsRoute, R"("holdMs":60000)"));
    Click(Item("convertClose"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(conversions->GetCurBimProj().isEmpty());
    ASSERT_TRUE(oneHeld()) << "the cards' list reached the service";
    EXPECT_TRUE(postedEventHandled());
    release();
    ASSERT_TRUE(waitUntil(
        [] { return QORA::ProjectTasks::getInstance()->unfinishedOf(HalvoEditor::CAsyncWorker::kScope).isEmpty(); }));
    sdk.projectInfo = nullptr;
}

}  // namespace

// A local BIM project's models and floors: the information card's model list
// converts a project-data package typed into its file field (the converter
// beside the test program) and replaces it, the floor dialog matches the
// package's floors and stores them, and the model is detached.
namespace {

constexpr int kConvertTimeoutMs = 120000;

// Typed into the window's focus item one character at a time, other than ASCII too.
void TypeText(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Waits for the named item to show, then clicks it.
bool ClickNamed(QQuickView* window, const QString& name) {
    auto item = [&] { return FindItem(window->contentItem(), name); };
    if (!waitUntil([&] { return item() && item()->isVisible(); }, 10000)) return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, item()->mapToScene(QPointF(item()->width() / 2, item()->height() / 2)).toPoint());
    return true;
}

bool DoubleClickNamed(QQuickView* window, const QString& name) {
    auto item = [&] { return FindItem(window->contentItem(), name); };
    if (!waitUntil([&] { return item() != nullptr; }, 10000)) return false;
    QTest::mouseDClick(window, Qt::LeftButton, {}, item()->mapToScene(QPointF(item()->width() / 2, item()->height() / 2)).toPoint());
    return true;
}

// Replaces the field's text by typing.
bool TypeInto(QQuickView* window, const QString& field, const QString& text) {
    if (!ClickNamed(window, field)) return false;
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    TypeText(window, text);
    return FindItem(window->contentItem(), field)->property("text").toString() == text;
}

QStringList ModelUids(const HalvoEditor::CBimMgr& bim) {
    QStringList uids;
    for (QObject* object : bim.projList()) uids.append(qobject_cast<HalvoEditor::CBimMgr::State*>(object)->uid());
    return uids;
}

// The uid of the listed model that is not among the known ones.
QString NewModelUid(const HalvoEditor::CBimMgr& bim, const QStringList& known) {
    for (const QString& uid : ModelUids(bim))
        if (!known.contains(uid)) return uid;
    return QString();
}

// Removes the registry files kept aside when they could not be read.
void RemoveKeptRegistries() {
    for (const QString& kept : QDir(HalvoEditor::GetAppDir()).entryList({"ProjectConfig.json?*"}, QDir::Files))
        QFile::remove(HalvoEditor::GetAppDir() + "/" + kept);
}

TEST_F(HomeWindow, BimModelsAreConvertedReplacedAndDetachedAndTheirFloorsMatchedInTheDialog) {
    // The home page restarted on a program folder with one local BIM project;
    // its unreadable registry is rebuilt from the project folders.
    const QString project = QString::fromStdWString(ZKSmartDB::testing::TestGuid(61).GetText());
    TempDir inputs("home-bim-window");
    home->UnInit();
    RemoveKeptRegistries();
    QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
    QFile registry(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write("-");
    registry.close();
    {
        ZKSmartDB::CZKDBProjMgr maker;
        maker.SetUpdateOnOpen(false);
        ASSERT_NE(maker.CreateProj(ZKSmartDB::testing::TestGuid(61), L"楼宇", L"BIM", {},
                                   HalvoEditor::GetAppDataDir().toStdWString()),
                  nullptr);
        ASSERT_TRUE(maker.SaveChange());
    }
    ASSERT_NO_FATAL_FAILURE(Start(UnreachableSession()));
    HalvoEditor::CBimMgr* bim = CHomeApp::GetInstance().GetMgr<HalvoEditor::CBimMgr>();
    ASSERT_NE(bim, nullptr);
    auto stateText = [&](const QString& uid) {
        QQuickItem* text = Item("bimModelState_" + uid);
        return text ? text->property("text").toString() : QString();
    };
    auto converted = [&](const QString& uid) {
        return waitUntil([&] { return stateText(uid) == "已转换" && !bim->isConverting(); }, kConvertTimeoutMs);
    };
    auto rowShows = [&](const QString& name, const QColor& colour) {
        return waitUntil([&] {
            QQuickItem* item = Item(name);
            return item && ScreenAt(window->mapToGlobal(item->mapToScene(QPointF(3, 3)).toPoint())) == colour;
        });
    };

    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + project) != nullptr; }));
    ASSERT_TRUE(ClickNamed(window, "treeRow_" + project));
    ASSERT_TRUE(waitUntil([&] { return Item("infoCardModels") && Item("infoCardModels")->isVisible(); }));
    ASSERT_TRUE(ClickNamed(window, "infoCardModels"));
    ASSERT_TRUE(waitUntil([&] { return Item("bimModelDialog")->isVisible(); }));
    EXPECT_EQ(bim->currentBimGuid(), project);
    EXPECT_FALSE(Item("bimAddFbx")->isEnabled()) << "no file typed yet";

    ZKSmartDB::testing::SZkgCityBlock block;
    ImportTest::SPackageFiles files;
    files.comps = block.Components();
    const QString package =
        QString::fromStdWString(ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "tower", files)));
    ASSERT_TRUE(TypeInto(window, "bimModelFile", package));
    // Converted as a plain model, chosen from the modes.
    EXPECT_TRUE(rowShows("bimMode_0", QColor("#3d7bf7"))) << "a level model, balanced, unless chosen";
    ASSERT_TRUE(ClickNamed(window, "bimMode_2"));
    EXPECT_TRUE(rowShows("bimMode_2", QColor("#3d7bf7")));
    ASSERT_TRUE(ClickNamed(window, "bimAddVxm"));
    const QString first = NewModelUid(*bim, {});
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(Item("bimModelConfirm")->isEnabled()) << "closed only once the conversion ends";
    ASSERT_TRUE(converted(first)) << stateText(first).toStdString();
    {
        QQuickItem* icon = FindItem(Item("bimModel_" + first), "bimModelIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("source").toUrl().toString(), "qrc:/images/bar_ic_bim.png") << "a plain model";
    }
    ASSERT_TRUE(ClickNamed(window, "bimMode_0"));

    EXPECT_FALSE(Item("bimReplace")->isEnabled()) << "no model selected";
    ASSERT_TRUE(waitUntil([&] { return !ConverterRuns(first); }, kConvertTimeoutMs)) << "its converter has ended";
    ASSERT_TRUE(ClickNamed(window, "bimModel_" + first));
    EXPECT_TRUE(rowShows("bimModel_" + first, QColor("#3d7bf7"))) << "the selected row";
    ASSERT_TRUE(waitUntil([&] { return Item("bimReplace")->isEnabled(); }));
    ASSERT_TRUE(ClickNamed(window, "bimReplace"));
    const QString package2 = NewModelUid(*bim, {first});
    ASSERT_FALSE(package2.isEmpty());
    EXPECT_FALSE(ModelUids(*bim).contains(first));
    ASSERT_TRUE(converted(package2)) << stateText(package2).toStdString();
    {
        QQuickItem* icon = FindItem(Item("bimModel_" + package2), "bimModelIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("source").toUrl().toString(), "qrc:/images/bar_ic_scene.png") << "a level model";
    }

    EXPECT_EQ(ModelUids(*bim), QStringList{package2});

    // The floors: the package's real floors, all matched to floors of their own names.
    ASSERT_TRUE(ClickNamed(window, "bimFloorMatch"));
    ASSERT_TRUE(waitUntil([&] { return Item("floorMatchDialog")->isVisible() && Item("floorRow_1"); }));
    EXPECT_EQ(Item("floorModelBox")->property("displayText").toString(), "tower");
    ASSERT_TRUE(ClickNamed(window, "floorRow_0"));
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") != nullptr; }));
    ASSERT_TRUE(DoubleClickNamed(window, "projFloor_F1")) << "unmatched from the first floor";
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") == nullptr; }));
    ASSERT_TRUE(ClickNamed(window, "floorAdd"));
    ASSERT_TRUE(waitUntil([&] { return Item("floorNameDialog")->isVisible(); }));
    ASSERT_TRUE(ClickNamed(window, "floorNameConfirm"));
    EXPECT_EQ(Item("floorNameError")->property("text").toString(), "楼层名不能为空");
    TypeText(window, "F2");
    ASSERT_TRUE(ClickNamed(window, "floorNameConfirm"));
    EXPECT_EQ(Item("floorNameError")->property("text").toString(), "楼层名重复");
    ASSERT_TRUE(TypeInto(window, "floorNameInput", "顶层"));
    ASSERT_TRUE(ClickNamed(window, "floorNameConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !Item("floorNameDialog")->isVisible() && Item("floorRow_2"); }));
    ASSERT_TRUE(ClickNamed(window, "floorRow_1"));
    ASSERT_TRUE(DoubleClickNamed(window, "projFloor_F1")) << "matched to the new floor";
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") != nullptr; }));
    ASSERT_TRUE(ClickNamed(window, "floorUp"));
    ASSERT_TRUE(ClickNamed(window, "floorMatchConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !Item("floorMatchDialog")->isVisible(); }));

    const auto stored = CHomeApp::GetInstance().GetMgr<HalvoEditor::CFloorInfoMgr>()->GetMatchedFloorInfo(project);
    ASSERT_EQ(stored.size(), 2) << "the emptied first floor left out";
    EXPECT_EQ(stored[0].floorName, "顶层");
    EXPECT_EQ(stored[0].mapping, (QMap<QString, QStringList>{{package2, {"F1"}}}));
    EXPECT_EQ(stored[1].floorName, "F2");

    // Reopened it shows the stored floors; renamed, moved and reset, then cancelled, nothing is stored.
    ASSERT_TRUE(ClickNamed(window, "bimFloorMatch"));
    ASSERT_TRUE(waitUntil([&] { return Item("floorMatchDialog")->isVisible() && Item("floorRow_1"); }));
    EXPECT_EQ(Item("floorRow_2"), nullptr);
    ASSERT_TRUE(ClickNamed(window, "floorRow_0"));
    ASSERT_TRUE(ClickNamed(window, "floorEdit"));
    ASSERT_TRUE(TypeInto(window, "floorNameInput", "屋顶"));
    ASSERT_TRUE(ClickNamed(window, "floorNameConfirm"));
    ASSERT_TRUE(ClickNamed(window, "floorDown"));
    auto* floorRows = CHomeApp::GetInstance().GetMgr<HalvoEditor::CFloorMatchedCtrl>()->GetFloorModel();
    ASSERT_TRUE(waitUntil([&] { return floorRows->getAllFloorRows().value(1).floorName == "屋顶"; }));
    EXPECT_TRUE(rowShows("floorRow_1", QColor("#3d7bf7"))) << "the moved floor stays selected";
    ASSERT_TRUE(ClickNamed(window, "floorMatchReset"));
    ASSERT_TRUE(waitUntil([&] { return floorRows->getAllFloorRows().value(0).floorName == "F1"; }));
    ASSERT_TRUE(ClickNamed(window, "floorMatchCancel"));
    EXPECT_EQ(CHomeApp::GetInstance().GetMgr<HalvoEditor::CFloorInfoMgr>()->GetMatchedFloorInfo(project).size(), 2);

    // Dismissed with its cancel button, the list forgets the project's entries.
    ASSERT_TRUE(ClickNamed(window, "bimModelCancel"));
    EXPECT_FALSE(Item("bimModelDialog")->isVisible());
    EXPECT_TRUE(bim->projList().isEmpty());
    ASSERT_TRUE(ClickNamed(window, "infoCardModels"));
    ASSERT_TRUE(waitUntil([&] { return Item("bimModel_" + package2) != nullptr; })) << "read again from the store";
    EXPECT_FALSE(Item("bimRemove")->isEnabled()) << "no model selected";
    ASSERT_TRUE(ClickNamed(window, "bimModel_" + package2));
    ASSERT_TRUE(waitUntil([&] { return Item("bimRemove")->isEnabled(); })) << "the model selected";
    ASSERT_TRUE(ClickNamed(window, "bimRemove"));
    ASSERT_TRUE(waitUntil([&] { return Item("bimModel_" + package2) == nullptr; }));
    EXPECT_TRUE(bim->projList().isEmpty());
    ASSERT_TRUE(ClickNamed(window, "bimModelConfirm"));
    EXPECT_FALSE(Item("bimModelDialog")->isVisible());
    RemoveKeptRegistries();
}

// A local project whose data an older program wrote: its card links the
// upgrade, which runs once clicked; afterwards the project opens and the link goes.
TEST_F(HomeWindow, AProjectWithOldDataIsUpgradedFromTheLinkOnItsCard) {
    const ZKSmartFormat::SZKFTGuid id = ZKSmartDB::testing::TestGuid(71);
    const QString project = QString::fromStdWString(id.GetText());
    home->UnInit();
    RemoveKeptRegistries();
    QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
    // The smallest store the check takes for old: a scene project's row of data version 2.
    StoreFixture::Json row = StoreFixture::Parsed(L"{\"name\":\"旧城\",\"type\":\"CIM\",\"dataVersion\":2}");
    row[L"id"] = id.GetText();
    ASSERT_TRUE(StoreFixture::WriteStore(HalvoEditor::GetAppDataDir().toStdWString(), id, row));
    QJsonArray entries;
    HalvoEditor::EncodeJsonArray(
        QJsonArray{QJsonObject{{"guid", project}, {"name", "旧城"}, {"customMap", QJsonObject()}}}, entries);
    QFile registry(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(QJsonDocument(entries).toJson());
    registry.close();
    ASSERT_NO_FATAL_FAILURE(Start(UnreachableSession()));
    auto* projects = CHomeApp::GetInstance().GetMgr<HalvoEditor::CProjectMgr>();
    auto* cards = CHomeApp::GetInstance().GetMgr<HalvoEditor::CGridViewController>()->GetModel();

    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* link = Item("cardUpgrade_" + project);
        return link && link->isVisible();
    }));
    QQuickItem* link = Item("cardUpgrade_" + project);
    EXPECT_EQ(link->property("text").toString(), "需要升级工程数据，点击升级");
    EXPECT_EQ(Item("cardName_" + project)->property("text").toString(), "旧城");
    EXPECT_TRUE(ShowsAt(window->mapToGlobal(Item("card_" + project)->mapToScene(QPointF(4, 150)).toPoint()),
                        QColor("#2d3345")))
        << "the card on the screen";
    EXPECT_EQ(projects->GetProj(project), nullptr) << "too old to open";
    UserClick(link);
    ASSERT_TRUE(waitUntil([&] {
        HalvoEditor::CGridViewData* card = cards->getDataByGuid(project);
        return card && !card->needUpgrade() && !card->isUpgrade();
    }));
    EXPECT_FALSE(Item("cardUpgrade_" + project)->isVisible());
    EXPECT_FALSE(projects->NeedUpgrade(project));
    ZKSmartDB::IZKDBProj* upgraded = projects->GetProj(project);
    ASSERT_NE(upgraded, nullptr) << "opens once upgraded";
    EXPECT_EQ(upgraded->GetName(), L"旧城");
    EXPECT_EQ(Item("cardName_" + project)->property("text").toString(), "旧城");
    QObject* tip = window->rootObject()->findChild<QObject*>("tipDialog");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->property("visible").toBool()) << tip->property("text").toString().toStdString();
    projects->CloseProject(project);
    RemoveKeptRegistries();
}

}  // namespace
