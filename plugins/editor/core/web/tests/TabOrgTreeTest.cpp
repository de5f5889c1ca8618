// The tab's SDK bridge over the real SDK plug-in against the local cloud
// service, its organisation tree held back: the tab starts and handles its
// events meanwhile, the organisation model fills once the tree comes, a
// refused tree shows the tab's tip with its reason, and a tab closed while it
// waits ends at once without a tip.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>

#include <memory>
#include <string>

#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMgrObject.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "framework/utility/CTreeModel.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "testing/qt/QtTestApp.h"

namespace Terrix {
namespace {

// Serves as the tab's name and as the scope of its tasks: SetUp sets it as tabName, and the
// closing test cancels by it.
constexpr const char* kTab = "held-tree-tab";
// Bounds each wait and is far below the 60000 ms for which a tree is held, so finishing within it
// shows that nothing waited for the tree.
constexpr int kWaitMs = 10000;

// The business message boxes as far as the bridge uses them: the tips it shows.
class TipRecorder : public QORA::IMgrObject, public BIZHUB::IMessageBoxMgr {
public:
    // The framework finds managers by name, so this must be the name of the business message boxes
    // for the tips to arrive here.
    QString GetName() const override { return QString::fromLatin1(BIZHUB::kMessageBoxMgrName); }
    bool IsVisible() override { return false; }
    void Activate() override {}
    void ShowProgress() override {}
    // Title and text are joined by a bar, which is why the tests look for a tip starting with the
    // title and "|".
    void ShowTip(const QString& title, const QString& text) override { tips << title + "|" + text; }
    bool Question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    void ShowSource(const QString&) override {}
    int QuestionWithCancel(const QString&, const QString&, const QString&, const QString&,
                           const QString&) override {
        return 0;
    }
    void ShowSplash() override {}
    void Close() override {}
    QQuickView* GetView() override { return nullptr; }
    void AddObserver(BIZHUB::BizUtilObserver*) override {}
    void RemoveObserver(BIZHUB::BizUtilObserver*) override {}

    QStringList tips;
};

class TabOrgTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The framework keeps the pointer after the suite ends, so the recorder must be static;
        // the check on boxes registers it once even if the suite is run again.
        static TipRecorder recorder;
        if (!boxes) QORA::GetFramework()->RegisterMgrObject(&recorder);
        boxes = &recorder;
    }

    void SetUp() override {
        // The recorder is shared by all tests of the suite, so tips of an earlier one must go.
        boxes->tips.clear();
        service = std::make_unique<LocalCloud::testing::ServerProcess>(LocalCloud::testing::TestSeed());
        ASSERT_TRUE(service->Started()) << service->Error();
        // The plug-in the tab's SDK configuration names lives beside the program.
        const QString folder = QCoreApplication::applicationDirPath();
        QFile config(folder + "/SDKConfig.json");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The plug-in is named relative to the program's folder, and the file is closed before the
        // bridge reads it.
        config.write("{\"dllName\":\"" + QDir(folder).relativeFilePath(ZK_BIMKIT_PLUGIN).toUtf8() + "\"}");
        config.close();
        const QString url = QString::fromStdString(service->Url());
        qApp->setProperty("token", "");
        qApp->setProperty("cookies", "");
        qApp->setProperty("serverAddr", url);
        qApp->setProperty("sdkAddr", url + "/s/sid-demo-0123456789");
        qApp->setProperty("tabName", kTab);
    }
    void TearDown() override {
        // Runs after a failed assertion too, hence the null checks. The bridge goes before the
        // faults are cleared, so a tree released now finds no tab.
        if (bridge) bridge->UnInit();
        bridge.reset();
        QFile::remove(QCoreApplication::applicationDirPath() + "/SDKConfig.json");
        if (service) service->Admin("DELETE", "/_admin/faults");
    }

    // Takes the last member of the JSON body as text: "holdMs":60000 gives
    // {"method":"GET","pathPrefix":"/org/tree","count":1,"holdMs":60000}. The count of 1 lets a
    // single tree request meet the fault.
    bool arm(const std::string& fault) {
        return service->Admin("POST", "/_admin/faults", R"({"method":"GET","pathPrefix":"/org/tree","count":1,)" +
                                                            fault + "}")
                   .status == 200;
    }
    // The fault is armed with count 1, so an armed count of 0 means that the tree's request has
    // arrived and taken it. The search relies on JSON serialized without spaces.
    bool oneHeld() const {
        return LocalCloud::testing::JsonOf(service->Admin("GET", "/_admin/faults")).serialize().find("\"armed\":0") !=
               std::string::npos;
    }
    // Starts the tab's bridge as the tab does; its organisation model then in orgModel.
    void startTab() {
        bridge = std::make_unique<CSDKMgr>();
        ASSERT_TRUE(bridge->Init());
        ASSERT_TRUE(bridge->sdkPlugin()) << "the SDK plug-in was loaded";
        // RegisterContext puts orgModel into the root context, so it must come before the property
        // is read.
        bridge->sdkPlugin()->GetVxmMgr()->RegisterContext(engine.rootContext());
        orgModel = qobject_cast<QAbstractItemModel*>(engine.rootContext()->contextProperty("orgModel").value<QObject*>());
        ASSERT_TRUE(orgModel);
    }
    QString rootName() const {
        if (!orgModel || orgModel->rowCount() == 0) return QString();
        // The title role holds a map, of which the name is one entry; the first row is the root of
        // the tree.
        return orgModel->index(0, 0).data(NWUTILITY::CTreeModel::TitleRole).toMap().value("name").toString();
    }

    static TipRecorder* boxes;
    std::unique_ptr<LocalCloud::testing::ServerProcess> service;
    std::unique_ptr<CSDKMgr> bridge;
    // Outlives the bridge, which TearDown resets before the members are destroyed.
    QQmlEngine engine;
    // Not owned; it is read from the QML context and stays null until startTab.
    QAbstractItemModel* orgModel = nullptr;
};
TipRecorder* TabOrgTree::boxes = nullptr;

TEST_F(TabOrgTree, TheTabHandlesItsEventsWhileTheTreeIsHeldAndItsModelFillsOnceItComes) {
    ASSERT_TRUE(arm(R"("holdMs":60000)"));
    QElapsedTimer since;
    // Started before the tab, so a start that blocked on the tree would count in handledAt as
    // well.
    since.start();
    startTab();
    // From here on the request is known to be pending, and the checks that follow really run while
    // the tree is held.
    ASSERT_TRUE(waitUntil([&] { return oneHeld(); }, kWaitMs)) << "the tree's request reached the service";
    qint64 handledAt = -1;
    QObject receiver;
    // A queued call runs only when the event loop turns, so handledAt stays -1 as long as the
    // tab's thread is blocked.
    QMetaObject::invokeMethod(
        &receiver, [&] { handledAt = since.elapsed(); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return handledAt >= 0; }, kWaitMs));
    EXPECT_LT(handledAt, kWaitMs) << "the posted event came before the held tree";
    EXPECT_EQ(orgModel->rowCount(), 0) << "no tree yet";

    // Removing the fault lets the held request go on, and the model can then fill.
    ASSERT_EQ(service->Admin("DELETE", "/_admin/faults").status, 200);
    ASSERT_TRUE(waitUntil([&] { return orgModel->rowCount() > 0; }, kWaitMs));
    EXPECT_EQ(rootName(), "Demo");
    EXPECT_TRUE(bridge->hasOrgTree());
    EXPECT_TRUE(boxes->tips.isEmpty()) << boxes->tips.join("; ").toStdString();
}

TEST_F(TabOrgTree, ARefusedTreeShowsTheTabsTipWithTheReason) {
    ASSERT_TRUE(arm(R"("status":503)"));
    startTab();
    ASSERT_TRUE(waitUntil([&] { return !boxes->tips.isEmpty(); }, kWaitMs));
    // Exactly one tip: the refusal must not be reported twice.
    ASSERT_EQ(boxes->tips.size(), 1);
    EXPECT_TRUE(boxes->tips.front().startsWith("提示|组织结构加载失败：")) << boxes->tips.front().toStdString();
    EXPECT_TRUE(boxes->tips.front().contains("Service Unavailable")) << boxes->tips.front().toStdString();
    EXPECT_FALSE(bridge->hasOrgTree());
}

// Three steps are timed together: cancelling the tasks, ending the bridge and destroying it. None
// of them may wait for the held request.
TEST_F(TabOrgTree, ATabClosedWhileItsTreeIsHeldEndsAtOnceWithoutATip) {
    ASSERT_TRUE(arm(R"("holdMs":60000)"));
    startTab();
    ASSERT_TRUE(waitUntil([&] { return oneHeld(); }, kWaitMs)) << "the tree's request reached the service";
    QElapsedTimer closing;
    closing.start();
    // As the tab closes: its project's tasks end, then its managers.
    QORA::ProjectTasks::getInstance()->cancelScope(kTab);
    // Follows the cancelling, so that the tree's task is already cancelled when its manager goes.
    bridge->UnInit();
    bridge.reset();
    EXPECT_LT(closing.elapsed(), kWaitMs) << "closing did not wait for the held tree";
    // The cancelled task's completion, queued meanwhile, finds its manager gone.
    ASSERT_TRUE(waitUntil([&] { return QORA::ProjectTasks::getInstance()->unfinishedOf(kTab).isEmpty(); }, kWaitMs));
    // Checked only after no task of the tab is unfinished, so a tip shown by the late completion
    // would be caught.
    EXPECT_TRUE(boxes->tips.isEmpty()) << boxes->tips.join("; ").toStdString();
}

}  // namespace
}  // namespace Terrix
