// The component registry: a project's own components, its BIM projects' in loading order, any one by GUID.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/db/model/CZKDBComp.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompRegistry.h"

namespace CompTest {
namespace {

using QORA::UNIGINE::CNWComp;
using QORA::UNIGINE::CompRegistry;

class CompRegistryTest : public ::testing::Test {
protected:
    // A wrapper over a component of no project, entered under the key.
    std::shared_ptr<CNWComp> Enter(CompRegistry::Registry& registry, const QString& key)
    {
        dbComps.push_back(std::make_unique<ZKSmartDB::CZKDBComp>(nullptr));
        auto comp = std::make_shared<CNWComp>(dbComps.back().get(), nullptr);
        registry[key].insert(comp->GuidKey(), comp);
        return comp;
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

}  // namespace
}  // namespace CompTest
