/*
 * Writes a package with CZKIMDBWriter and checks that CZKIMDBManager hands the same content back
 * through the project's collections. The BoundPackage fixture writes and binds a new database for
 * each of its tests, so they share no state. Their expected values come from the rows in
 * writePackage, and a changed row there usually affects several tests. The last test uses the
 * writer alone and checks which rows it refuses.
 */
#include <gtest/gtest.h>

#include "platform/zkimdb/CZKIMDBWriter.h"
#include "platform/zkimdb/ZKIMDB.h"
#include "testing/TempDir.h"

using namespace ZKIMEXPIMP::Interface;
using ZKIM::Product::EZKIMComponentType;

namespace {

constexpr auto wall = ZKIM::Product::eCompWall;
constexpr auto pipe = ZKIM::Product::eCompPipe;
constexpr auto fitting = ZKIM::Product::eCompPipeFitting;

// A package database: two floors, templates of codes 0 and 6 (one with two
// sub-templates), components of codes 0, 6 and 7 (one with parts), their
// properties and installation items.
void writePackage(const std::wstring& path)
{
    CZKIMDBWriter writer;
    ASSERT_TRUE(writer.Create(path)) << GetLastErrorText();
    ASSERT_TRUE(writer.AddFloor(L"首层", L"F1"));
    ASSERT_TRUE(writer.AddFloor(L"第2层", L"F2"));

    // The returned id is the owner for the sub-templates and properties added below; 0 means the
    // row was not written.
    const std::int64_t wallTemplate = writer.AddTemplate(L"外墙", 0, wall);
    ASSERT_NE(wallTemplate, 0) << GetLastErrorText();
    // Added before the second sub-template on purpose: the load test expects the two in this
    // order.
    ASSERT_NE(writer.AddSubTemplate(wallTemplate, L"面层", wall), 0);
    const std::int64_t core = writer.AddSubTemplate(wallTemplate, L"基层", wall);
    ASSERT_NE(core, 0);
    ASSERT_NE(writer.AddTemplate(L"内墙", 6, wall), 0);
    ASSERT_NE(writer.AddTemplate(L"钢筋模板", 7, ZKIM::Product::eCompRebar), 0);
    ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eTemplate, wallTemplate, 1, 13, {L"3000", L""}));
    // The same property id 13 again under product type 3. The index prop_key includes the product
    // type, so both rows may stand, and a reader that mixed up the types would return the wrong
    // text.
    ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eTemplate, wallTemplate, 3, 13, {L"other product", L""}));
    ASSERT_TRUE(writer.AddOtherProperty(EZKIMOwner::eTemplate, core, 14, {L"200", L"200mm"}));

    const std::int64_t first = writer.AddComponent({L"{AA-1}", L"F1", L"Q1", L"外墙", wall, 0});
    ASSERT_NE(first, 0) << GetLastErrorText();
    // b-part goes in before a-part, so that reading them by key differs from reading them in the
    // order of insertion.
    ASSERT_NE(writer.AddPart(first, L"b-part", L"基层", wall), 0);
    const std::int64_t facing = writer.AddPart(first, L"a-part", L"面层", wall);
    ASSERT_NE(facing, 0);
    // Differs from the first guid in letter case alone. The unique index compares bytes, so both
    // are accepted and must come back as two components.
    ASSERT_NE(writer.AddComponent({L"{aa-1}", L"F2", L"Q2", L"内墙", wall, 6}), 0);
    ASSERT_NE(writer.AddComponent({L"{BB-2}", L"F1", L"G1", L"钢筋模板", ZKIM::Product::eCompRebar, 7}), 0);
    ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eComponent, first, 1, 0, {L"3.000", L"3.0m"}));
    ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eComponent, first, 1, 41, {L"墙", L""}));
    ASSERT_TRUE(writer.AddOtherProperty(EZKIMOwner::eComponent, first, 7001, {L"x", L""}));
    // The field numbers have gaps and field 3 has an empty text; the reader must keep the numbers
    // and must not drop the empty field.
    ASSERT_TRUE(writer.AddCustomAttribute(EZKIMOwner::eComponent, first,
                                          {{0, L"颜色"}, {1, L"红"}, {3, L""}, {4, L"Color"}, {8, L"外观"}}));
    ASSERT_TRUE(writer.AddCustomAttribute(EZKIMOwner::eComponent, first, {{0, L"无键"}, {1, L"v"}}));
    // The owner is the part's id, since parts are component rows with properties of their own.
    ASSERT_TRUE(writer.AddOtherProperty(EZKIMOwner::eComponent, facing, 14, {L"20", L""}));

    ASSERT_TRUE(writer.AddInstallItem({L"首层", L"*{CC-3}", L"管道1", L"a:1$b:2"}));
    // The guid texts are not in sorted order: sorting would put {00-0} before {AB$}. That lets the
    // reading test tell stored order from sorted order.
    ASSERT_TRUE(writer.AddInstallItem({L"首层", L"{AB$}", L"管道2", L""}));
    ASSERT_TRUE(writer.AddInstallItem({L"第2层", L"{00-0}", L"管道3", L"c:3"}));
    ASSERT_TRUE(writer.Close()) << GetLastErrorText();
}

// Binds as the package import does and releases in its order at the end.
class BoundPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writePackage(dir.wide("Project.zkim"));
        // Filled beforehand to show that a successful bind clears the text.
        std::wstring text = L"untouched";
        ASSERT_TRUE(manager.BoundZKIMRWProjectObject(4, dir.wide("Project.zkim"), text, project, true));
        EXPECT_TRUE(text.empty());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(manager.UpgradeDatabase());
        ASSERT_EQ(manager.GetBoundZKIMRWProjectObjectPtr(), project);
    }
    void TearDown() override
    {
        // The project's Release alone makes the manager forget its pointer; ReleaseDBMemory
        // follows as the second step.
        project->Release();
        EXPECT_EQ(manager.GetBoundZKIMRWProjectObjectPtr(), nullptr);
        manager.ReleaseDBMemory();
    }

    // Members are destroyed in reverse order, so the manager goes before the folder object that
    // holds its database.
    TempDir dir;
    CZKIMDBManager manager{L"Database\\ZKIM_DB_Template.db", L"Configuration\\ZKIMDataLoadConfig.xml",
                           L"Configuration\\ZKIMDataSaveConfig.xml", L"ZKIMUpgrade\\"};
    IZKIMRWProjectObject* project = nullptr;
};

TEST_F(BoundPackage, FillsFloorKeys)
{
    std::map<std::wstring, std::wstring> keys;
    project->GetFloorKeyObject()->FillFloorKeys(keys);
    // Comparing whole maps also catches a surplus floor.
    EXPECT_EQ(keys, (std::map<std::wstring, std::wstring>{{L"首层", L"F1"}, {L"第2层", L"F2"}}));
}

TEST_F(BoundPackage, LoadsTemplatesOfTheCodesWithSubTemplatesAndProperties)
{
    // With false the call reports just what exists already, and nothing does before the first call
    // with true.
    EXPECT_EQ(project->GetTemplateCollection(false), nullptr);
    IZKIMTemplateCollection* templates = project->GetTemplateCollection(true);
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->GetTemplateMap().empty()) << "empty until loaded";
    ASSERT_TRUE(templates->Load({0, 6}));
    const auto& map = templates->GetTemplateMap();
    // Four template rows have the codes 0 and 6 or hang below such a row, but the two
    // sub-templates are reached through their parent and get no entry in the map. The template of
    // code 7 is left out.
    ASSERT_EQ(map.size(), 2u);
    IZKIMTemplate* outer = map.at(L"外墙");
    EXPECT_EQ(outer->GetName(), L"外墙");
    EXPECT_EQ(outer->GetComponentType(), wall);
    ASSERT_TRUE(outer->HasSubTemplate());
    const std::vector<IZKIMTemplate*> subs = outer->GetSubTemplates();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0]->GetName(), L"面层") << "stored order";
    EXPECT_EQ(subs[1]->GetName(), L"基层");
    EXPECT_FALSE(map.at(L"内墙")->HasSubTemplate());

    IZKIMPropertyProvider* props = outer->GetPropertyProvider(true);
    EXPECT_EQ(props->GetProductProperties(1).at(13).first, L"3000");
    EXPECT_EQ(props->GetProductProperties(3).at(13).first, L"other product");
    // A product type without stored rows gives an empty map, not an error.
    EXPECT_TRUE(props->GetProductProperties(2).empty());
    EXPECT_EQ(subs[1]->GetPropertyProvider(true)->GetOtherProperties().at(14).second, L"200mm");
    EXPECT_EQ(map.at(L"内墙")->GetPropertyProvider(false), nullptr) << "nothing stored";
    EXPECT_NE(map.at(L"内墙")->GetPropertyProvider(true), nullptr);

    // Released collections are empty; the templates live on until the project's release.
    templates->Release();
    EXPECT_TRUE(templates->GetTemplateMap().empty());
    EXPECT_EQ(subs[0]->GetName(), L"面层");
    // Release empties the collection but does not replace it: the project returns the same object,
    // which can be loaded again.
    EXPECT_EQ(project->GetTemplateCollection(true), templates);
}

TEST_F(BoundPackage, LoadsComponentsWithPartsInKeyOrder)
{
    IZKIMComponentCollection* components = project->GetComponentCollection(true);
    ASSERT_TRUE(components->Load({0, 6}));
    const auto& map = components->GetComponentMap();
    std::vector<std::wstring> guids;
    for (const auto& [guid, component] : map) guids.push_back(guid);
    // The map orders guids by character value, and 'A' (0x41) comes before 'a' (0x61). A
    // comparison that ignored case would merge the two.
    EXPECT_EQ(guids, (std::vector<std::wstring>{L"{AA-1}", L"{aa-1}"})) << "as stored, ordinal";

    IZKIMComponent* first = map.at(L"{AA-1}");
    EXPECT_EQ(first->GetFloorKey(), L"F1");
    EXPECT_EQ(first->GetAttrName(), L"Q1");
    EXPECT_EQ(first->GetTemplateName(), L"外墙");
    ASSERT_TRUE(first->HasParts());
    std::vector<std::wstring> parts;
    for (const auto& [key, part] : first->GetPartMap()) parts.push_back(key + L"=" + part->GetAttrName());
    // Key order, although b-part was written first. The name given to AddPart comes back as the
    // part's attribute name.
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"a-part=面层", L"b-part=基层"}));
    EXPECT_EQ(first->GetPartMap().at(L"a-part")->GetPropertyProvider(true)->GetOtherProperties().at(14).first, L"20");

    IZKIMPropertyProvider* props = first->GetPropertyProvider(true);
    const ZKIMPropertyMap product = props->GetProductProperties(1);
    // Ids 0 and 41. Id 7001 was stored as an other property and must not be counted here.
    ASSERT_EQ(product.size(), 2u);
    EXPECT_EQ(product.at(0).second, L"3.0m");
    EXPECT_EQ(props->GetOtherProperties().at(7001).first, L"x");
    const std::list<ZKIMCustomAttribute> custom = props->GetCustomAttributes();
    // The attributes come back in the order they were added, each with its own fields, although
    // both use the field numbers 0 and 1.
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(custom.front(), (ZKIMCustomAttribute{{0, L"颜色"}, {1, L"红"}, {3, L""}, {4, L"Color"}, {8, L"外观"}}));
    EXPECT_EQ(custom.back(), (ZKIMCustomAttribute{{0, L"无键"}, {1, L"v"}}));
    EXPECT_FALSE(map.at(L"{aa-1}")->HasParts());
}

TEST_F(BoundPackage, CodesSelectTheLoadedRows)
{
    const struct
    {
        std::list<std::uint32_t> codes;
        std::vector<std::wstring> templates;
        std::vector<std::wstring> components;
    } cases[] = {
        {{0, 6}, {L"内墙", L"外墙"}, {L"{AA-1}", L"{aa-1}"}},
        {{0, 7}, {L"外墙", L"钢筋模板"}, {L"{AA-1}", L"{BB-2}"}},
        {{1, 2, 3, 4, 5}, {}, {}},
        {{}, {}, {}},
    };
    IZKIMTemplateCollection* templates = project->GetTemplateCollection(true);
    IZKIMComponentCollection* components = project->GetComponentCollection(true);
    for (const auto& test : cases) {
        // The same two collections are loaded again for each case, so this also shows that Load
        // replaces the earlier content: the second case would otherwise still contain the template
        // of code 6.
        ASSERT_TRUE(templates->Load(test.codes));
        ASSERT_TRUE(components->Load(test.codes));
        std::vector<std::wstring> names;
        for (const auto& entry : templates->GetTemplateMap()) names.push_back(entry.first);
        // Names are in map order, by character value, not in the order they were written: U+5185
        // comes before U+5916, and that before U+94A2.
        EXPECT_EQ(names, test.templates);
        names.clear();
        for (const auto& entry : components->GetComponentMap()) names.push_back(entry.first);
        EXPECT_EQ(names, test.components);
    }
}

TEST_F(BoundPackage, GivesInstallationItemsInStoredOrder)
{
    EXPECT_EQ(project->GetInstallObject(false), nullptr);
    IZKIMInstallCollection* install = project->GetInstallObject(true)->GetInstallCollection(true);
    ASSERT_TRUE(install->Load());
    const std::vector<SZKIMInstallItem>& items = install->GetItems();
    ASSERT_EQ(items.size(), 3u);
    // The guid and attribute texts come back exactly as written, with the leading star and the $
    // separators; nothing is parsed on the way.
    EXPECT_EQ(items[0].guidText, L"*{CC-3}");
    EXPECT_EQ(items[0].attrText, L"a:1$b:2");
    EXPECT_EQ(items[1].attrName, L"管道2");
    EXPECT_EQ(items[2].floorName, L"第2层");
    install->Release();
    EXPECT_TRUE(install->GetItems().empty());
}

TEST_F(BoundPackage, ReleasedProjectHandsOutNothing)
{
    // Loads first, so that a collection already exists when the project is released.
    project->GetTemplateCollection(true)->Load({0});
    // TearDown releases the project once more, so Release has to bear a second call.
    project->Release();
    // Even true creates nothing after the release.
    EXPECT_EQ(project->GetTemplateCollection(true), nullptr);
    EXPECT_EQ(project->GetFloorKeyObject(), nullptr);
    EXPECT_EQ(project->GetInstallObject(true), nullptr);
}

TEST(CZKIMDBWriter, RefusesDuplicatesAndMissingOwners)
{
    TempDir dir;
    CZKIMDBWriter writer;
    ASSERT_TRUE(writer.Create(dir.wide("p.zkim")));
    const std::int64_t component = writer.AddComponent({L"{G}", L"F1", L"A", L"T", wall, 0});
    ASSERT_NE(component, 0);
    // Another floor and name do not help: for components without a parent the guid alone must be
    // unique.
    EXPECT_EQ(writer.AddComponent({L"{G}", L"F2", L"B", L"T", wall, 0}), 0);
    EXPECT_NE(GetLastErrorText().find("UNIQUE"), std::string::npos) << GetLastErrorText();
    ASSERT_NE(writer.AddPart(component, L"k", L"A1", pipe), 0);
    // Part keys are unique within their component, so the second k fails although its name
    // differs.
    EXPECT_EQ(writer.AddPart(component, L"k", L"A2", pipe), 0);
    // No component row has this id, so there is no owner for the part; the same holds for template
    // 12345 below.
    EXPECT_EQ(writer.AddPart(component + 100, L"k", L"A2", fitting), 0);
    EXPECT_EQ(writer.AddSubTemplate(12345, L"s", wall), 0);
    EXPECT_EQ(GetLastErrorText(), "no such owner row");
    // The refused rows do not spoil the writer: the database can still be closed successfully.
    EXPECT_TRUE(writer.Close());
}

}  // namespace
