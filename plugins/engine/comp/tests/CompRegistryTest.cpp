// The component registry: a project's own components, its BIM projects' in
// loading order, any one by GUID, entering and leaving, and the walks over
// it; the selection noted beside it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/db/model/CZKDBComp.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompRegistry.h"
#include "plugins/engine/comp/CompSelection.h"

namespace CompTest {
namespace {

using QORA::UNIGINE::CNWComp;
using QORA::UNIGINE::CompRegistry;
using QORA::UNIGINE::CompSelection;
using QORA::UNIGINE::IComp;

class CompRegistryTest : public ::testing::Test {
protected:
    // A wrapper over a component of no project, entered under the key.
    std::shared_ptr<CNWComp> Enter(CompRegistry::Registry& registry, const QString& key)
    {
        auto comp = Wrap();
        registry[key].insert(comp->GuidKey(), comp);
        return comp;
    }

    // A wrapper over a fresh component of no project.
    std::shared_ptr<CNWComp> Wrap()
    {
        dbComps.push_back(std::make_unique<ZKSmartDB::CZKDBComp>(nullptr));
        return std::make_shared<CNWComp>(dbComps.back().get(), nullptr);
    }

    static CompRegistry::CompMap MapOf(std::initializer_list<std::shared_ptr<CNWComp>> comps)
    {
        CompRegistry::CompMap map;
        for (const auto& comp : comps) map.insert(comp->GuidKey(), comp);
        return map;
    }

    // The GUIDs a walk visits, in its order.
    static QStringList Visited(const std::function<void(const std::function<void(IComp*)>&)>& walk)
    {
        QStringList guids;
        walk([&guids](IComp* comp) { guids.append(comp->GetGuid()); });
        return guids;
    }

    std::vector<std::unique_ptr<ZKSmartDB::CZKDBComp>> dbComps;
    CompRegistry registry;
};

TEST_F(CompRegistryTest, FindsOwnSetsBimSetsInLoadingOrderAndAnyComponent)
{
    const auto own = Enter(registry.projComps, "proj");
    const auto second = Enter(registry.bimProjComps, "bim-b");
    const auto first = Enter(registry.bimProjComps, "bim-a");
    registry.projBimGuids["proj"] = QStringList{"bim-b", "missing", "bim-a"};

    ASSERT_NE(registry.FlatSet("proj"), nullptr);
    EXPECT_EQ(registry.FlatSet("proj")->value(own->GuidKey()), own);
    ASSERT_NE(registry.FlatSet("bim-a"), nullptr);
    EXPECT_TRUE(registry.FlatSet("bim-a")->contains(first->GuidKey()));
    EXPECT_EQ(registry.FlatSet("nowhere"), nullptr);

    const QList<const CompRegistry::CompMap*> sets = registry.BimSet("proj");
    ASSERT_EQ(sets.size(), 2);
    EXPECT_TRUE(sets[0]->contains(second->GuidKey()));
    EXPECT_TRUE(sets[1]->contains(first->GuidKey()));
    ASSERT_EQ(registry.BimSet("bim-a").size(), 1);
    EXPECT_TRUE(registry.BimSet("nowhere").isEmpty());

    for (const auto& comp : {own, second, first}) EXPECT_EQ(registry.SharedComp(comp->GuidKey()), comp);
    EXPECT_EQ(registry.SharedComp("nowhere"), nullptr);
}

TEST_F(CompRegistryTest, EnterReplacesWrappersOfTheSameGuidAndLeaveDropsTheBimProjectsToo)
{
    const auto own = Wrap();
    const auto bim = Wrap();
    registry.Enter("proj", MapOf({own}), {{"bim", MapOf({bim})}});
    const auto again = std::make_shared<CNWComp>(own->GetDbComp(), nullptr);
    const auto other = Wrap();
    registry.Enter("proj", MapOf({again, other}), {});
    ASSERT_NE(registry.FlatSet("proj"), nullptr);
    EXPECT_EQ(registry.FlatSet("proj")->size(), 2);
    EXPECT_EQ(registry.SharedComp(own->GuidKey()), again);
    EXPECT_EQ(registry.SharedComp(bim->GuidKey()), bim);
    EXPECT_EQ(registry.projBimGuids.value("proj"), QStringList{"bim"});

    registry.Enter("empty", {}, {});
    EXPECT_EQ(registry.FlatSet("empty"), nullptr);

    registry.Leave("proj");
    EXPECT_EQ(registry.FlatSet("proj"), nullptr);
    EXPECT_EQ(registry.FlatSet("bim"), nullptr);
    EXPECT_TRUE(registry.projBimGuids.isEmpty());
}

TEST_F(CompRegistryTest, WalksVisitRootsGroupTreesOnceAndCollectOnlyLoadedProjects)
{
    const auto head = Enter(registry.projComps, "proj");
    const auto member = Enter(registry.projComps, "proj");
    const auto loner = Enter(registry.projComps, "proj");
    const auto bim = Enter(registry.bimProjComps, "bim");
    for (const auto& comp : {head, member}) comp->GetDbComp()->SetGroupId(head->GuidKey().toStdWString());
    // Empty and unknown parts are passed over; the way back to the head is not followed.
    head->GetDbComp()->SetParam(L"PA_Children", (member->GuidKey() + ",,missing," + head->GuidKey()).toStdWString());

    EXPECT_EQ(Visited([&](const auto& fn) { registry.GroupWalk(member->GuidKey(), fn); }),
              (QStringList{head->GuidKey(), member->GuidKey()}));
    EXPECT_EQ(Visited([&](const auto& fn) { registry.GroupWalk(loner->GuidKey(), fn); }), QStringList{loner->GuidKey()});
    EXPECT_TRUE(Visited([&](const auto& fn) { registry.GroupWalk("nowhere", fn); }).isEmpty());

    QStringList roots = Visited([&](const auto& fn) { registry.ForEachRoot("proj", fn); });
    roots.sort();
    QStringList expected{head->GuidKey(), loner->GuidKey()};
    expected.sort();
    EXPECT_EQ(roots, expected);

    const QList<IComp*> collected = registry.CollectByGuids({loner->GuidKey(), bim->GuidKey(), "nowhere"});
    EXPECT_EQ(collected, QList<IComp*>{loner.get()});
}

TEST_F(CompRegistryTest, ClearingTheSelectionDeselectsOnlyComponentsTheRegistryStillHolds)
{
    const auto held = Enter(registry.projComps, "proj");
    const auto gone = Wrap();
    CompSelection selection;
    for (const auto& comp : {held, gone}) {
        comp->GetDbComp()->SetSelected(true);
        selection.Note(comp->GuidKey(), comp.get(), true);
    }
    const auto deselected = Enter(registry.projComps, "proj");
    selection.Note(deselected->GuidKey(), deselected.get(), true);
    selection.Note(deselected->GuidKey(), deselected.get(), false);
    EXPECT_FALSE(selection.IsNoted(deselected->GuidKey(), deselected.get()));

    selection.Clear(registry);
    EXPECT_FALSE(held->IsSelected());
    EXPECT_TRUE(gone->IsSelected()) << "a component that left the registry is not touched";
    EXPECT_FALSE(selection.IsNoted(held->GuidKey(), held.get()));
    EXPECT_FALSE(selection.IsNoted(gone->GuidKey(), gone.get()));
}

}  // namespace
}  // namespace CompTest
