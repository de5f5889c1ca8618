// The application object's registry and start with a session, the message
// boxes' questions and routes, the bridge to the SDK's web pages and the
// panel tree's item maps, without a window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QWebChannel>

#include <memory>
#include <vector>

#include "framework/sdk/CHalvoSession.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/CWebSDKMgr.h"
#include "plugins/home/PanelTreeItems.h"
#include "plugins/home/Prop.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CHomeApp;
using HalvoEditor::IMgrObj;

// Tests the application object's manager registry and its start with a session, then the message
// boxes and the panel tree's item maps on their own. The HomeApp tests share one process-wide
// CHomeApp, so the fixture lends it a fake SDK plug-in and empties the registry after each test.
// The small managers below write to this shared list, a positive number on starting and a negative
// one on stopping, which makes the registry's visiting order visible. The list has to be cleared
// before each sequence that is compared.
std::vector<int> g_started;

// A manager that notes its level when it starts.
template <int Level>
struct LevelMgr : IMgrObj {
    // Each Level value makes a class of its own, which is what the registry looks up; the number
    // need not equal the level the manager is added at.
    void Init() override { g_started.push_back(Level); }
    void UnInit() override { g_started.push_back(-Level); }
};

// Only the server address varies between tests; the other values are fixed so that they can be
// recognised again in the application's properties.
HalvoSDK::CHalvoSession Session(const std::wstring& serverAddr) {
    HalvoSDK::CHalvoSession session;
    session.token = L"t0k";
    session.cookies = L"c=1";
    session.serverAddr = serverAddr;
    session.sdkAddr = L"http://sdk.example";
    session.loginName = L"企业";
    session.appVer = L"2.3.1";
    return session;
}

class HomeApp : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        g_started.clear();
        app().SetSDKPlugin(&sdk);
    }
    void TearDown() override {
        // Stopping managers take their observers off the plug-in, so it has to stay set until they
        // are gone.
        app().UnInit();
        app().SetSDKPlugin(nullptr);
    }
    static CHomeApp& app() { return CHomeApp::GetInstance(); }
    FakeSdkPlugin sdk;
};

TEST_F(HomeApp, RegistryKeepsOneManagerPerLevelAndClassAndVisitsLevelsInAscendingOrder) {
    auto* replaced = app().AddMgr<LevelMgr<5>>(5);
    // Same level and same class: this manager takes the place of the first one.
    auto* kept = app().AddMgr<LevelMgr<5>>(5);
    app().AddMgr<LevelMgr<6>>(6);
    app().AddMgr<LevelMgr<3>>(3);
    auto* lower = app().AddMgr<LevelMgr<6>>(4);
    EXPECT_NE(replaced, kept);
    EXPECT_EQ(app().GetMgr<LevelMgr<5>>(), kept);
    // Two managers of this class exist, at levels 4 and 6; the lookup returns the one at the lower
    // level.
    EXPECT_EQ(app().GetMgr<LevelMgr<6>>(), lower);
    EXPECT_EQ(app().GetMgr<LevelMgr<7>>(), nullptr);
    app().ForEachMgr([](IMgrObj* manager) { manager->Init(); });
    // The levels visited are 3, 4, 5 and 6; the first 6 comes from the LevelMgr<6> added at level
    // 4.
    EXPECT_EQ(g_started, (std::vector<int>{3, 6, 5, 6}));
    g_started.clear();
    app().UnInit();
    // Stopping runs in ascending order too, not in reverse.
    EXPECT_EQ(g_started, (std::vector<int>{-3, -6, -5, -6}));
    EXPECT_EQ(app().GetMgr<LevelMgr<5>>(), nullptr);
    g_started.clear();
    app().UnInit();
    EXPECT_TRUE(g_started.empty());
}

TEST_F(HomeApp, AKeptHandleExpiresWhenTheRegistryLetsItsManagerGo) {
    app().AddMgr<LevelMgr<5>>(5);
    // The handle does not keep its manager alive, so a holder has to lock it and test the result
    // before use.
    const std::weak_ptr<LevelMgr<5>> first = app().GetMgrHandle<LevelMgr<5>>();
    EXPECT_EQ(first.lock().get(), app().GetMgr<LevelMgr<5>>());
    EXPECT_TRUE(app().GetMgrHandle<LevelMgr<7>>().expired()) << "no such manager";
    auto* second = app().AddMgr<LevelMgr<5>>(5);
    EXPECT_TRUE(first.expired()) << "replaced";
    const std::weak_ptr<LevelMgr<5>> kept = app().GetMgrHandle<LevelMgr<5>>();
    EXPECT_EQ(kept.lock().get(), second);
    app().UnInit();
    EXPECT_TRUE(kept.expired()) << "the registry emptied";
}

TEST_F(HomeApp, RefusesOnlyAServerAddressThatIsTheServicePathAlone) {
    // Past the check the model database takes only an http or https service
    // address, or none.
    struct Case {
        std::wstring serverAddr;
        bool refusedByCheck;
        bool started;
    };
    // The check minds case and a closing slash: /halvo/ and /HALVO pass it and fail later in the
    // start, without its log line. The full address ends in /halvo as well but names a host, so it
    // starts.
    const Case cases[] = {{L"/halvo", true, false},           {L"/api/halvo", true, false},
                          {L"/halvo/", false, false},         {L"/HALVO", false, false},
                          {L"http://h:1/halvo", false, true}, {L"", false, true}};
    for (const Case& c : cases) {
        QtMessageCapture log;
        EXPECT_EQ(app().Init(Session(c.serverAddr)), c.started) << c.serverAddr;
        EXPECT_EQ(log.count("CHomeApp::Init serverAddr is Invalid http://sdk.example"), c.refusedByCheck ? 1 : 0);
        // A failed start leaves no tab manager in the registry, whichever step refused it.
        EXPECT_EQ(app().GetMgr<HalvoEditor::CTabMgr>() != nullptr, c.started);
        const QCoreApplication* qapp = QCoreApplication::instance();
        // The session's values are published even when the start is refused, so a set property
        // does not prove a running application.
        EXPECT_EQ(qapp->property("serverAddr").toString(), QString::fromStdWString(c.serverAddr));
        EXPECT_EQ(qapp->property("token").toString(), "t0k");
        EXPECT_EQ(qapp->property("loginName").toString(), "企业");
        EXPECT_EQ(qapp->property("appVer").toString(), "2.3.1");
        EXPECT_EQ(qapp->property("cookies").toString(), "c=1");
        EXPECT_EQ(qapp->property("sdkAddr").toString(), "http://sdk.example");
        // Needed after a refused start as well, so that the next address begins with an empty
        // registry.
        app().UnInit();
    }
}

TEST_F(HomeApp, StartsTheManagersWithTheSessionAndStopsThemAgain) {
    ASSERT_TRUE(app().Init(Session(L"http://127.0.0.1:9/halvo")));
    EXPECT_NE(app().GetMgr<HalvoEditor::CLocalProjectInfoMgr>(), nullptr);
    EXPECT_NE(app().GetMgr<HalvoEditor::CTabMgr>(), nullptr);
    EXPECT_NE(app().GetMgr<HalvoEditor::CWebSDKMgr>(), nullptr);
    auto* boxes = app().GetMgr<HalvoEditor::CMessageBoxMgr>();
    ASSERT_NE(boxes, nullptr);
    // The message box manager is the only one listening to the plug-in's messages.
    EXPECT_EQ(sdk.messages.observers.list, std::vector<HalvoSDK::IMessageObserver*>{boxes});
    EXPECT_EQ(sdk.webViews.observers.list.size(), 1u);

    QQmlEngine engine;
    app().RegisterContext(engine.rootContext());
    for (const char* name : {"appPath", "messageBoxMgr", "tabMgr", "tab", "webSdkMgr", "propObject", "webViewMgr"})
        EXPECT_TRUE(engine.rootContext()->contextProperty(name).isValid()) << name;
    EXPECT_EQ(engine.rootContext()->contextProperty("appPath").toString(), QCoreApplication::applicationDirPath());

    // An SDK message while the home page is in front goes to its tip dialog.
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    sdk.messages.Error("盘满");
    sdk.messages.Info("好");
    // Both messages arrive as tips; the kind of message picks the title, 出错 for an error and 提示
    // for information.
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[0], (QList<QVariant>{"出错", "盘满"}));
    EXPECT_EQ(tips[1], (QList<QVariant>{"提示", "好"}));

    // Every page the web views open gets the same object.
    QWebChannel first, second;
    sdk.webViews.OpenPage(&first);
    sdk.webViews.OpenPage(&second);
    QObject* prop = app().GetMgr<HalvoEditor::CWebSDKMgr>()->GetProp();
    EXPECT_EQ(first.registeredObjects().value("propObject"), prop);
    EXPECT_EQ(second.registeredObjects().value("propObject"), prop);

    app().UnInit();
    EXPECT_EQ(app().GetMgr<HalvoEditor::CMessageBoxMgr>(), nullptr);
    // The plug-in outlives the managers, so an observer left in its lists would point to a
    // destroyed object.
    EXPECT_TRUE(sdk.messages.observers.list.empty());
    EXPECT_TRUE(sdk.webViews.observers.list.empty());
}

TEST_F(HomeApp, RegisteringTheContextOfAnEmptyRegistrySetsOnlyTheAppPath) {
    QQmlEngine engine;
    app().RegisterContext(engine.rootContext());
    EXPECT_TRUE(engine.rootContext()->contextProperty("appPath").isValid());
    // An unset name yields an invalid QVariant, which is how a missing manager shows here.
    EXPECT_FALSE(engine.rootContext()->contextProperty("tabMgr").isValid());
}

TEST(HomeMessageBoxes, AQuestionWaitsForItsAnswerAndALaterQuestionAnswersTheEarlierNo) {
    // Timers and the waiting question need an application object with an event loop.
    qtTestApp();
    HalvoEditor::CMessageBoxMgr boxes;
    QSignalSpy asked(&boxes, &HalvoEditor::CMessageBoxMgr::sigCheckBox);
    // ShowCheckBox returns only once answered, so the answer is queued first and runs from the
    // event loop while the question waits.
    QTimer::singleShot(0, [&] { boxes.callResultCallBack(true); });
    EXPECT_TRUE(boxes.ShowCheckBox("问", "是否?"));
    QTimer::singleShot(0, [&] { boxes.callResultCallBack(false); });
    EXPECT_FALSE(boxes.ShowCheckBox("问", "是否?"));

    bool inner = false;
    // Runs while the question 一 is waiting and asks 二 on top of it, which settles 一 as no. The
    // inner timer then answers 二 with yes, and only after that call has returned can the outer one
    // return its false.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { boxes.callResultCallBack(true); });
        inner = boxes.ShowCheckBox("再问", "二");
    });
    EXPECT_FALSE(boxes.ShowCheckBox("问", "一"));
    EXPECT_TRUE(inner);
    // Two plain questions, then 一 and 二: the signal is sent for each, including the one that is
    // overtaken.
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[3], (QList<QVariant>{"再问", "二"}));
}

TEST(PanelTreeItems, OrganisationNodesAndServerProjectsCarryTheTreeViewKeys) {
    HalvoSDK::TOrgNode company{L"org-1", L"总部", false, {{L"org-2", L"工程部", true, {}}}};
    const QVariantMap node = HalvoEditor::MakeOrgNodeItem(company);
    // Comparing the whole map also proves that the node's children are not put into it.
    EXPECT_EQ(node, (QVariantMap{{"text1", "总部"},
                                 {"text2", "org-1"},
                                 {"type", "orgType"},
                                 {"image2", ""},
                                 {"isDemo", false},
                                 {"image1", "qrc:/images/ic_company.png"}}));
    // The flag in the node's third value picks the picture: false gives the company's, true the
    // project department's.
    EXPECT_EQ(HalvoEditor::MakeOrgNodeItem(company.children.front()).value("image1"), "qrc:/images/ic_project.png");

    struct Case {
        std::uint8_t type;
        bool isDemo;
        QVariant image1;
    };
    // Types 1 and 0 have a picture each; 7 stands for any unknown type and gets none.
    const Case cases[] = {{1, false, "qrc:/images/bar_ic_bim.png"},
                          {0, true, "qrc:/images/bar_ic_scene.png"},
                          {7, false, QVariant()}};
    for (const Case& c : cases) {
        HalvoEditor::TServerProj project;
        project.type = c.type;
        project.name = L"大楼";
        project.guid = L"9f3c0a4e-0000-4000-8000-000000000001";
        project.isDemo = c.isDemo;
        const QVariantMap item = HalvoEditor::MakeServerProjItem(project);
        // The cast prints the type as a number, since a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(item.value("image1"), c.image1) << int(c.type);
        // A missing key and a stored invalid value read the same through value(), so the key's
        // presence is checked apart.
        EXPECT_EQ(item.contains("image1"), c.image1.isValid());
        // Organisation nodes carry a type key and projects do not, which tells the two kinds of
        // item apart.
        EXPECT_FALSE(item.contains("type"));
        EXPECT_EQ(item.value("text1"), "大楼");
        EXPECT_EQ(item.value("text2"), "9f3c0a4e-0000-4000-8000-000000000001");
        EXPECT_EQ(item.value("image2"), "");
        EXPECT_EQ(item.value("isDemo"), c.isDemo);
    }
}

}  // namespace
