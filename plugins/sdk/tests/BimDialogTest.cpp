// The BIM project dialog as the scene editor shows it: the enterprise's BIM
// and DWG relations of the service, the department filter, the buttons that
// become the observers' calls, and the check list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKObservers.h"
#include "plugins/sdk/CLoginActor.h"
#include "plugins/sdk/CVxmMgr.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/qt/QtTestApp.h"

extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin();

using namespace HalvoPlugin;

namespace {

// Members of a JSON object without the outer braces. d2 lies below d1 while d3 stands alone, which
// lets the filter test tell a department's subtree from the rest.
const char* const relationSeed = R"(
 "departments":[{"id":"d1","name":"HQ","type":1,"parent":"","enterprise":1001},
                {"id":"d2","name":"Site","type":2,"parent":"d1","enterprise":1001},
                {"id":"d3","name":"Yard","type":2,"parent":"","enterprise":1001}])";

// Logs each callback as one text in order of arrival, so a test can compare whole sequences. The
// flag of a simplify call shows as 1 or 0: "simplify bim-1 1".
class EditorSide : public HalvoSDK::IVxmObserver {
public:
    void OnDialogOpened(QQuickItem*) override { calls << "opened"; }
    void OnDialogClosed(QQuickItem*) override { calls << "closed"; }
    void OnListRequested() override { calls << "requested"; }
    void OnListReceived() override { calls << "received"; }
    void OnDownloadRequested(QStringList guids) override { calls << "download " + guids.join(","); }
    void OnConvertSimplyMode(QString guid, bool completionFirst) override {
        calls << QStringLiteral("simplify %1 %2").arg(guid).arg(completionFirst);
    }
    QStringList calls;
};

// Each test runs the plug-in against its own local server, with a bare scene in place of the
// editor's. SetUp fills the server, starts the plug-in, signs in and only then hands the scene's
// context to the manager, so a test begins with everything but the dialog itself.
class BimDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The cookies are kept for the whole process, so the session of an earlier test would
        // otherwise carry over.
        forgetCookies();
        server = startCloud(relationSeed);
        ASSERT_TRUE(server->Started()) << server->Error();
        // Pa_ExtendedAttr holds JSON inside a JSON string, hence the escaped quotes. Each row sits
        // in a different department: Tower in d2, Hall in d3, Plan in d1.
        const std::string rows =
            R"([{"id":"bim-1","type":"BIM","name":"Tower","properties":{"Pa_ExtendedAttr":"{\"deptId\":\"d2\"}"}},)"
            R"({"id":"bim-2","type":"BIM","name":"Hall","properties":{"Pa_ExtendedAttr":"{\"deptId\":\"d3\"}"}},)"
            R"({"id":"dwg-1","type":"DWG","name":"Plan","properties":{"Pa_ExtendedAttr":"{\"deptId\":\"d1\"}"}}])";
        ASSERT_EQ(server
                      ->Send("POST", "/v1.0/service/bp/project/batchInsert?access_token=tok-demo-0123456789",
                             rows, "Content-Type: application/json\r\n")
                      .status,
                  200);

        plugin = GetHalvoSDKPlugin();
        ASSERT_TRUE(plugin->Init());
        plugin->GetVxmMgr()->SetSDKPlugin(plugin);
        plugin->GetProjectInfoMgr()->SetSDKPlugin(plugin);
        vxm = static_cast<CVxmMgr*>(plugin->GetVxmMgr());
        vxm->AddObserver(&editor);

        HalvoSDK::CHalvoSession session;
        ASSERT_TRUE(demoSession(urlOf(*server), session));
        ASSERT_TRUE(takeSession(*plugin->GetProjectInfoMgr(), session));

        view.engine()->setOutputWarningsToStandardError(false);
        // The engine's warnings are gathered here, and each one fails the test in TearDown.
        QObject::connect(view.engine(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& more) { warnings += more; });
        editConext.insert("isMainProject", true);
        // The editor's own check before a download: a model may be imported once.
        QQmlComponent control(view.engine());
        // Refuses bim-2 alone, so one row can be downloaded while the other brings up the error.
        control.setData(
            "import QtQml 2.15\nQtObject { function checkBimProjValid(guid, main) "
            "{ return guid !== 'bim-2' } }",
            QUrl());
        bimControl.reset(control.create());
        ASSERT_TRUE(bimControl);
        view.rootContext()->setContextProperty("bimControl", bimControl.get());
        view.rootContext()->setContextProperty("editConext", &editConext);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Black shows where nothing is painted. The pixel check at 460,10 relies on it, and all
        // three checked points rely on the size set below.
        view.setColor(Qt::black);
        view.resize(480, 520);
        QQmlComponent scene(view.engine());
        scene.setData("import QtQuick 2.15\nItem {}", QUrl());
        view.setContent(QUrl(), &scene, scene.create());
        vxm->RegisterContext(view.rootContext());
    }
    void TearDown() override {
        // The editor's scene, and the dialog in it, goes before the plug-in.
        delete view.rootObject();
        plugin->UnInit();
        // Comes last, so that warnings raised while the scene and the plug-in go down count too.
        for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
    }

    // An item of the dialog by name; the list's rows are found among the shown items.
    QQuickItem* item(const char* name) {
        // A missing item is noted as a failure and comes back as null; the test goes on, and click
        // checks for it.
        QQuickItem* found = vxm->dialogItem()->findChild<QQuickItem*>(name);
        if (!found) found = shownItem(vxm->dialogItem(), name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Searched from the window's root item, as a popup is not found below the dialog.
    QQuickItem* popupItem(const QString& name) { return shownItem(view.contentItem(), name); }
    void click(QQuickItem* target) {
        ASSERT_TRUE(target);
        // The click is a mouse event at the item's centre, so the target has to be uncovered and
        // inside the window.
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    }
    QStringList shownNames() {
        QStringList names;
        for (const QJsonValue& entry : vxm->bimProjList()) names << entry.toObject().value("name").toString();
        return names;
    }
    // Counts from the moment of the call: with one "received" in the log it waits for a second. It
    // has to follow the request directly, before events are processed, or the answer may already
    // be counted.
    bool listArrives() {
        const int received = editor.calls.count("received");
        return waitUntil([&] { return editor.calls.count("received") > received; }, 10000);
    }

    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
    HalvoSDK::IHalvoSDKPlugin* plugin = nullptr;
    CVxmMgr* vxm = nullptr;
    EditorSide editor;
    std::unique_ptr<QObject> bimControl;
    QQmlPropertyMap editConext;
    QList<QQmlError> warnings;
    // Declared last and so destroyed first, while the objects its context points to and the
    // warnings list its engine fills still exist.
    QQuickView view;
};

TEST_F(BimDialog, ListsTheRelationsFiltersByDepartmentAndTurnsButtonsIntoObserverCalls) {
    vxm->RefreshOrgModel();
    // This answer has to be in before the log is cleared, or it could mix with the sequence
    // checked below.
    ASSERT_TRUE(listArrives());
    vxm->CreateBimDialog(view.rootObject());
    ASSERT_TRUE(vxm->dialogItem());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));

    editor.calls.clear();
    vxm->OpenBimDialog();
    ASSERT_TRUE(listArrives());
    EXPECT_EQ(editor.calls.mid(0, 3), (QStringList{"opened", "requested", "received"}));
    EXPECT_EQ(shownNames(), (QStringList{"Tower", "Hall"}));
    const QJsonObject tower = vxm->bimProjList()[0].toObject();
    EXPECT_EQ(tower.value("guid").toString(), "bim-1");
    EXPECT_EQ(tower.value("deptId").toString(), "d2");
    // The seeded rows name no profession, and these are the picture and text such a row gets.
    EXPECT_EQ(tower.value("profImg").toString(), "qrc:/HalvoPlugin/qmls/images/profession_other.png");
    EXPECT_EQ(tower.value("profTipText").toString(), "其他类型");
    EXPECT_TRUE(tower.contains("size"));
    EXPECT_EQ(item("bimDialogTitle")->property("text").toString(), "关联BIM模型");
    const QImage shot = view.grabWindow();
    EXPECT_EQ(shot.pixelColor(0, 300), QColor("#3d4a5a"));
    EXPECT_EQ(shot.pixelColor(8, 470), QColor("#252e3a"));
    EXPECT_EQ(shot.pixelColor(460, 10), QColor(Qt::black));

    // The department picker: a department lists its own models and those below it.
    click(item("orgCheckButton"));
    ASSERT_TRUE(waitUntil([&] { return popupItem("org_d1") != nullptr; }));
    click(popupItem("org_d1"));
    // Tower comes from d2, which lies below d1; Hall in d3 is left out.
    EXPECT_EQ(shownNames(), QStringList{"Tower"});
    EXPECT_EQ(item("orgCheckButton")->property("text").toString(), "HQ");
    // An empty id lifts the filter, an unknown one matches nothing, and 1001, the enterprise of
    // the seed, covers every department.
    vxm->searchBydeptId("");
    EXPECT_EQ(shownNames(), (QStringList{"Tower", "Hall"}));
    vxm->searchBydeptId("nowhere");
    EXPECT_TRUE(shownNames().isEmpty());
    vxm->searchBydeptId("1001");
    EXPECT_EQ(shownNames(), (QStringList{"Tower", "Hall"}));
    QCoreApplication::processEvents();

    editor.calls.clear();
    // Clicked before the simplify button, which therefore reports 1 for its flag.
    click(item("completenessFirst"));
    click(item("simplify_0"));
    click(item("download_0"));
    // Row 1 is bim-2, which checkBimProjValid refuses: no observer call follows, only the error
    // text.
    click(item("download_1"));
    EXPECT_EQ(editor.calls, (QStringList{"simplify bim-1 1", "download bim-1"}));
    EXPECT_EQ(item("bimDialogError")->property("text").toString(), "BIM工程不能重复导入");

    click(item("bimDialogClose"));
    EXPECT_EQ(editor.calls.last(), "closed");

    vxm->OpenDWGBimDialog();
    ASSERT_TRUE(listArrives());
    EXPECT_TRUE(vxm->bViewDWGBimList());
    EXPECT_EQ(shownNames(), QStringList{"Plan"});
    EXPECT_EQ(vxm->bimProjList()[0].toObject().value("profTipText").toString(), "DWG");
    EXPECT_EQ(vxm->bimProjList()[0].toObject().value("profImg").toString(), "");
    EXPECT_EQ(item("bimDialogTitle")->property("text").toString(), "关联DWG模型");
    EXPECT_FALSE(item("simplifyOptions")->isVisible());
    // Tower was learned from the earlier BIM list: switching to the DWG list does not drop names
    // already known.
    EXPECT_EQ(vxm->GetValueByGuid(L"bim-1"), L"Tower");
    EXPECT_EQ(vxm->GetValueByGuid(L"dwg-1"), L"Plan");
    EXPECT_EQ(vxm->GetValueByGuid(L""), L"");

    // A failed list shows nothing and teaches no names.
    qApp->setProperty("sdkAddr", "http://127.0.0.1:1");
    vxm->getBimProj();
    // A failed request reports "received" as well, so the observer still learns that it has ended.
    ASSERT_TRUE(listArrives());
    EXPECT_TRUE(shownNames().isEmpty());
}

// Two checks of g need two unchecks: after the first the list still holds one g, after the second
// it is empty. Unchecking h, which was not in the list, changes nothing yet still signals, which
// makes five signals for five calls.
TEST_F(BimDialog, TheCheckListKeepsDuplicatesUntilRemovedOneByOne) {
    QSignalSpy checked(vxm, &CVxmMgr::bCheckedPdsChanged);
    vxm->checkPdsProj("g", true);
    vxm->checkPdsProj("g", true);
    vxm->checkPdsProj("g", false);
    EXPECT_EQ(vxm->checkList(), QStringList{"g"});
    EXPECT_TRUE(vxm->bCheckedPds());
    vxm->checkPdsProj("g", false);
    vxm->checkPdsProj("h", false);
    EXPECT_FALSE(vxm->bCheckedPds());
    EXPECT_EQ(checked.size(), 5);
}

}  // namespace
