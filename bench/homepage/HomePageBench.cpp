/*
 * Measures how long the home page's project tree and local project cards take to build, next to a
 * plain Qt item model holding the same server rows. The benchmarks share one fixture, which starts
 * a service process, fills a fake project list and registers the managers in the CHomeApp
 * singleton. The timed code then reaches those managers through the singleton. State carries over
 * from one benchmark to the next, so a benchmark that changes the local project registry has to
 * put it back.
 */
#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <cstddef>
#include <fstream>
#include <list>
#include <string>

#include "core/db/base/IZKDBProj.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CPanelModel.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/PanelTreeItems.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "testing/TempDir.h"
#include "testing/db/ServiceManager.h"
#include "testing/qt/QtTestApp.h"

namespace {

constexpr int kServerProjects = 1000;
constexpr int kLocalProjects = 10;

// The second field of statm is the resident size in pages, and the factor assumes pages of 4,096
// bytes: 25,600 pages give 100 MiB. If the file cannot be read, the result is 0.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The service, 1,000 server projects of the SDK's list and ten local projects, one uploaded.
struct Page {
    LocalCloud::testing::ServerProcess server{LocalCloud::testing::TestSeed()};
    TempDir home{"homepage-bench"};
    FakeSdkPlugin sdk;
    FakeProjectInfo listed;
    HalvoEditor::CProjectMgr* projects = nullptr;

    Page() {
        qtTestApp();
        for (int i = 0; i < kServerProjects; ++i) {
            HalvoSDK::TSceneProjInfo project;
            project.guid = L"server-" + std::to_wstring(i);
            // Names count down while guids count up: server-0 is named 1000 and server-999 is
            // named 1, so the list does not arrive in ascending name order.
            project.name = L"工程 " + std::to_wstring(kServerProjects - i);
            // Flags indices 0, 3, 6 up to 999, which makes 334 of the 1,000 projects.
            project.flag = i % 3 == 0;
            listed.server.push_back(project);
        }
        // The plugin and the list are handed on by address; they stay valid during the benchmarks
        // because the fixture is a static object.
        sdk.projectInfo = &listed;
        auto& app = HalvoEditor::CHomeApp::GetInstance();
        app.SetSDKPlugin(&sdk);
        ZKSmartDB::GetIDBDirector()->InitProjMgr(QString::fromStdString(server.Url()).toStdWString());
        ZKSmartDB::testing::ConnectManager(
            *static_cast<ZKSmartDB::CZKDBProjMgr*>(ZKSmartDB::GetIDBDirector()->GetProjMgr()), server.Url());
        const QString appDir = QString::fromStdString(home.path().string());
        // Both managers are added before the Init loop below, so neither is initialised while the
        // other is still unregistered.
        projects = app.AddMgr<HalvoEditor::CProjectMgr>(3, appDir);
        auto* registry = app.AddMgr<HalvoEditor::CLocalProjectInfoMgr>(4, appDir, &listed);
        app.ForEachMgr([](HalvoEditor::IMgrObj* manager) { manager->Init(); });
        // The service's project list comes from a task of the page.
        waitUntil([this] { return projects->GetServerProjects().size() == static_cast<std::size_t>(kServerProjects); });
        for (int i = 0; i < kLocalProjects; ++i) {
            HalvoEditor::SProjectInfoData card;
            card.name = QString("本地 %1").arg(i);
            card.type = "CIM";
            const QString guid = QString::fromStdWString(projects->CreateProject(card)->GetGuid().GetText());
            registry->AddLocalProject(guid);
            if (i == 0) projects->UploadProject(guid, true);
        }
    }
};

// The set-up runs at the first call, before that benchmark's timed loop, and is not repeated when
// the library calls a benchmark function again to settle its iteration count.
Page& page() {
    static Page instance;
    return instance;
}

// The project tree of all projects, then the cards of the local ones.
void TreeAndFirstCards(benchmark::State& state) {
    page();  // the page and its server projects, once
    // Taken after page(), so the growth figure leaves out the memory of the fixture.
    const double before = ResidentMiB();
    auto* registry = HalvoEditor::CHomeApp::GetInstance().GetMgr<HalvoEditor::CLocalProjectInfoMgr>();
    for (auto _ : state) {
        HalvoEditor::CPanelModel panel;
        HalvoEditor::CGridViewController cards;
        panel.InitTreeMode();
        for (const QString& guid : registry->GetLocalGuids()) cards.AddProjectCard(guid);
        benchmark::DoNotOptimize(cards.GetModel()->count());
        // Read while the panel and the cards still exist, so their memory is included; the last
        // iteration's value is the one reported.
        state.counters["resident_MiB"] = ResidentMiB();
    }
    // By now the loop's models are destroyed, so this is what stays resident after them.
    state.counters["resident_growth_MiB"] = ResidentMiB() - before;
    state.SetItemsProcessed(state.iterations() * (kServerProjects + kLocalProjects));
}
BENCHMARK(TreeAndFirstCards)->Unit(benchmark::kMillisecond);

// The tree alone: the server projects' rows, sorted.
void ServerTreeOnly(benchmark::State& state) {
    page();  // the page and its server projects, once
    auto* registry = HalvoEditor::CHomeApp::GetInstance().GetMgr<HalvoEditor::CLocalProjectInfoMgr>();
    // A copy of the list, because the next loop empties the registry it came from and the guids
    // are needed again after the timing.
    const QStringList kept = registry->GetLocalGuids();
    for (const QString& guid : kept) registry->RemoveLocalProject(guid);
    for (auto _ : state) {
        HalvoEditor::CPanelModel panel;
        panel.InitTreeMode();
        benchmark::DoNotOptimize(panel.sceneProjCount());
    }
    // Without this, a later run of the tree and cards benchmark would find no local projects.
    for (const QString& guid : kept) registry->AddLocalProject(guid);
    state.SetItemsProcessed(state.iterations() * kServerProjects);
}
BENCHMARK(ServerTreeOnly)->Unit(benchmark::kMillisecond);

// The peer: a plain item model with the same row maps, unsorted.
void PlainModel(benchmark::State& state) {
    Page& p = page();
    for (auto _ : state) {
        QStandardItemModel model;
        for (const HalvoEditor::TServerProj& project : p.projects->GetServerProjects()) {
            // The model takes ownership of the appended item and deletes it at the end of the
            // iteration, so destruction is timed as well.
            auto* item = new QStandardItem;
            item->setData(HalvoEditor::MakeServerProjItem(project), Qt::UserRole + 1);
            model.invisibleRootItem()->appendRow(item);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kServerProjects);
}
BENCHMARK(PlainModel)->Unit(benchmark::kMillisecond);

}  // namespace
