// The component registry: a project's own components, its BIM projects' in
// loading order, any one by GUID, entering and leaving, the GUID index kept
// as the maps say through every change, and the walks over it; the
// selection noted beside it.
#include <gtest/gtest.h>

#include <functional>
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
    // A wrapper over a component of no project, entered among the project's own.
    std::shared_ptr<CNWComp> EnterOwn(const QString& projGuid)
    {
        auto comp = Wrap();
        registry.Insert(projGuid, comp->GuidKey(), comp);
        return comp;
    }

    // A wrapper over a component of no project, entered in the BIM project
    // (of a project that holds nothing of its own).
    std::shared_ptr<CNWComp> EnterBim(const QString& bimGuid)
    {
        auto comp = Wrap();
        registry.Enter("holder", {}, {{bimGuid, MapOf({comp})}});
        return comp;
    }

    // A second wrapper of the same component, so of the same GUID.
    static std::shared_ptr<CNWComp> Again(const std::shared_ptr<CNWComp>& comp)
    {
        return std::make_shared<CNWComp>(comp->GetDbComp(), nullptr);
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
    const auto own = EnterOwn("proj");
    const auto second = EnterBim("bim-b");
    const auto first = EnterBim("bim-a");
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
    const auto again = Again(own);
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

// What a look-up by GUID should answer, read from the maps themselves: the
// loaded projects' components first, each registry in project GUID order.
std::shared_ptr<IComp> ReadFromMaps(const CompRegistry& registry, const QString& guid)
{
    for (const CompRegistry::Registry* maps : {&registry.ProjComps(), &registry.BimProjComps()})
        for (const CompRegistry::CompMap& comps : *maps)
            if (comps.contains(guid)) return comps.value(guid);
    return nullptr;
}

TEST_F(CompRegistryTest, EveryChangeKeepsTheGuidLookUpAsTheMapsSay)
{
    const auto a = Wrap(), b = Wrap(), c = Wrap(), d = Wrap();
    const QStringList guids{a->GuidKey(), b->GuidKey(), c->GuidKey(), d->GuidKey(), "nowhere"};
    // Each change after the ones before it; the same GUIDs meet in more than
    // one project and in both registries.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a project entered", [&] { registry.Enter("p2", MapOf({a, b}), {}); }},
        {"one entered in a project", [&] { registry.Insert("p2", c->GuidKey(), c); }},
        {"a wrapper replaced", [&] { registry.Insert("p2", a->GuidKey(), Again(a)); }},
        {"a BIM project holding GUIDs of own ones", [&] { registry.Enter("p2", {}, {{"bim", MapOf({Again(b), d})}}); }},
        {"an earlier project with a GUID of a later one", [&] { registry.Enter("p1", MapOf({Again(c)}), {}); }},
        {"one entered under a GUID that a BIM project has", [&] { registry.Insert("p1", d->GuidKey(), Again(d)); }},
        {"one removed that another project holds too", [&] { registry.Remove("p1", c->GuidKey()); }},
        {"one removed from its BIM project", [&] { registry.Remove("bim", d->GuidKey()); }},
        {"one removed that only its project held", [&] { registry.Remove("p2", a->GuidKey()); }},
        {"a project left whose GUIDs another holds", [&] { registry.Leave("p2"); }},
        {"a project entered again", [&] { registry.Enter("p2", MapOf({a}), {{"bim", MapOf({b})}}); }},
        {"the last projects left",
         [&] {
             for (const char* project : {"p1", "p2", "holder"}) registry.Leave(project);
         }},
        {"one entered after all left", [&] { registry.Insert("p3", b->GuidKey(), b); }},
    };
    for (const auto& step : changes) {
        step.apply();
        for (const QString& guid : guids)
            EXPECT_EQ(registry.SharedComp(guid), ReadFromMaps(registry, guid)) << step.change << ": " << guid.toStdString();
    }
    EXPECT_EQ(registry.SharedComp(b->GuidKey()), b);
    EXPECT_EQ(registry.SharedComp(a->GuidKey()), nullptr);
}

TEST_F(CompRegistryTest, WalksVisitRootsGroupTreesOnceAndCollectOnlyLoadedProjects)
{
    const auto head = EnterOwn("proj");
    const auto member = EnterOwn("proj");
    const auto loner = EnterOwn("proj");
    const auto bim = EnterBim("bim");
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
    const auto held = EnterOwn("proj");
    const auto gone = Wrap();
    CompSelection selection;
    for (const auto& comp : {held, gone}) {
        comp->GetDbComp()->SetSelected(true);
        selection.Note(comp->GuidKey(), comp.get(), true);
    }
    const auto deselected = EnterOwn("proj");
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
