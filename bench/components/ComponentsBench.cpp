/*
 * Times two jobs on the components of one large project, loading them into a registry keyed by
 * GUID text and recolouring a tenth of them, each once through CNWCompMgr and once straight on the
 * database. All four benchmarks share the project that project() builds on its first call, which
 * comes before their timed loops. The manager finds that project through the records object
 * registered with the framework, so registration has to precede any load. Colours set by one
 * benchmark stay on the components for the next.
 */
#include <benchmark/benchmark.h>

#include <QColor>
#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"

namespace {

using QORA::UNIGINE::CNWCompMgr;
using QORA::UNIGINE::GuidText;

constexpr int kProjectComps = 100000;
// The step of 10 in ColouredGuids times this count equals kProjectComps, so the picks span the
// whole project without running past its end.
constexpr int kColoured = 10000;


// One offline project of 100,000 components, made once for the program.
struct Project {
    TempDir temp{"components-bench"};
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
    ZKSmartDB::IZKDBProj* proj = nullptr;
    CompTest::FakeUnigineProjectMgr* records = new CompTest::FakeUnigineProjectMgr;
    QString guid;

    Project()
    {
        // The manager has to be initialised before GetProjMgr is asked for it on the next line.
        ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
        dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        dbMgr->SetUpdateOnOpen(false);
        proj = dbMgr->CreateProj(ZKSmartDB::testing::TestGuid(1), L"bench", L"CIM",
                                 ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), temp.wide());
        // Components take the test numbers 100 to 100,099, clear of the project's own number 1.
        // ColouredGuids counts on this range.
        for (int n = 0; n < kProjectComps; ++n) dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(100 + n), proj);
        guid = GuidText(proj->GetGuid());
        // Filed under the same GUID text that the benchmarks pass to LoadProjectComps.
        records->records.insert(guid, QSharedPointer<CompTest::FakeProjectModel>::create(proj));
        QORA::GetFramework()->RegisterMgrObject(records);
    }
};

Project& project()
{
    static Project instance;
    return instance;
}

QStringList ColouredGuids()
{
    QStringList guids;
    // Every tenth component: numbers 100, 110 and so on up to 100,090.
    for (int n = 0; n < kColoured; ++n) guids.append(GuidText(ZKSmartDB::testing::TestGuid(100 + n * 10)));
    return guids;
}

// The manager wraps every component and files it by GUID text.
void LoadIntoManager(benchmark::State& state)
{
    Project& p = project();
    CNWCompMgr mgr;
    for (auto _ : state) {
        // Unloading is kept off the clock, and each timed load starts with the project unloaded.
        state.PauseTiming();
        mgr.UnloadProjectComps(p.guid);
        state.ResumeTiming();
        mgr.LoadProjectComps(p.guid);
    }
    state.SetItemsProcessed(state.iterations() * kProjectComps);
}
BENCHMARK(LoadIntoManager)->Unit(benchmark::kMillisecond);

// The same registry straight on the database components: all of them, filed by GUID text.
void LoadStraight(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        std::vector<ZKSmartDB::IZKDBComp*> comps;
        p.dbMgr->GetCompAry(p.proj, comps, std::wstring());
        QMap<QString, ZKSmartDB::IZKDBComp*> byGuid;
        // QMap keeps its keys sorted, so each insert costs string comparisons as well as the
        // making of the GUID text.
        for (ZKSmartDB::IZKDBComp* comp : comps) byGuid.insert(GuidText(comp->GetGuid()), comp);
        benchmark::DoNotOptimize(byGuid.size());
    }
    state.SetItemsProcessed(state.iterations() * kProjectComps);
}
BENCHMARK(LoadStraight)->Unit(benchmark::kMillisecond);

// Alternating colours, so that every call changes every component.
void ColourThroughManager(benchmark::State& state)
{
    Project& p = project();
    CNWCompMgr mgr;
    mgr.LoadProjectComps(p.guid);
    const QStringList guids = ColouredGuids();
    bool red = false;
    // Blue differs from both timed colours, so the first timed call, which sets red, is a real
    // change too.
    mgr.SetCompsColor(QColor(0, 0, 255), guids);  // warm-up
    for (auto _ : state) {
        red = !red;
        mgr.SetCompsColor(red ? QColor(255, 0, 0) : QColor(0, 255, 0), guids);
    }
    state.SetItemsProcessed(state.iterations() * kColoured);
}
BENCHMARK(ColourThroughManager)->Unit(benchmark::kMillisecond);

// The same change straight on the database components, found by GUID.
void ColourStraight(benchmark::State& state)
{
    Project& p = project();
    const QStringList guids = ColouredGuids();
    bool red = false;
    for (auto _ : state) {
        red = !red;
        const ZKSmartZkg::SZKLGZkgClr colour = red ? ZKSmartZkg::SZKLGZkgClr(255, 0, 0, 255)
                                                   : ZKSmartZkg::SZKLGZkgClr(0, 255, 0, 255);
        for (const QString& guid : guids) {
            // The text is turned back into a GUID for each lookup, and that conversion is part of
            // the time. The result is used directly, so each GUID must belong to a component that
            // Project created.
            ZKSmartDB::IZKDBComp* comp = p.dbMgr->GetComp(QORA::UNIGINE::GuidOf(guid));
            ZKSmartZkg::SZKLGZkgClr current;
            // Red and green are enough to compare: the two timed colours differ in both, and the
            // blue left by ColourThroughManager differs from red in r and from green in g. A
            // component whose GetColor returns false is coloured without a comparison.
            if (!comp->GetColor(current) || current.r != colour.r || current.g != colour.g) comp->SetColor(colour);
        }
    }
    state.SetItemsProcessed(state.iterations() * kColoured);
}
BENCHMARK(ColourStraight)->Unit(benchmark::kMillisecond);

}  // namespace
