// Packages converted on the local cloud service from the conversion manager of
// a BIM project in step with it: the upload queues and their save records,
// the dialog's rows through repackaging, upload, the service's queue and
// conversion ("timed" and "manual" modes), the cards' tips, replacing and
// cancelling, failures with their reasons, and a restart of the service.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/kernel/ProjectTasks.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewData.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CServiceConvertMgr.h"
#include "plugins/home/CVxmUploadWorker.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "plugins/home/tests/VxmPackages.h"
#include "testing/TempDir.h"
#include "testing/db/ServiceManager.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CHomeApp;
using HalvoEditor::CServiceConvertMgr;
using HalvoEditor::CVxmConvertData;
using LocalCloud::testing::JsonOf;

// The service's conversions take a long service time: only the admin clock ends them.
std::string SeedWithMode(const char* mode) {
    // The text is spliced in just before the seed's last closing brace, and its leading comma
    // makes "config" one more member. So the seed must be a JSON object that already has a member:
    // {"a":1} in mode "timed" becomes {"a":1,"config":{"vxmSeconds":600,"vxmMode":"timed"}}.
    std::string seed = LocalCloud::testing::TestSeed();
    seed.insert(seed.rfind('}'), std::string(R"(,"config":{"vxmSeconds":600,"vxmMode":")") + mode + "\"}");
    return seed;
}

// Each convert type is tied to its pair of fields: 0 gives type "1" with option "3", 1 gives type
// "1" with option "1", 2 gives type "2" and no option. Whole objects are compared, so a surplus or
// missing key fails as much as a wrong value.
TEST(VxmUploadWorker, SavesTheModelRecordTheServiceExpects) {
    struct Case {
        int convertType;
        const char* type;
        const char* option;  // null: none
    };
    for (const Case& c : {Case{0, "1", "3"}, Case{1, "1", "1"}, Case{2, "2", nullptr}}) {
        const QJsonObject record = HalvoEditor::CVxmUploadWorker::SaveRecord(
            "b1", "b1/a1/Tower A.vxm", "Tower A.vxm", "0a1b", "m7", c.convertType);
        // The name goes without its .vxm suffix while the path keeps it. JSON types count in the
        // comparison: status is a number, origin and type are strings.
        QJsonObject expected{{"projectId", "b1"},  {"path", "b1/a1/Tower A.vxm"},
                             {"name", "Tower A"},  {"md5", "0a1b"},
                             {"oldModelId", "m7"}, {"status", 6},
                             {"origin", "1"},      {"type", c.type}};
        // For type 2 the key has to be absent; an "option" holding null would make the objects
        // unequal.
        if (c.option) expected.insert("option", c.option);
        EXPECT_EQ(record, expected) << c.convertType;
    }
}

// Each test gets a service process, an app folder and one uploaded BIM project of its own. The
// CHomeApp singleton is shared by the tests, so SetUp registers the managers with it and TearDown
// takes them down again.
class ServiceConvert : public ::testing::Test {
protected:
    // The mode is part of the seed the service starts with, so it has to be known while the
    // members are built; SetUp would be too late. A derived fixture passes its own.
    explicit ServiceConvert(const char* mode = "timed") : server(SeedWithMode(mode)) {}
    void SetUp() override {
        qtTestApp();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with an app that has only some of its managers.
        ASSERT_TRUE(server.Started()) << server.Error();
        info.org.id = L"d1";
        info.org.name = L"HQ";
        sdk.projectInfo = &info;
        app().SetSDKPlugin(&sdk);
        auto* director = ZKSmartDB::GetIDBDirector();
        // The project manager is fetched from the director only after InitProjMgr has succeeded,
        // and is then connected to the same service that the VXMApi calls use.
        ASSERT_TRUE(director->InitProjMgr(QString::fromStdString(server.Url()).toStdWString()));
        ZKSmartDB::testing::ConnectManager(*static_cast<ZKSmartDB::CZKDBProjMgr*>(director->GetProjMgr()),
                                           server.Url());
        EditorShared::VXMApi::init(QString::fromStdString(server.Url()), "tok-demo-0123456789");
        appDir.write("WebConvert.json", R"({"using":"1"})");
        projects = app().AddMgr<HalvoEditor::CProjectMgr>(3, AppDir());
        registry = app().AddMgr<HalvoEditor::CLocalProjectInfoMgr>(4, AppDir(), &info);
        cards = app().AddMgr<HalvoEditor::CGridViewController>(5);
        boxes = app().AddMgr<HalvoEditor::CMessageBoxMgr>(5);
        // This pass reaches the four managers added so far. The conversion manager joins later,
        // once the project and its card exist, and is therefore initialised by hand.
        app().ForEachMgr([](HalvoEditor::IMgrObj* manager) { manager->Init(); });

        HalvoEditor::SProjectInfoData card;
        card.name = "楼宇";
        card.type = "BIM";
        card.longitude = "116.4";
        card.latitude = "39.9";
        ZKSmartDB::IZKDBProj* project = projects->CreateProject(card);
        ASSERT_NE(project, nullptr) << projects->GetLastError().toStdString();
        bim = QString::fromStdWString(project->GetGuid().GetText());
        // The upload puts the local project and the service in step. Without that the conversion
        // check refuses to open the dialog, as the test with a changed project shows.
        ASSERT_TRUE(projects->UploadProject(bim, true)) << projects->GetLastError().toStdString();
        // The project may be registered already by the steps before, so it is added only if the
        // registry does not know it.
        if (!registry->IsLocalProject(bim)) registry->AddLocalProject(bim);
        // Tip() looks up this card by the project's guid and uses the result without a null check,
        // so the card has to be there before any test asks for its tip.
        cards->AddProjectCard(bim);
        conversions = app().AddMgr<CServiceConvertMgr>(6, AppDir());
        conversions->Init();
        model = conversions->GetModel();
        // Tasks begun during the set-up are finished here, so that a later wait or signal count in
        // a test sees only what the test itself caused.
        WaitHomeTasks();
    }
    void TearDown() override {
        // The app is taken down while the plugin is still set. Only then is the plugin pointer
        // cleared, because sdk and info are members that die with the fixture while the singleton
        // lives on.
        app().UnInit();
        app().SetSDKPlugin(nullptr);
    }
    static CHomeApp& app() { return CHomeApp::GetInstance(); }
    QString AppDir() const { return QString::fromStdString(appDir.path().string()); }
    QString Package(const QString& name) {
        const QString package = MakeVxmPackage(AppDir(), name);
        // The helper returns a value, so it can only record a failure with EXPECT; an ASSERT needs
        // a function returning void. The test goes on with an empty path.
        EXPECT_FALSE(package.isEmpty());
        return package;
    }
    // The rows as "name:state", in order.
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < model->getCount(); ++i) {
            const auto* item = model->data(model->index(i), Qt::UserRole).value<CVxmConvertData*>();
            // The states the tests meet: 1 waits for its turn in the home, 2 unpacks, 4 uploads, 5
            // waits in the service's queue, 6 converts, 0 is done. Failures are 7 for the
            // unpacking, 8 for the upload and 9 for the conversion on the service.
            rows << item->name() + ":" + QString::number(item->state());
        }
        return rows;
    }
    // The same in name order: the service lists converted models in an order of its own.
    QStringList SortedRows() const {
        QStringList rows = Rows();
        rows.sort();
        return rows;
    }
    // Gives the first row of that name, or null if there is none. The tests look a row up again
    // after every poll instead of keeping the pointer, and wait conditions test it for null first.
    CVxmConvertData* Row(const QString& name) const {
        for (int i = 0; i < model->getCount(); ++i)
            if (model->getName(i) == name)
                return model->data(model->index(i), Qt::UserRole).value<CVxmConvertData*>();
        return nullptr;
    }
    QString Tip() const { return cards->GetModel()->getDataByGuid(bim)->tipText(); }
    // The open dialog's poll brought forward: its running timer fires at once, and waits its interval again.
    void Poll() {
        QTimer& timer = conversions->OpenProjectTimer();
        // An ASSERT in a helper leaves only the helper: the failure is recorded and the calling
        // test carries on with its next line.
        ASSERT_TRUE(timer.isActive()) << "the dialog's poll does not run";
        QSignalSpy fired(&timer, &QTimer::timeout);
        // Setting the interval of a running timer restarts it, so with 0 it fires as soon as
        // waitUntil lets the event loop turn. Left at 0 it would fire again on every turn.
        timer.setInterval(0);
        ASSERT_TRUE(waitUntil([&] { return !fired.isEmpty(); }));
        // Only a 0 that still stands is replaced; an interval set while the timeout was handled is
        // kept.
        if (timer.interval() == 0) timer.setInterval(HalvoEditor::CServiceConvertMgr::kOpenProjectMs);
        WaitHomeTasks();
    }
    // The other timers' polls, without waiting for the timers; their answers come from tasks.
    void PollProgress() {
        // The slot is invoked by its name as a string, so a rename of the slot has to be made here
        // too; the compiler does not notice. The same holds for PollAll.
        QMetaObject::invokeMethod(conversions, "OnProcessTimerOut");
        WaitHomeTasks();
    }
    void PollAll() {
        QMetaObject::invokeMethod(conversions, "OnConvertTimerOut");
        WaitHomeTasks();
    }
    // The dialog's check as its card button asks for it: whether the service's answer let it open.
    bool Open() {
        // The spy is in place before the question is asked, so even an answer given at once is
        // counted. Its second argument is the verdict; no answer in time also gives false.
        QSignalSpy checked(conversions, &CServiceConvertMgr::serviceConvertChecked);
        conversions->checkServiceConvert(bim);
        if (!waitUntil([&] { return !checked.isEmpty(); })) return false;
        WaitHomeTasks();
        return checked[0][1].toBool();
    }
    // A delete (guid empty: the cancel-all) once its answer has come; whether it succeeded.
    bool Delete(const QString& guid) {
        QSignalSpy done(conversions, &CServiceConvertMgr::deleteFinished);
        if (guid.isEmpty())
            conversions->delAllVxmModel();
        else
            conversions->delVxmModel(guid);
        if (!waitUntil([&] { return !done.isEmpty(); })) return false;
        WaitHomeTasks();
        // The signal carries the guid it was asked about, and an empty one for the cancel-all, so
        // the answer to a different delete does not pass for this one.
        return done[0][0].toString() == guid && done[0][1].toBool();
    }
    void Close() {
        conversions->clearCurBimProj();
        WaitHomeTasks();
    }
    // The home's tasks have returned and their answers were taken; an answer may ask again.
    static void WaitHomeTasks() {
        ASSERT_TRUE(waitUntil(
            [] { return QORA::ProjectTasks::getInstance()->unfinishedOf(HalvoEditor::CAsyncWorker::kScope).isEmpty(); }));
    }
    // Every local job has gone up and the dialog's refresh after it has come.
    bool Uploaded() {
        // Jobs that failed locally still count as uploading until they are deleted. This helper
        // therefore suits only tests whose jobs all succeed; with a row in state 7 or 8 it would
        // wait out its time and return false.
        if (!waitUntil([&] { return !conversions->hasUploadingProj(); })) return false;
        WaitHomeTasks();
        return true;
    }
    void AdvanceServiceClock(int seconds) {
        ASSERT_EQ(
            server.Admin("POST", "/_admin/clock", "{\"advanceSeconds\":" + std::to_string(seconds) + "}")
                .status,
            200);
    }
    void SetServiceState(const QString& id, const std::string& body) {
        const auto reply = server.Admin("POST", "/_admin/vxm/" + id.toStdString(), body);
        // The service's own verdict is the "code" in the reply's body, so that is what is checked.
        ASSERT_EQ(JsonOf(reply).at("code").as_integer(), 200) << reply.body;
    }

    // Declared first, the service is built before the other members and destroyed after them.
    LocalCloud::testing::ServerProcess server;
    TempDir appDir{"home-service-convert"};
    ::FakeProjectInfo info;
    // It holds a plain pointer to info, which is declared before it and so outlives it.
    FakeSdkPlugin sdk;
    // These pointers are borrowed from the app, which hands them out in SetUp; the fixture never
    // deletes them.
    HalvoEditor::CProjectMgr* projects = nullptr;
    HalvoEditor::CLocalProjectInfoMgr* registry = nullptr;
    HalvoEditor::CGridViewController* cards = nullptr;
    HalvoEditor::CMessageBoxMgr* boxes = nullptr;
    CServiceConvertMgr* conversions = nullptr;
    HalvoEditor::CVxmConvertModel* model = nullptr;
    QString bim;
};

// In this mode a saved package stays in the service's queue at state 5 until SetServiceState moves
// it. That lets a test look at each step, where "timed" starts the first conversion by itself.
class ManualServiceConvert : public ServiceConvert {
protected:
    ManualServiceConvert() : ServiceConvert("manual") {}
};

TEST_F(ServiceConvert, PackagesPassTheQueuesAndTheServicesConversionOnTheDialogAndTheCard) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(model->getCount(), 0);
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    conversions->addVxmModel(Package("Tower A.vxm"), 2);
    conversions->addVxmModel(Package("Depot.vxm"), 1);
    // Before any report: the first one repackages, the others wait behind it.
    EXPECT_EQ(Rows(), QStringList({"Hall:2", "Tower A:1", "Depot:1"}));
    // The place in the queue counts only the rows that wait: Hall is being worked on and is left
    // out, so Tower A is 1 and Depot 2.
    EXPECT_EQ(Row("Tower A")->sort(), 1);
    EXPECT_EQ(Row("Depot")->sort(), 2);
    EXPECT_EQ(Row("Hall")->pointText(), "vxm解包中");
    EXPECT_TRUE(conversions->hasUploadingProj());

    ASSERT_TRUE(Uploaded());
    EXPECT_TRUE(QDir(AppDir() + "/vxmUpload").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "no job folder outlives its upload";
    // One converts on the service, the others wait in its queue.
    EXPECT_EQ(Rows(), QStringList({"Hall:6", "Tower A:5", "Depot:5"}));
    EXPECT_EQ(Row("Tower A")->sort(), 1);
    EXPECT_EQ(Row("Depot")->sort(), 2);
    // The tip counts the running conversion together with the waiting ones: 1 + 2 = 3.
    EXPECT_EQ(Tip(), "共有3个文件转化中,\n你的第一个文件转换中");
    // A conversion takes 600 s by the seed's configuration, so 300 s put Hall at 300 / 600 = 0.5.
    AdvanceServiceClock(300);
    PollProgress();
    EXPECT_DOUBLE_EQ(Row("Hall")->process(), 0.5);

    // The first done, the second runs: the card follows the service's queue.
    AdvanceServiceClock(400);
    Poll();
    EXPECT_EQ(Rows(), QStringList({"Hall:0", "Tower A:6", "Depot:5"}));
    EXPECT_EQ(Row("Depot")->sort(), 1);
    EXPECT_EQ(Tip(), "共有2个文件转化中,\n你的第一个文件转换中");
    // Two conversions of 600 s are left, at most 1200 s one after the other, so 2000 s finish
    // both.
    AdvanceServiceClock(2000);
    Poll();
    EXPECT_EQ(SortedRows(), QStringList({"Depot:0", "Hall:0", "Tower A:0"}));
    EXPECT_EQ(Tip(), "");
    EXPECT_EQ(model->getValidCount(), 3);

    // Replacing a model hides it while its successor is on its way.
    const QString hall = Row("Hall")->guid();
    conversions->updateVxmModel(Package("Hall.vxm"), hall, 0);
    EXPECT_EQ(model->FindData(hall), nullptr);
    ASSERT_TRUE(Uploaded());
    EXPECT_EQ(SortedRows(), QStringList({"Depot:0", "Hall:6", "Tower A:0"}));
    EXPECT_EQ(model->FindData(hall), nullptr) << "the conversion names the model it replaces";
    // The journal is kept in a local because as_array() returns a reference into it. Entries
    // without a body or without "oldModelId" are passed over first, since at() throws on a missing
    // field.
    const auto saved = server.Journal();
    bool replacing = false;
    for (const auto& entry : saved.as_array())
        if (entry.has_field("body") && entry.at("body").has_field("oldModelId"))
            replacing = replacing || entry.at("body").at("oldModelId").as_string() == hall.toStdString();
    EXPECT_TRUE(replacing);

    // Cancelling everything gives the old model back.
    ASSERT_TRUE(Delete(QString()));
    EXPECT_EQ(SortedRows(), QStringList({"Depot:0", "Hall:0", "Tower A:0"}));
    EXPECT_EQ(model->FindData(hall)->name(), "Hall");
    Close();
    EXPECT_TRUE(conversions->GetCurBimProj().isEmpty());
}

TEST_F(ManualServiceConvert, AFailureTheServiceSetsShowsItsReasonUntilItIsDeleted) {
    ASSERT_TRUE(Open());
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    ASSERT_TRUE(Uploaded());
    ASSERT_EQ(Rows(), QStringList({"Hall:5"}));
    EXPECT_EQ(Row("Hall")->sort(), 1);
    EXPECT_EQ(Tip(), "共有1个文件转化中,\n你的第一个文件排在第1位.");
    // The guid taken in the queue identifies the conversion through all its states; the failure
    // list further down has to name the same one.
    const QString id = Row("Hall")->guid();

    SetServiceState(id, R"({"status":"3","progress":40})");
    // Two polls with different jobs: the dialog's poll moves the row from 5 to 6, then the
    // progress poll turns the service's 40 into 0.4.
    Poll();
    ASSERT_EQ(Rows(), QStringList({"Hall:6"}));
    PollProgress();
    EXPECT_DOUBLE_EQ(Row("Hall")->process(), 0.4);
    EXPECT_EQ(Tip(), "共有1个文件转化中,\n你的第一个文件转换中");

    // Progress back to 0 means the conversion left its run: the dialog refreshes at once.
    SetServiceState(id, R"({"status":"4","msg":"bad geometry"})");
    PollProgress();
    ASSERT_EQ(Rows(), QStringList({"Hall:9"}));
    EXPECT_EQ(Row("Hall")->pointText(), "vxm转换失败");
    EXPECT_EQ(Row("Hall")->reason(), "bad geometry");
    ASSERT_EQ(conversions->failedArray().size(), 1);
    EXPECT_EQ(conversions->failedArray()[0].toObject().value("msg").toString(), "bad geometry");
    EXPECT_EQ(conversions->failedArray()[0].toObject().value("guid").toString(), id);
    EXPECT_EQ(Tip(), "1个文件转换失败");

    // The other projects' pass keeps the failure on the card with the dialog closed.
    Close();
    PollAll();
    EXPECT_EQ(Tip(), "1个文件转换失败");
    ASSERT_TRUE(Open());
    // One delete has to clear the failure everywhere it shows: the row, the card's tip and the
    // failure list.
    ASSERT_TRUE(Delete(id));
    EXPECT_EQ(model->getCount(), 0);
    EXPECT_EQ(Tip(), "");
    EXPECT_TRUE(conversions->failedArray().isEmpty());
}

TEST_F(ManualServiceConvert, LocalFailuresKeepTheirReasonAndAQueuedJobIsCancelled) {
    ASSERT_TRUE(Open());
    // A package without a model, and an upload the service refuses.
    conversions->addVxmModel(MakeVxmPackage(AppDir(), "Empty.vxm", {{"Project.zkim", "a"}}), 0);
    // The fault is good for one request. Empty fails while unpacking and never asks for an upload
    // address, so the 503 is left for Hall.
    ASSERT_EQ(
        server
            .Admin(
                "POST", "/_admin/faults",
                R"({"method":"GET","pathPrefix":"/v1.0/service/rf/vxm/upload/url","count":1,"status":503})")
            .status,
        200);
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    conversions->addVxmModel(Package("Tower.vxm"), 0);
    // Tower is the last of three jobs and still waits in the home when it is deleted, so there is
    // nothing of it on the service to withdraw.
    const QString tower = Row("Tower")->guid();
    ASSERT_TRUE(Delete(tower));
    EXPECT_EQ(Row("Tower"), nullptr);
    // Hall reaching 8 also shows that Empty's failure does not stop the queue behind it.
    ASSERT_TRUE(waitUntil([&] {
        return Rows() == QStringList({"Empty:7", "Hall:8"});
    })) << Rows().join(' ').toStdString();
    EXPECT_TRUE(Row("Empty")->reason().contains("holds no native model"))
        << Row("Empty")->reason().toStdString();
    EXPECT_EQ(Row("Empty")->pointText(), "vxm本地解包失败");
    EXPECT_TRUE(Row("Hall")->reason().contains("did not take the upload"))
        << Row("Hall")->reason().toStdString();
    EXPECT_TRUE(conversions->hasUploadingProj()) << "failed jobs stay until the user deletes them";
    // An absence cannot be waited for, so the event loop runs for a fixed 200 ms, time for a job
    // that escaped its cancelling to show up.
    QTest::qWait(200);
    EXPECT_EQ(Row("Tower"), nullptr) << "the cancelled job reached the service";
    // The service itself is asked, past the dialog's model: neither the failed jobs nor the
    // cancelled one may have left a record there.
    EXPECT_TRUE(
        JsonOf(
            server.Send("GET", "/v1.0/service/rf/vxm/trans/bim?&access_token=tok-demo-0123456789&projectId=" +
                                   bim.toStdString()))
            .at("data")
            .as_array()
            .size() == 0);

    ASSERT_TRUE(Delete(Row("Empty")->guid()));
    ASSERT_TRUE(Delete(Row("Hall")->guid()));
    EXPECT_EQ(model->getCount(), 0);
    EXPECT_FALSE(conversions->hasUploadingProj());
}

TEST_F(ManualServiceConvert, CancellingARunningUploadReturnsAtOnceAndWithdrawsWhatItSaved) {
    ASSERT_TRUE(Open());
    // The service holds the save for 10 s (clearing the fault does not let a save already held go).
    ASSERT_EQ(
        server
            .Admin("POST", "/_admin/faults",
                   R"({"method":"POST","pathPrefix":"/v1.0/service/rf/vxm/save","count":1,"holdMs":10000})")
            .status,
        200);
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    ASSERT_TRUE(waitUntil([&] { return Row("Hall") && Row("Hall")->state() == 4; }));
    auto routes = [&] {
        QStringList seen;
        const web::json::value journal = server.Journal();
        for (const auto& entry : journal.as_array())
            seen << QString::fromStdString(entry.at("route").as_string());
        return seen;
    };
    // The package has arrived and the save has taken its fault: the worker waits for the held save now.
    ASSERT_TRUE(waitUntil([&] { return routes().filter("oss/put").size() == 1; }))
        << routes().join(' ').toStdString();
    // A request that is held does not appear in the journal until it is answered, so the journal
    // cannot tell that the save has arrived. The count of armed faults can: it drops from 1 to 0
    // when the save takes the fault.
    ASSERT_TRUE(waitUntil([&] {
        return JsonOf(server.Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer() == 0;
    })) << "the save did not reach the service";
    // Delete has to return while the save is still held. The journal shows that it did: it has no
    // save entry yet right after.
    ASSERT_TRUE(Delete(Row("Hall")->guid()));
    EXPECT_EQ(model->getCount(), 0);
    EXPECT_FALSE(conversions->hasUploadingProj());
    EXPECT_TRUE(routes().filter("vxm/save").isEmpty()) << "the window did not wait for the held upload";

    server.Admin("DELETE", "/_admin/faults");
    // The cancel can follow only when the held save has returned to the worker, and it has to come
    // exactly once. Then the service's list is empty again, and a further poll must not bring the
    // row back.
    EXPECT_TRUE(waitUntil([&] { return routes().filter("vxm/cancel").size() == 1; }));
    const std::string listed =
        "/v1.0/service/rf/vxm/trans/bim?&access_token=tok-demo-0123456789&projectId=" + bim.toStdString();
    EXPECT_EQ(JsonOf(server.Send("GET", listed)).at("data").size(), 0u);
    Poll();
    EXPECT_EQ(model->getCount(), 0);
    EXPECT_TRUE(QDir(AppDir() + "/vxmUpload").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ServiceConvert, AServiceRestartResumesTheConversionAndFailsTheUploadMeanwhileWithItsReason) {
    ASSERT_TRUE(Open());
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    ASSERT_TRUE(Uploaded());
    ASSERT_EQ(Rows(), QStringList({"Hall:6"}));

    ASSERT_EQ(server.Stop(), 0);
    Poll();
    EXPECT_EQ(Rows(), QStringList({"Hall:6"})) << "an unanswered poll changes nothing";
    conversions->addVxmModel(Package("Tower.vxm"), 0);
    // The wait is for state 8 and not for Uploaded(), which would not become true with a failed
    // job in the list.
    ASSERT_TRUE(waitUntil([&] { return Row("Tower") && Row("Tower")->state() == 8; }));
    EXPECT_FALSE(Row("Tower")->reason().isEmpty());

    ASSERT_TRUE(server.Restart()) << server.Error();
    Poll();
    EXPECT_EQ(Rows(), QStringList({"Hall:6", "Tower:8"})) << "the conversion goes on after the restart";
    // 1000 s exceed the 600 of a conversion, so Hall ends. Tower was never saved on the service,
    // so no clock there changes its row.
    AdvanceServiceClock(1000);
    Poll();
    EXPECT_EQ(Rows(), QStringList({"Hall:0", "Tower:8"}));
    // A failed upload leaves the card's tip empty, unlike a failed conversion on the service,
    // which the tip counts.
    EXPECT_EQ(Tip(), "");
}

TEST_F(ManualServiceConvert, AConversionLeftRunningByARestartEndsWithTheServicesReason) {
    ASSERT_TRUE(Open());
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    ASSERT_TRUE(Uploaded());
    SetServiceState(Row("Hall")->guid(), R"({"status":"3","progress":30})");
    Poll();
    ASSERT_EQ(Rows(), QStringList({"Hall:6"}));

    // Back with a converter that cannot run: the conversion fails instead of converting for ever.
    ASSERT_TRUE(server.Restart()) << server.Error();
    ASSERT_EQ(server.Admin("POST", "/_admin/config", R"({"vxmMode":"console"})").status, 200);
    // The service fails the conversion in its own time and the row changes only through a poll, so
    // each try of the wait asks again.
    EXPECT_TRUE(waitUntil([&] {
        Poll();
        return Rows() == QStringList({"Hall:9"});
    })) << Rows().join(' ').toStdString();
    EXPECT_EQ(Row("Hall")->reason(), "no console program configured");
    EXPECT_EQ(Tip(), "1个文件转换失败");
}

// The dialog's poll asks the service in a task: a service holding its answer
// holds up no event of the window, and the answer still reaches the dialog.
TEST_F(ManualServiceConvert, TheDialogsPollAsksTheServiceWhileTheWindowGoesOn) {
    ASSERT_TRUE(Open());
    conversions->addVxmModel(Package("Hall.vxm"), 0);
    ASSERT_TRUE(Uploaded());
    ASSERT_EQ(Rows(), QStringList({"Hall:5"}));
    // The service is now a step ahead of the dialog, 6 against the 5 still shown, so the row
    // itself tells whether the poll's answer has arrived.
    SetServiceState(Row("Hall")->guid(), R"({"status":"3","progress":30})");
    const auto armed = server.Admin(
        "POST", "/_admin/faults",
        R"({"method":"GET","pathPrefix":"/v1.0/service/rf/vxm/trans/bim","count":1,"holdMs":20000})");
    ASSERT_EQ(armed.status, 200) << armed.body;
    // Poll() is of no use here: it ends by waiting for the home's tasks, and so for the very
    // answer that is held back.
    QTimer& timer = conversions->OpenProjectTimer();
    timer.setInterval(0);
    ASSERT_TRUE(waitUntil([&] {
        return JsonOf(server.Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer() == 0;
    })) << "the service holds the poll";
    timer.setInterval(HalvoEditor::CServiceConvertMgr::kOpenProjectMs);
    QObject receiver;
    bool handled = false;
    QMetaObject::invokeMethod(
        &receiver, [&] { handled = true; }, Qt::QueuedConnection);
    // The limit of 10 s is shorter than the 20 s of the hold, so an event handled in time did not
    // wait for the answer.
    ASSERT_TRUE(waitUntil([&] { return handled; }, 10000));
    EXPECT_EQ(Rows(), QStringList({"Hall:5"})) << "the posted event came before the service's answer";
    server.Admin("DELETE", "/_admin/faults");
    WaitHomeTasks();
    EXPECT_EQ(Rows(), QStringList({"Hall:6"}));
}

TEST_F(ServiceConvert, AListTheServiceRefusesOpensNoDialogAndItsTipSaysWhy) {
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    // The refusal covers a single request, so the second Open() at the end gets a real answer and
    // succeeds.
    ASSERT_EQ(server.Admin("POST", "/_admin/faults",
                           R"({"method":"GET","pathPrefix":"/v1.0/service/rf/vxm/trans/bim","count":1,"status":503})")
                  .status,
              200);
    EXPECT_FALSE(Open());
    ASSERT_EQ(tips.size(), 1);
    // The text is compared up to the colon only, as what follows depends on the failure. The
    // spelling "faild" is part of the message and has to match.
    EXPECT_TRUE(tips[0][1].toString().startsWith("服务端转换信息获取失败：getVxmStatusOfBimProj faild:"))
        << tips[0][1].toString().toStdString();
    EXPECT_TRUE(conversions->GetCurBimProj().isEmpty());
    EXPECT_TRUE(Open()) << "the next answer opens it";
}

TEST_F(ServiceConvert, ABimProjectOutOfStepWithTheServiceOpensNoDialog) {
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    // The new component is saved to the local project and not uploaded, which is what puts it out
    // of step with the service.
    store->CreateComp(projects->GetProj(bim))->SetName(L"changed");
    ASSERT_TRUE(store->SaveChange());
    EXPECT_FALSE(Open());
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips[0][1].toString(), "当前bim工程与服务器不一致请先上传或者更新后再试");
    EXPECT_TRUE(conversions->GetCurBimProj().isEmpty());
    // The second argument says whether a tip may be shown. Both calls fail without one, so the
    // count stays at the 1 from Open().
    EXPECT_FALSE(conversions->checkBimProj(bim, false));
    EXPECT_FALSE(conversions->checkBimProj("", true));
    EXPECT_EQ(tips.size(), 1) << "no tip unless asked, none for an unknown project";
}

}  // namespace
