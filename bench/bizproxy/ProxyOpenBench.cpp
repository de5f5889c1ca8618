/*
 * Measures how long a project of 10,000 components takes to open, once through the OPENPROJECT
 * command and once by calling the project manager's LoadProjects. Both benchmarks share one
 * project and one set of registered managers, built on first use. An observer raises a flag when a
 * load ends, and each iteration waits for that flag before its time stops. The project is then
 * cleared with the timer paused, so that the next iteration has it to load again.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/CProjectProxyMgr.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/project/CUnigineProjectMgr.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

constexpr int kComponents = 10000;
constexpr int kLoadTimeoutMs = 120000;

struct LoadWatch : QORA::UNIGINE::IProjectObserver {
    void OnProjectLoaded(const QString&) override { loaded = true; }
    bool loaded = false;
};

// A saved project of 10,000 components with the project manager, the
// component manager and the proxy registered, made once for the program.
struct Tab {
    TempDir temp{"proxy-open-bench"};
    QORA::UNIGINE::CUnigineProjectMgr* projects = nullptr;
    LoadWatch watch;
    QString guid;

    Tab() {
        qtTestApp();
        ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        db->SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* project =
            db->CreateProj(ZKSmartDB::testing::TestGuid(1), L"bench", L"CIM",
                           ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), temp.wide());
        // The components take test guids 100 to 10099, clear of the project's own number 1.
        for (int n = 0; n < kComponents; ++n) db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(100 + n), project);
        db->SaveChange();
        guid = QString::fromStdWString(project->GetGuid().GetText());
        QORA::GetFramework()->RegisterMgrObject(new QORA::UNIGINE::CNWCompMgr);
        projects = new QORA::UNIGINE::CUnigineProjectMgr;
        QORA::GetFramework()->RegisterMgrObject(projects);
        QORA::GetFramework()->RegisterMgrObject(new BIZHUB::CProjectProxyMgr);
        // The observer is in place before the first open, so no load can end unseen.
        projects->AddProjectObserver(&watch);
        projects->OpenProjects({guid}, QString::fromStdWString(temp.wide()), false);
    }
    bool Loaded() {
        const bool ended = waitUntil([this] { return watch.loaded; }, kLoadTimeoutMs);
        // The flag is lowered for the next load, after a timeout too; left raised, it would end
        // the next wait at once.
        watch.loaded = false;
        return ended;
    }
};

Tab& tab() {
    // Built by the first benchmark that runs and never deleted, so the observer stays valid for
    // the project manager until the process ends.
    static Tab* instance = new Tab;
    return *instance;
}

bool Exec(const char* command, const QString& guid) {
    return QORA::GetFramework()->GetCommandMgr()->Exec(QString::fromLatin1(command), guid);
}

// The command as the editor plug-in runs it, to the end of the component load.
void OpenThroughTheCommand(benchmark::State& state) {
    Tab& t = tab();
    for (auto _ : state) {
        // When the command itself fails, the short circuit skips the wait, which could last 120
        // seconds.
        if (!Exec("OPENPROJECT", t.guid) || !t.Loaded()) state.SkipWithError("the project did not open");
        state.PauseTiming();
        Exec("CLEARPROJECT", t.guid);
        state.ResumeTiming();
    }
    // Counts components and not opens, so the rate reads as components loaded per second.
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(OpenThroughTheCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The project manager loading the same project directly.
void OpenThroughTheProjectManager(benchmark::State& state) {
    Tab& t = tab();
    for (auto _ : state) {
        if (!t.projects->LoadProjects({t.guid}) || !t.Loaded()) state.SkipWithError("the project did not load");
        state.PauseTiming();
        t.projects->ClearProject(t.guid);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
// Wall-clock time is used because the wait for the load may use little processor time on this
// thread.
BENCHMARK(OpenThroughTheProjectManager)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
