#include <benchmark/benchmark.h>

#include <QHash>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QVector>

#include <string>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"

namespace {

using QORA::UNIGINE::GuidText;
using QORA::UNIGINE::IComp;

constexpr int kFolders = 1000;
constexpr int kMembers = 99;
constexpr int kProjectComps = kFolders * (kMembers + 1);

// One offline project of 1,000 folders of 99 members, stored in reverse order, loaded once.
struct Project {
    TempDir temp{"comptree-bench"};
    CompTest::FakeUnigineProjectMgr* records = new CompTest::FakeUnigineProjectMgr;
    QORA::UNIGINE::CNWCompMgr* comps = new QORA::UNIGINE::CNWCompMgr;
    QList<IComp*> all;
    // The same names with the index of their parent in the list (-1 at the top level).
    QVector<QString> names;
    QVector<int> parents;

    Project() {
        ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        db->SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* proj = db->CreateProj(ZKSmartDB::testing::TestGuid(1), L"bench", L"CIM",
                                                    ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                    temp.wide());
        for (int f = kFolders - 1; f >= 0; --f) {
            const int folderNo = 100 + f * (kMembers + 1);
            ZKSmartDB::IZKDBComp* folder = db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(folderNo), proj);
            folder->SetName(L"folder " + std::to_wstring(f));
            folder->SetInnerType(L"Type_Folder");
            folder->SetParam(L"UiOrder", std::to_wstring(f));
            for (int m = kMembers - 1; m >= 0; --m) {
                ZKSmartDB::IZKDBComp* member = db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(folderNo + 1 + m), proj);
                member->SetName(L"part " + std::to_wstring(m));
                member->SetDummyParent(GuidText(folder->GetGuid()).toStdWString());
                member->SetParam(L"UiOrder", std::to_wstring(m));
            }
        }
        const QString guid = GuidText(proj->GetGuid());
        records->records.insert(guid, QSharedPointer<CompTest::FakeProjectModel>::create(proj));
        QORA::GetFramework()->RegisterMgrObject(records);
        QORA::GetFramework()->RegisterMgrObject(comps);
        comps->LoadProjectComps(guid);
        comps->GetAllComps(guid, all, QString());
        QHash<QString, int> indexByGuid;
        for (IComp* comp : all) {
            indexByGuid.insert(comp->GetGuid(), names.size());
            names.append(comp->GetName());
        }
        for (IComp* comp : all) parents.append(indexByGuid.value(comp->GetDummyParent(), -1));
    }
};

Project& project() {
    static Project instance;
    return instance;
}

// The editor's tree: records filled from the components, nested by folder, sorted by "UiOrder".
void BuildComponentTree(benchmark::State& state) {
    Project& p = project();
    NWUTILITY::CTreeModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
        Terrix::BuildCompTree(&model, p.all, true);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kProjectComps);
}
BENCHMARK(BuildComponentTree)->Unit(benchmark::kMillisecond);

// A plain model with the same names and parents, already known.
void FillPlainModel(benchmark::State& state) {
    Project& p = project();
    QStandardItemModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
        QVector<QStandardItem*> items(p.names.size());
        for (int i = 0; i < p.names.size(); ++i) items[i] = new QStandardItem(p.names[i]);
        for (int i = 0; i < p.names.size(); ++i)
            if (p.parents[i] < 0) model.invisibleRootItem()->appendRow(items[i]);
        for (int i = 0; i < p.names.size(); ++i)
            if (p.parents[i] >= 0) items[p.parents[i]]->appendRow(items[i]);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kProjectComps);
}
BENCHMARK(FillPlainModel)->Unit(benchmark::kMillisecond);

}  // namespace
