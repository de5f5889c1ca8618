// BIM projects of the service brought into the tab's project: the download
// as a task of the project shown in the BIM panel, the import as a BIM-mode
// component, the failures of the service with their reasons, and a download
// the closing of the project cancels. It takes its components out of the
// scene again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QStandardItemModel>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/import/tests/PackageWriter.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/core/CBimController.h"
#include "plugins/editor/core/CBimDownLoadModel.h"
#include "plugins/editor/core/CBimProjCtrl.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CZKGConvertMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtTestApp.h"

namespace {

using Terrix::CBimController;
using Terrix::CBimDownLoadData;

// Longest wait for a single download, two minutes. It has to cover the runs in which SlowService
// holds back every GET by 150 ms.
constexpr int kDownloadTimeoutMs = 120000;

// The local store in the data folder beside the test executable. MakeBimSource creates its
// projects here, and the tests look for downloaded ones as "proj_" plus the guid below it, so both
// must use the same root.
std::wstring StoreRoot() {
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/data")).toStdWString();
}

// Every state and progress an entry goes through.
struct EntryLog {
    // Both lambdas hold the address of this log, while the connections end with the entry and not
    // with the log. The log must therefore stay where it is and outlive the signals of its entry.
    // Changes made before it is constructed are not recorded.
    explicit EntryLog(CBimDownLoadData* entry) {
        QObject::connect(entry, &CBimDownLoadData::compStatuesChanged, entry,
                         [this, entry] { states.push_back(entry->compStatues()); });
        QObject::connect(entry, &CBimDownLoadData::progressChanged, entry,
                         [this, entry] { progress.push_back(entry->progress()); });
    }
    std::vector<int> states;
    std::vector<double> progress;
};

// Opens the BIM panel on top of the tab that ContentTab sets up. A test makes a project on the
// service with MakeBimSource, slows or breaks the service if it needs to, requests the download
// through Bim() and then checks the entry, the row in the panel and the bindings.
class BimImport : public ContentTab {
protected:
    void SetUp() override {
        ContentTab::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses the panel.
        if (HasFatalFailure()) return;
        // The tool is clicked only while the download item is hidden, so a panel that is open
        // already is left as it is.
        if (!Item("bimDownloadItem")->isVisible()) ASSERT_TRUE(Click("tool_BIM工程"));
    }
    void TearDown() override {
        // A test that stops at a fatal assertion never reaches its own clean-up of the faults.
        // Clearing them before the base TearDown keeps delays and errors out of whatever that
        // still asks of the service.
        Service().Admin("DELETE", "/_admin/faults");
        ContentTab::TearDown();
    }

    // Looked up by name in the framework on each call. The result is dereferenced without a check,
    // so the framework must have its view controllers loaded, which holds once SetUp has passed.
    static CBimController& Bim() {
        auto* controllers = dynamic_cast<Terrix::CViewControllerMgr*>(
            QORA::GetFramework()->GetMgrObject(QString::fromLatin1(Terrix::kViewControllerMgrName)));
        return *controllers->getController<CBimController>();
    }
    // The controller that records which BIM projects are bound. Its mainBindings() is a list that
    // can hold the same guid more than once.
    static Terrix::CBimProjCtrl& Bindings() {
        auto* controllers = dynamic_cast<Terrix::CViewControllerMgr*>(
            QORA::GetFramework()->GetMgrObject(QString::fromLatin1(Terrix::kViewControllerMgrName)));
        return *controllers->getController<Terrix::CBimProjCtrl>();
    }
    static QORA::UNIGINE::ICompMgr* Comps() {
        return dynamic_cast<QORA::UNIGINE::ICompMgr*>(
            QORA::GetFramework()->GetMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName)));
    }

    // A BIM project of the service with model projects of generated city
    // blocks, its local copy gone; "" with the reason in failure.
    QString MakeBimSource(const char* name, int blocks = 1) {
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        // Without braces, because the same text later serves as the id in the download list and in
        // the bindings, where it is compared as a string.
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ZKSmartDB::IZKDBProj* host = db->CreateProj(Terrix::DbGuid(guid), QString(name).toStdWString(), L"BIM",
                                                    ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                    StoreRoot());
        // The comma operator stores the reason in failure and then returns the empty QString that
        // callers test for. The other early returns below work the same way.
        if (!host) return failure = "no BIM project", QString();
        // Emptied first, so that models holds just the model projects of the latest call.
        models.clear();
        for (int block = 0; block < blocks; ++block) {
            ZKSmartDB::testing::SZkgCityBlock city;
            ImportTest::SPackageFiles files;
            files.comps = city.Components();
            // Every block gets a folder of its own, "block0", "block1" and so on, so that the
            // files of one package do not mix with those of the next.
            const std::wstring package = ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "block" + std::to_string(block), files));
            ZKSmartDB::IZKDBProj* model =
                host->GetBimMgr()->CreateBimProj(package, ZKSmartDB::SZKDBImptZkgOpt(), L"MODEL");
            if (!model) return failure = "no model project: " + QString::fromStdWString(db->GetLastError()).toStdString(), QString();
            models.append(QString::fromStdWString(model->GetGuid().GetText()));
        }
        // Saving comes first, and the || skips the upload when it fails. The reason reads "not
        // uploaded" in both cases, followed by the store's last error.
        if (!db->SaveChange() || !db->UploadProj(Terrix::DbGuid(guid), StoreRoot(), true, nullptr))
            return failure = "not uploaded: " + QString::fromStdWString(db->GetLastError()).toStdString(), QString();
        // Dropped only after the upload has succeeded, since from here on a download depends on
        // the copy the service holds.
        db->RemoveProj(Terrix::DbGuid(guid));
        return guid;
    }

    // Requests that the service answers only after a while, so that the download lasts.
    static bool SlowService(int requests) {
        // The count limits how many GET requests are delayed, whatever their path. SlowService(16)
        // thus adds up to 16 * 150 = 2400 ms when the requests come one after another.
        const std::string fault = R"({"method":"GET","pathPrefix":"/","count":)" + std::to_string(requests) +
                                  R"(,"delayMs":150})";
        return Service().Admin("POST", "/_admin/faults", fault).status == 200;
    }
    static bool FailService(const std::string& fault) {
        return Service().Admin("POST", "/_admin/faults", fault).status == 200;
    }

    // A missing item gives the same empty text as an item without one, so a check for a certain
    // text fails when the row is not there.
    static QString RowText(const QString& name) {
        QQuickItem* item = Item(name);
        return item ? item->property("text").toString() : QString();
    }
    // Once the list has laid out its rows.
    static bool RowShows(const QString& name, const QString& text) {
        return waitUntil([&] { return RowText(name) == text; }, 10000);
    }
    // False for a missing item as well as for a hidden one. An item also counts as hidden when a
    // parent of it is.
    static bool Shown(const QString& name) {
        QQuickItem* item = Item(name);
        return item && item->isVisible();
    }
    // The BIM-mode component of the tab's project bound to the BIM project; "" when there is none.
    static QString BoundComp(const QString& bimGuid) {
        // The map leads from component to BIM project, so key() searches it backwards by value.
        // Without a match it returns an empty QString, and with several matches the first key in
        // order.
        QMap<QString, QString> bindings;
        Comps()->GetBimBindings(TabProject(), bindings);
        return bindings.key(bimGuid);
    }
    // Relies on the order of the enum: DownLoadSuccess and DownLoadError must both lie above
    // DownLoading. True means only that the download has ended, well or badly, so callers check
    // the state afterwards.
    static bool Finished(CBimDownLoadData* entry) {
        return waitUntil([entry] { return entry->compStatues() >= CBimController::DownLoadSuccess; },
                         kDownloadTimeoutMs);
    }

    TempDir inputs{"editor-bim"};
    // Guids of the model projects made by the latest MakeBimSource, in the order of their blocks.
    QStringList models;
    std::string failure;
};

}  // namespace

TEST_F(BimImport, AServiceProjectDownloadsBehindARespondingWindowAndBecomesABimModeComponentInTheScene) {
    const QString guid = MakeBimSource("bim source", 2);
    ASSERT_FALSE(guid.isEmpty()) << failure;
    // Set after the source is made, so that no GET of its creation or upload uses up the 16
    // delayed answers.
    ASSERT_TRUE(SlowService(16));
    // Counts timeouts on the thread of the window. They arrive only while its event loop runs,
    // which makes them the measure of whether the window still responds.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);

    Bim().OnDownloadRequested({guid});
    CBimDownLoadData* entry = Bim().downLoadModel().getModel(guid);
    ASSERT_NE(entry, nullptr);
    EntryLog log(entry);
    EXPECT_EQ(entry->compStatues(), CBimController::DownLoading) << "handed to the worker at once";
    EXPECT_EQ(entry->compName(), "bim source") << "the store's name without one of the SDK";
    EXPECT_TRUE(entry->bBimMode());
    EXPECT_FALSE(Bim().checkBimProjValid(guid)) << "listed for download";
    // Taken after the request has returned, so that only ticks during the wait for the download
    // count.
    const int ticksAtStart = ticks;
    QElapsedTimer download;
    download.start();
    ASSERT_TRUE(Finished(entry));
    const qint64 took = download.elapsed();
    EXPECT_EQ(entry->compStatues(), CBimController::DownLoadSuccess);
    // A blocked window would fire its 10 ms timer once at most; a loaded
    // machine may let a responsive one fire only every few hundred ms.
    EXPECT_GE(ticks - ticksAtStart, std::max<qint64>(2, took / 400))
        << "the window's timer kept firing during the " << took << " ms download";
    // The entry was set to DownLoading before the log was attached, so success must be the one
    // change recorded.
    EXPECT_EQ(log.states, std::vector<int>{CBimController::DownLoadSuccess});
    // Two model projects give 1/2 and 2/2. Both values are exact in binary, so comparing the
    // doubles for equality holds.
    EXPECT_EQ(log.progress, (std::vector<double>{0.5, 1.0})) << "one step for each model project";
    EXPECT_TRUE(RowShows("bimStatus0", "完成")) << RowText("bimStatus0").toStdString();
    // The model projects must arrive too, each in its own folder, and not just the BIM project
    // that refers to them.
    for (const QString& model : models)
        EXPECT_TRUE(QDir(QString::fromStdWString(StoreRoot()) + "/proj_" + model).exists()) << model.toStdString();

    ASSERT_TRUE(Click("bimImport0"));
    EXPECT_EQ(Bim().downLoadModel().rowCount(), 0) << "the entry leaves the list";
    const QString comp = BoundComp(guid);
    ASSERT_FALSE(comp.isEmpty()) << "a BIM-mode component binds the project";
    QStandardItemModel* tree = Terrix::GetEditorCompMgr()->compModel();
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(Terrix::FindItemByGuid(tree->invisibleRootItem(), comp), nullptr) << "its row in the tree";
    EXPECT_TRUE(Bindings().mainBindings().contains(guid));
    EXPECT_FALSE(Bim().checkBimProjValid(guid)) << "bound already";
    // Passing true as the second argument does not lift the refusal for a bound project.
    EXPECT_FALSE(Bim().checkBimProjValid(guid, true));

    // The other suites' models and layers lie where the buildings are drawn, so
    // the flight is checked by the camera, not by a pixel.
    QStringList buildingParts;
    // Asked for by the guid of the BIM project, not by that of the component binding it.
    Comps()->GetChildCompGuids(guid, buildingParts);
    ASSERT_FALSE(buildingParts.isEmpty()) << "the BIM project's components are loaded";
    // Starts at a height of 5000, above the limit of 4000 checked below, so the check can pass
    // only once the camera has really come down.
    Engine()->SetCameraPosition(ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 5000));
    ASSERT_TRUE(QORA::GetFramework()->GetCommandMgr()->Exec(QStringLiteral("FLYTOCOMP"), buildingParts.first()));
    EXPECT_TRUE(waitUntil([&] { return Engine()->GetCameraPosition().GetZ() < 4000; }, 30000))
        << "the camera flies to the project's buildings";

    // Deleting the component unbinds the project.
    Comps()->DeleteComps({comp}, true);
    EXPECT_FALSE(Bindings().mainBindings().contains(guid));
    EXPECT_TRUE(Bim().checkBimProjValid(guid)) << "free to be imported again";
}

// The service's default seed holds a BIM project with one model; its folders,
// seeded into the tab's service, download and import as any other.
TEST_F(BimImport, TheDefaultSeedsBimProjectDownloadsAndBecomesABimModeComponentWithItsModel) {
    // These two guids must match the folder names in the default seed: first the BIM project, then
    // its model.
    const QString bim = QStringLiteral("d3e0c1a2-5eed-4000-8000-000000000002");
    const QString model = QStringLiteral("d3e0c1a2-5eed-4000-8000-000000000003");
    QFile file(QStringLiteral(ZK_DEFAULT_SEED));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonArray projects;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value("projects").toArray()) {
        QJsonObject entry = value.toObject();
        const QString folder = entry.value("folder").toString();
        // Keeps the two wanted entries by the end of their folder names and leaves the rest of the
        // seed out of the tab's service.
        if (!folder.endsWith(bim) && !folder.endsWith(model)) continue;
        // The folders are given relative to the seed file. They are made absolute because the
        // entries are posted on their own, without that file's location.
        entry.insert("folder", QFileInfo(file).absolutePath() + "/" + folder);
        projects.append(entry);
    }
    // Stops here if the seed no longer holds both projects, instead of failing later in the
    // download.
    ASSERT_EQ(projects.size(), 2);
    // Copies left by an earlier run would make the folder check after the download pass without
    // any download.
    for (const QString& guid : {bim, model})
        QDir(QString::fromStdWString(StoreRoot()) + "/proj_" + guid).removeRecursively();
    const std::string seed = QJsonDocument(QJsonObject{{"projects", projects}}).toJson().toStdString();
    ASSERT_EQ(Service().Admin("POST", "/_admin/seed", seed).status, 200);
    // The service extracts the stores after seeding them.
    for (const QString& guid : {bim, model})
        ASSERT_TRUE(waitUntil([&] {
            const std::string target = "/v1.0/service/bp/project/dbFileExtraStatus?projectId=" + guid.toStdString() +
                                       "&type=BUSINESS_PROPERTIES&access_token=tok-demo-0123456789";
            // Looks for the exact text of a finished extraction in the reply, so any other answer,
            // an error included, just leads to another poll.
            return Service().Send("GET", target).body.find("\"data\":\"1\"") != std::string::npos;
        }, 30000)) << guid.toStdString();

    Bim().OnDownloadRequested({bim});
    CBimDownLoadData* entry = Bim().downLoadModel().getModel(bim);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->compName(), "Demo BIM");
    ASSERT_TRUE(Finished(entry));
    EXPECT_EQ(entry->compStatues(), CBimController::DownLoadSuccess);
    EXPECT_TRUE(QDir(QString::fromStdWString(StoreRoot()) + "/proj_" + model).exists());
    ASSERT_TRUE(Click("bimImport0"));
    const QString comp = BoundComp(bim);
    ASSERT_FALSE(comp.isEmpty()) << "a BIM-mode component binds the project";
    QStringList parts;
    Comps()->GetChildCompGuids(bim, parts);
    // The number belongs to the model in the default seed and has to change along with it.
    EXPECT_EQ(parts.size(), 8) << "the model's components are loaded";
    Comps()->DeleteComps({comp}, true);
    EXPECT_TRUE(Bim().checkBimProjValid(bim));
}

TEST_F(BimImport, AFailedDownloadShowsAsFailedBindsNothingAndTheQueueGoesOn) {
    // Made while the service still works, because the upload needs it. The faults come afterwards.
    const QString guid = MakeBimSource("failing source");
    ASSERT_FALSE(guid.isEmpty()) << failure;
    // Once the project is known, a failure of the service fails the download.
    const struct {
        // Names the case in the trace of a failing check. The reason is the status code that the
        // row's error text must contain.
        const char* what;
        std::string fault;
        const char* reason;
    } cases[] = {
        {"the service refuses the model projects' files",
         R"({"method":"","pathPrefix":"/v1.0/service/rf/resource","count":100000,"status":500})", "500"},
        {"the service is down", R"({"method":"","pathPrefix":"/","count":100000,"status":503})", "503"},
    };
    // Both cases use the same guid, so each must take its row out and lift its fault before the
    // next begins. The list keeps one entry for each id, and the row names end in 0 because the
    // entry is the only one.
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.what);
        ASSERT_TRUE(FailService(failing.fault));
        Bim().OnDownloadRequested({guid});
        CBimDownLoadData* entry = Bim().downLoadModel().getModel(guid);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(Finished(entry));
        EXPECT_EQ(entry->compStatues(), CBimController::DownLoadError);
        EXPECT_TRUE(RowShows("bimStatus0", "失败")) << RowText("bimStatus0").toStdString();
        EXPECT_TRUE(Shown("bimError0"));
        EXPECT_TRUE(RowText("bimError0").contains(failing.reason))
            << "the row gives the reason: " << RowText("bimError0").toStdString();
        EXPECT_FALSE(Shown("bimImport0")) << "a failed download offers no import";
        ASSERT_TRUE(Click("bimRemove0"));
        EXPECT_EQ(Bim().downLoadModel().rowCount(), 0);
        EXPECT_TRUE(BoundComp(guid).isEmpty());
        // Lifted here so that the second case meets its own 503 and not the 500 left over from the
        // first, and so that the last download below runs undisturbed.
        Service().Admin("DELETE", "/_admin/faults");
    }

    // A project the service does not have gets no entry and holds up nobody;
    // the project that failed before downloads in full now.
    const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The unknown project stands first, so a queue that stopped at it would never reach the
    // second.
    Bim().OnDownloadRequested({unknown, guid});
    EXPECT_EQ(Bim().downLoadModel().getModel(unknown), nullptr);
    CBimDownLoadData* entry = Bim().downLoadModel().getModel(guid);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Finished(entry));
    EXPECT_EQ(entry->compStatues(), CBimController::DownLoadSuccess);
    EXPECT_TRUE(Bim().checkProjStatus(guid)) << "the local copy is the service's";
    ASSERT_TRUE(Click("bimRemove0"));
}

TEST_F(BimImport, ClosingTheProjectDuringADownloadCancelsItAndWaitsForIt) {
    const QString guid = MakeBimSource("closed source", 3);
    ASSERT_FALSE(guid.isEmpty()) << failure;
    const QString project = TabProject();
    // Saved before the guids are collected, so that the list can be compared with what the store
    // gives back after reopening.
    ASSERT_TRUE(Proxy()->SaveProject(project));
    QStringList saved;
    Comps()->GetAllCompGuids(project, saved, QString());
    // So many delayed answers that the service stays slow until the closing, with three model
    // projects to fetch.
    ASSERT_TRUE(SlowService(100000));

    Bim().OnDownloadRequested({guid});
    CBimDownLoadData* entry = Bim().downLoadModel().getModel(guid);
    ASSERT_NE(entry, nullptr);
    // Progress moves by one step for each model project, so anything above 0 means the first of
    // three is in and the closing falls in the middle of the work.
    ASSERT_TRUE(waitUntil([&] { return entry->progress() > 0; }, kDownloadTimeoutMs)) << "a model project is in";
    ASSERT_TRUE(Proxy()->CloseProject(project));
    // Checked right after CloseProject returns, with no wait in between. A closing that merely
    // asked the task to stop could still find it running here.
    EXPECT_TRUE(QORA::ProjectTasks::getInstance()->runningOf(project).isEmpty())
        << "the closing waited for the download";
    ASSERT_TRUE(Finished(entry));
    EXPECT_EQ(entry->compStatues(), CBimController::DownLoadError);
    EXPECT_EQ(entry->errorText(), "已取消");
    EXPECT_LT(entry->progress(), 1.0) << "it stopped before the last model project";
    // Lifted before the project is opened again, so that the delays do not carry over into the
    // reopening.
    Service().Admin("DELETE", "/_admin/faults");

    ASSERT_TRUE(Reopen());
    QStringList reopened;
    Comps()->GetAllCompGuids(project, reopened, QString());
    // Both lists are sorted because only their content matters here, not the order in which the
    // components are listed.
    saved.sort();
    reopened.sort();
    EXPECT_EQ(reopened, saved) << "the project's store holds what was saved";
    EXPECT_TRUE(BoundComp(guid).isEmpty());
}

TEST_F(BimImport, TheDownloadListKeepsOneEntryForEachIdAndAnswersOnlyItsOwnRole) {
    // A list of its own, apart from the controller's, so nothing is downloaded and no row appears
    // in the panel.
    Terrix::CBimDownLoadModel list;
    const QString project = TabProject();
    list.addModel("a", project);
    // The second "a" is ignored as a whole: neither its name nor its BIM mode reaches the existing
    // entry, as the loop below checks.
    list.addModel("a", project, "other name", true);
    list.addModel("b", project, "", false);
    list.addModel("c", QUuid::createUuid().toString(QUuid::WithoutBraces), "unknown", true);
    ASSERT_EQ(list.rowCount(), 2) << "one entry for each id; none for a project the store cannot open";
    EXPECT_EQ(list.count(), 2.0);
    for (const char* id : {"a", "b"}) {
        const CBimDownLoadData* entry = list.getModel(id);
        EXPECT_EQ(entry->compName(), "content project") << "named after the project";
        EXPECT_FALSE(entry->bBimMode());
        EXPECT_EQ(entry->compStatues(), CBimController::DownLoadInitial);
    }
    const QModelIndex first = list.index(0);
    EXPECT_EQ(list.data(first, Terrix::CBimDownLoadModel::kEntryRole).value<CBimDownLoadData*>(), list.getModel("a"));
    EXPECT_FALSE(list.data(first, Qt::DisplayRole).isValid());
    // Row 2 lies just past the end of a list of two, and the line below asks with an index that
    // points nowhere. Both must give an invalid QVariant.
    EXPECT_FALSE(list.data(list.index(2), Terrix::CBimDownLoadModel::kEntryRole).isValid());
    EXPECT_FALSE(list.data(QModelIndex(), Terrix::CBimDownLoadModel::kEntryRole).isValid());
    list.delModel("a");
    // Removing an id that is not listed changes nothing, so the count drops from 2 to 1 and no
    // further.
    list.delModel("missing");
    EXPECT_EQ(list.count(), 1.0);
    list.clearModels();
    EXPECT_EQ(list.count(), 0.0);
}

TEST_F(BimImport, BindingsFollowTheComponentsAndUnbindingForgetsEveryOccurrence) {
    const QString bim = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(Bim().checkBimProjValid(bim));
    // The bindings are reported by hand, without components, for the tab's project and then for
    // another one. Each report adds an occurrence of the same guid.
    Bindings().OnBimProjBound(TabProject(), {bim});
    Bindings().OnBimProjBound("some sub-project", {bim});
    EXPECT_EQ(Bindings().mainBindings().count(bim), 2) << "the main project records its sub-projects' bindings";
    EXPECT_FALSE(Bim().checkBimProjValid(bim));
    EXPECT_FALSE(Bindings().checkInSubProject(bim));
    // One call for the tab's project clears both occurrences, including the one reported for the
    // sub-project.
    Bindings().OnBimProjsUnbound(TabProject(), {bim});
    EXPECT_FALSE(Bindings().mainBindings().contains(bim));
    EXPECT_TRUE(Bim().checkBimProjValid(bim));
    // The answer is false while the project is bound, as checked above, and turns true once the
    // binding is gone.
    EXPECT_TRUE(Bindings().checkInSubProject(bim));
}

// The converter's replies come as "ZKGConvertMgr" gets them from its client:
// a failure, then the glTF files of each model project.
TEST_F(BimImport, AConvertedSimplifiedModelBecomesAComponentInTheSceneAndAFailedOneNothing) {
    const QString guid = MakeBimSource("simplified source");
    ASSERT_FALSE(guid.isEmpty()) << failure;
    auto* conversions = dynamic_cast<Terrix::CZKGConvertMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(Terrix::kZkgConvertMgrName)));
    ASSERT_NE(conversions, nullptr);
    QStandardItemModel* tree = Terrix::GetEditorCompMgr()->compModel();
    // Row count before any conversion. The failed one must leave it as it is, and the successful
    // one must add exactly one row.
    const int rows = tree->rowCount();
    // convertSimplyMode is not asked for an entry, so the lambda takes the only one in the list.
    // It returns nullptr unless there is exactly one row, which means the previous entry must be
    // gone before the next request.
    const auto request = [&]() -> CBimDownLoadData* {
        Bim().convertSimplyMode(guid, models, false);
        if (Bim().downLoadModel().rowCount() != 1) return nullptr;
        return Bim().downLoadModel()
            .data(Bim().downLoadModel().index(0), Terrix::CBimDownLoadModel::kEntryRole)
            .value<CBimDownLoadData*>();
    };

    CBimDownLoadData* failed = request();
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->bBimMode());
    EXPECT_EQ(failed->bimProjID(), guid);
    EXPECT_EQ(failed->compStatues(), CBimController::DownLoading);
    // Stands in for the client's reply and is matched by the entry's own id, not by the guid of
    // the BIM project. A failure carries no files.
    conversions->onReadyConvertZkg(failed->compID(), {}, CBimController::DownLoadError);
    EXPECT_TRUE(RowShows("bimStatus0", "失败")) << RowText("bimStatus0").toStdString();
    EXPECT_FALSE(Shown("bimImport0"));
    // Called directly because a failed row offers no import button. It must still take the entry
    // out of the list, without making a component.
    Bim().addBasicModel(failed->compID());
    EXPECT_EQ(Bim().downLoadModel().rowCount(), 0);
    EXPECT_EQ(tree->rowCount(), rows) << "a failed conversion makes no component";

    CBimDownLoadData* converted = request();
    ASSERT_NE(converted, nullptr);
    const QFileInfo gltf(ZK_GLTF_MODEL);
    QJsonArray reply;
    // One object for each model project, all pointing to the same glTF file. The folder goes in
    // with its closing slash and the file name apart from it.
    for (const QString& model : models)
        reply.append(QJsonObject{{"vxmGuid", model}, {"vxmPath", gltf.absolutePath() + "/"}, {"childs", gltf.fileName()}});
    conversions->onReadyConvertZkg(converted->compID(), reply, CBimController::DownLoadSuccess);
    EXPECT_FALSE(conversions->isConverting());
    EXPECT_EQ(converted->resultMap.size(), models.size());
    EXPECT_TRUE(RowShows("bimStatus0", "完成")) << RowText("bimStatus0").toStdString();

    Engine()->SetCameraPosition(ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 5000));
    ASSERT_TRUE(Click("bimImport0"));
    EXPECT_EQ(Bim().downLoadModel().rowCount(), 0);
    ASSERT_EQ(tree->rowCount(), rows + 1) << "the simplified model's row";
    // The new row comes last, so its index equals the old row count. The assertion above makes
    // sure that it exists.
    QORA::UNIGINE::IComp* group = Comps()->GetComp(Terrix::GetItemMapValue(tree->item(rows), Terrix::kItemGuid));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), "simplified source");
    // PA_Children is a list of guids separated by commas. Skipping empty parts makes an empty
    // value count as 0 instead of 1.
    EXPECT_EQ(group->GetParam("PA_Children").split(',', Qt::SkipEmptyParts).size(), models.size())
        << "a mesh of each model";
    EXPECT_TRUE(waitUntil([&] { return Engine()->GetCameraPosition().GetZ() < 4000; }, 30000))
        << "the camera flies to the new component";
    // Read from the group while it still exists. The meshes and the group then go in one call, and
    // the group pointer must not be used after it.
    QStringList parts = group->GetParam("PA_Children").split(',', Qt::SkipEmptyParts);
    parts.append(group->GetGuid());
    Comps()->DeleteComps(parts, true);
}
