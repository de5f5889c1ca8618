/*
 * Checks how a project's configuration text is parsed into a tree of property groups, searched by
 * system name and copied into a Qt item model. The fixture creates a real project in a temporary
 * folder and hands it to CNWPropertyInfo through a fake project model. Each test stores JSON in
 * the project and then has it read again, in that order, because the parser sees only what the
 * project holds at that moment. Damaged text and text of the wrong shape are covered too.
 */
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

#include "core/db/project/CZKDBProjMgr.h"
#include "plugins/engine/comp/CNWPropertyInfo.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

using QORA::UNIGINE::CNWPropertyInfo;
using QORA::UNIGINE::SPropertyGroup;

// FillModel stores a group's data as a map under this role and leaves the display role empty.
constexpr int kGroupRole = Qt::UserRole + 1;

// "door" appears twice, nested below "inner" and again at the top level, so a search shows which
// one it reaches first. The last group has a number where a text is expected.
const char* const kCatalogue = R"([
  {"sysName": "wall", "name": "Wall", "image": "wall.png",
   "paramter": [{"sysName": "w", "name": "Width", "unit": "mm", "paramter": [1]}],
   "subType": [{"sysName": "inner", "name": "Inner",
                "subType": [{"sysName": "door", "name": "Nested door"}]}]},
  {"sysName": "door", "name": "Door"},
  {"sysName": 12, "name": "Numbered"}
])";

// The catalogue of a real project, read through a project model that holds it.
class PropertyInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr.SetUpdateOnOpen(false);
        project = mgr.CreateProj(ZKSmartDB::testing::TestGuid(1), L"catalogue", L"CIM",
                                 ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), temp.wide());
        ASSERT_NE(project, nullptr);
        owner = std::make_unique<FakeProjectModel>(project);
        info = std::make_unique<CNWPropertyInfo>(owner.get());
    }

    void Load(const char* json)
    {
        project->SetConfig(QString::fromUtf8(json).toStdWString());
        info->Load();
    }

    QVariantMap ItemData(QStandardItem* item) const { return item->data(kGroupRole).toMap(); }

    // Members are destroyed in reverse order: info goes before the owner it points to, and the
    // manager goes before the folder its project was created in.
    TempDir temp{"comp-property"};
    ZKSmartDB::CZKDBProjMgr mgr;
    ZKSmartDB::IZKDBProj* project = nullptr;
    std::unique_ptr<FakeProjectModel> owner;
    std::unique_ptr<CNWPropertyInfo> info;
    QStandardItemModel model;
};

TEST_F(PropertyInfoTest, ParsesGroupsEntriesAndExtraKeys)
{
    Load(kCatalogue);
    const QList<SPropertyGroup>& groups = *info->GetGroups();
    ASSERT_EQ(groups.size(), 3);
    const SPropertyGroup& wall = groups[0];
    EXPECT_EQ(wall.sysName, "wall");
    EXPECT_EQ(wall.attributes.value("image"), "wall.png");
    ASSERT_EQ(wall.params.size(), 1);
    EXPECT_EQ(wall.params[0].name, "Width");
    EXPECT_EQ(wall.params[0].attributes.value("unit"), "mm");
    // In an entry "paramter" is an ordinary key; an array value becomes empty text.
    EXPECT_TRUE(wall.params[0].attributes.contains("paramter"));
    EXPECT_EQ(wall.params[0].attributes.value("paramter"), "");
    ASSERT_EQ(wall.subGroups.size(), 1);
    EXPECT_EQ(wall.subGroups[0].subGroups[0].name, "Nested door");
    // A number in a string position gives an empty text.
    EXPECT_EQ(groups[2].sysName, "");
}

TEST_F(PropertyInfoTest, FindGroupSearchesDepthFirstAndLeavesOutAloneWhenMissing)
{
    Load(kCatalogue);
    SPropertyGroup found;
    // "wall" is searched to its full depth before the next top-level group, so the nested door is
    // found, not the one named "Door".
    ASSERT_TRUE(info->FindGroup("door", found));
    EXPECT_EQ(found.name, "Nested door");
    ASSERT_TRUE(info->FindGroup("wall", found));
    EXPECT_EQ(found.attributes.value("image"), "wall.png");
    EXPECT_EQ(found.subGroups.size(), 1);

    SPropertyGroup untouched;
    untouched.name = "kept";
    // The numeric system name was read as an empty text, so "12" matches nothing. "Wall" is a
    // display name, and the search compares system names with case.
    EXPECT_FALSE(info->FindGroup("12", untouched));
    EXPECT_FALSE(info->FindGroup("Wall", untouched));
    EXPECT_EQ(untouched.name, "kept");
}

TEST_F(PropertyInfoTest, BadTextKeepsTheListAndAnObjectEmptiesIt)
{
    Load(kCatalogue);
    // Text that cannot be parsed leaves the three groups of the earlier load in place.
    for (const char* bad : {"", "not json", "[{"}) {
        Load(bad);
        EXPECT_EQ(info->GetGroups()->size(), 3) << bad;
    }
    // This is valid JSON but not an array, so the list is replaced by an empty one. Filling a
    // model from it still succeeds, with no rows.
    Load(R"({"sysName": "wall"})");
    EXPECT_TRUE(info->GetGroups()->isEmpty());
    ASSERT_TRUE(info->FillModel(&model));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(PropertyInfoTest, FillModelMirrorsTheGroupTree)
{
    Load(kCatalogue);
    // A leftover row and a second fill show that the model is cleared each time; otherwise there
    // would be more than 3 rows.
    model.appendRow(new QStandardItem("stale"));
    ASSERT_TRUE(info->FillModel(&model));
    ASSERT_TRUE(info->FillModel(&model));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 1);

    QStandardItem* wall = model.item(0);
    EXPECT_TRUE(wall->data(Qt::DisplayRole).isNull());
    const QVariantMap data = ItemData(wall);
    // The group's extra key "image" is not passed to the model, whereas an entry keeps extra keys
    // such as "unit".
    EXPECT_EQ(data.keys(), (QStringList{"name", "paramter", "subType", "sysName"}));
    // value(0) gives an empty variant for an empty list, so a missing entry fails the checks below
    // instead of crashing.
    const QVariantMap entry = data.value("paramter").toList().value(0).toMap();
    EXPECT_EQ(entry.value("unit").toString(), "mm");
    EXPECT_EQ(entry.value("sysName").toString(), "w");
    EXPECT_EQ(data.value("subType").toList().size(), 1);

    // Subgroups show up twice: in the "subType" list of the parent's data and as child rows.
    ASSERT_EQ(wall->rowCount(), 1);
    QStandardItem* inner = wall->child(0);
    ASSERT_EQ(inner->rowCount(), 1);
    EXPECT_EQ(ItemData(inner->child(0)).value("name").toString(), "Nested door");

    const QVariantMap door = ItemData(model.item(1));
    // A group without entries still has the "paramter" key, holding an empty list.
    EXPECT_TRUE(door.contains("paramter"));
    EXPECT_TRUE(door.value("paramter").toList().isEmpty());
    EXPECT_FALSE(info->FillModel(nullptr));
}

}  // namespace
}  // namespace CompTest
