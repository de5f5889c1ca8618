// The editor's component tree of 1k, 10k and 100k components: building it and
// selecting one component in it (without a view, and with a QTreeView that
// scrolls to the selection and draws), each beside a QStandardItemModel with
// the same rows, sorted the same way, and a GUID hash.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVector>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

using QORA::UNIGINE::GuidText;
using QORA::UNIGINE::IComp;

constexpr int kMembers = 99;
constexpr int kGuidRole = Qt::UserRole + 2;
// The components selected in turn, spread over the tree.
constexpr int kTargets = 16;

// The offline components of one project: folders of 99 members, stored in reverse
// order; with the same names, GUIDs, orders and parents as plain values.
struct Project {
    QString guid;
    QList<IComp*> all;
    QVector<QString> names, guids;
    QVector<int> orders, parents;  // the index of the parent in the list, -1 at the top level
};

struct Projects {
    TempDir temp{"comptree-bench"};
    CompTest::FakeUnigineProjectMgr* records = new CompTest::FakeUnigineProjectMgr;
    QORA::UNIGINE::CNWCompMgr* comps = new QORA::UNIGINE::CNWCompMgr;
    std::map<int, Project> bySize;
    int nextGuid = 1;

    Projects() {
        qtTestApp();
        ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
        ZKSmartDB::GetIDBDirector()->GetProjMgr()->SetUpdateOnOpen(false);
        QORA::GetFramework()->RegisterMgrObject(records);
        QORA::GetFramework()->RegisterMgrObject(comps);
    }

    const Project& Of(int size) {
        auto found = bySize.find(size);
        return found != bySize.end() ? found->second : bySize[size] = Make(size / (kMembers + 1));
    }

    Project Make(int folders) {
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        ZKSmartDB::IZKDBProj* proj = db->CreateProj(ZKSmartDB::testing::TestGuid(nextGuid++), L"bench", L"CIM",
                                                    ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                    temp.wide());
        for (int f = folders - 1; f >= 0; --f) {
            ZKSmartDB::IZKDBComp* folder = db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(nextGuid++), proj);
            folder->SetName(L"folder " + std::to_wstring(f));
            folder->SetInnerType(L"Type_Folder");
            folder->SetParam(L"UiOrder", std::to_wstring(f));
            for (int m = kMembers - 1; m >= 0; --m) {
                ZKSmartDB::IZKDBComp* member = db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(nextGuid++), proj);
                member->SetName(L"part " + std::to_wstring(m));
                member->SetDummyParent(GuidText(folder->GetGuid()).toStdWString());
                member->SetParam(L"UiOrder", std::to_wstring(m));
            }
        }
        Project p;
        p.guid = GuidText(proj->GetGuid());
        records->records.insert(p.guid, QSharedPointer<CompTest::FakeProjectModel>::create(proj));
        comps->LoadProjectComps(p.guid);
        comps->GetAllComps(p.guid, p.all, QString());
        QHash<QString, int> indexByGuid;
        for (IComp* comp : p.all) {
            indexByGuid.insert(comp->GetGuid(), p.names.size());
            p.names.append(comp->GetName());
            p.guids.append(comp->GetGuid());
            p.orders.append(comp->GetParam(QStringLiteral("UiOrder")).toInt());
        }
        for (IComp* comp : p.all) p.parents.append(indexByGuid.value(comp->GetDummyParent(), -1));
        return p;
    }
};

Projects& projects() {
    static Projects* instance = new Projects;
    return *instance;
}

// Members near the end of folders spread over the tree, by GUID.
QVector<QString> TargetGuids(const Project& p) {
    QVector<QString> targets;
    for (int t = 0; t < kTargets; ++t) {
        const int index = std::min(int(p.all.size()) - 1, int(qint64(p.all.size()) * (2 * t + 1) / (2 * kTargets)));
        targets.append(p.guids[index]);
    }
    return targets;
}

// The plain model: the same names with their GUID, each level sorted by order, and a GUID hash.
struct PlainTree {
    QStandardItemModel model;
    QHash<QString, QStandardItem*> byGuid;

    void Fill(const Project& p) {
        QVector<QStandardItem*> items(p.names.size());
        QVector<QVector<int>> children(p.names.size() + 1);  // the last one: the top level
        for (int i = 0; i < p.names.size(); ++i) {
            items[i] = new QStandardItem(p.names[i]);
            items[i]->setData(p.guids[i], kGuidRole);
            byGuid.insert(p.guids[i], items[i]);
            children[p.parents[i] < 0 ? p.names.size() : p.parents[i]].append(i);
        }
        // The top level first: rows added as a list get the model, their children would not.
        for (int parent = p.names.size(); parent >= 0; --parent) {
            QVector<int>& rows = children[parent];
            if (rows.isEmpty()) continue;
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return p.orders[a] < p.orders[b]; });
            QList<QStandardItem*> row;
            for (int i : rows) row.append(items[i]);
            (parent == p.names.size() ? model.invisibleRootItem() : items[parent])->appendRows(row);
        }
    }
    void Clear() {
        model.clear();
        byGuid.clear();
    }
};

// Draws the name of an item's record, as the editor's tree shows it, where a plain item has its text.
class RecordNameDelegate : public QStyledItemDelegate {
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = index.data(Terrix::kItemRecordRole).toMap().value(Terrix::ItemKey::kName).toString();
        option->features |= QStyleOptionViewItem::HasDisplay;
    }
};

// The view of a model in a window: it follows the selection, scrolls to it and draws the names.
struct ShownView {
    QTreeView view;
    RecordNameDelegate recordNames;
    ShownView(QAbstractItemModel* model, QItemSelectionModel* selection, bool records) {
        if (records) view.setItemDelegate(&recordNames);
        view.setModel(model);
        view.setSelectionModel(selection);
        view.resize(400, 800);
        view.show();
        QApplication::processEvents();
    }
    void FollowSelection(QItemSelectionModel& selection) {
        view.scrollTo(selection.selection().first().topLeft());
        QApplication::processEvents();
    }
};

void BuildComponentTree(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    NWUTILITY::CTreeModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
        Terrix::BuildCompTree(&model, p.all, true);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * p.all.size());
}
BENCHMARK(BuildComponentTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void FillSortedPlainModel(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    PlainTree plain;
    for (auto _ : state) {
        state.PauseTiming();
        plain.Clear();
        state.ResumeTiming();
        plain.Fill(p);
        benchmark::DoNotOptimize(plain.model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * p.all.size());
}
BENCHMARK(FillSortedPlainModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// As the editor mirrors a scene selection: the selection cleared, then the component selected.
void SelectInComponentTree(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    NWUTILITY::CTreeModel model;
    Terrix::BuildCompTree(&model, p.all, true);
    QItemSelectionModel selection(&model);
    const QVector<QString> targets = TargetGuids(p);
    int turn = 0;
    for (auto _ : state) {
        selection.clear();
        Terrix::SelectItemsByGuid(&model, &selection, {targets[turn++ % kTargets].toStdWString()}, true);
    }
    if (selection.selectedIndexes().size() != 1) state.SkipWithError("the component was not selected");
}
BENCHMARK(SelectInComponentTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void SelectInPlainModel(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    PlainTree plain;
    plain.Fill(p);
    QItemSelectionModel selection(&plain.model);
    const QVector<QString> targets = TargetGuids(p);
    int turn = 0;
    for (auto _ : state) {
        selection.clear();
        selection.select(plain.byGuid.value(targets[turn++ % kTargets])->index(), QItemSelectionModel::Select);
    }
    if (selection.selectedIndexes().size() != 1) state.SkipWithError("the row was not selected");
}
BENCHMARK(SelectInPlainModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void SelectInComponentTreeWithView(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    NWUTILITY::CTreeModel model;
    Terrix::BuildCompTree(&model, p.all, true);
    QItemSelectionModel selection(&model);
    ShownView shown(&model, &selection, true);
    const QVector<QString> targets = TargetGuids(p);
    int turn = 0;
    for (auto _ : state) {
        selection.clear();
        Terrix::SelectItemsByGuid(&model, &selection, {targets[turn++ % kTargets].toStdWString()}, true);
        shown.FollowSelection(selection);
    }
}
BENCHMARK(SelectInComponentTreeWithView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void SelectInPlainModelWithView(benchmark::State& state) {
    const Project& p = projects().Of(int(state.range(0)));
    PlainTree plain;
    plain.Fill(p);
    QItemSelectionModel selection(&plain.model);
    ShownView shown(&plain.model, &selection, false);
    const QVector<QString> targets = TargetGuids(p);
    int turn = 0;
    for (auto _ : state) {
        selection.clear();
        selection.select(plain.byGuid.value(targets[turn++ % kTargets])->index(), QItemSelectionModel::Select);
        shown.FollowSelection(selection);
    }
}
BENCHMARK(SelectInPlainModelWithView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
