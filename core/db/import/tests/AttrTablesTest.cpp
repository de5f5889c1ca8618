/*
 * Checks how component attributes are loaded from a project database and corrected afterwards. The
 * loading tests write a small database through BoundTables, load it for one specialty and look
 * records up by floor, component and identity. The remaining tests need no database: they run the
 * load codes and the property corrections over tables of cases. Within a loading test all rows
 * must be written before load, which closes the writer.
 */
#include <gtest/gtest.h>

#include "core/db/import/PropertyKeyTables.h"
#include "core/db/import/SZKDBAttrTables.h"
#include "platform/zkimdb/CZKIMDBWriter.h"
#include "testing/TempDir.h"

using namespace ZKSmartDB;
using namespace ZKIMEXPIMP::Interface;
using ZKIM::Product::EZKIMComponentType;

namespace {

std::uint32_t idOf(const wchar_t* key)
{
    return GetPropIdByKey(key).value();
}

// Attribute tables loaded from a database the test writes.
class BoundTables
{
public:
    BoundTables() : manager_(L"", L"", L"", L"") {}
    // The project goes before the manager that opened it; it is null if load was not called.
    ~BoundTables()
    {
        if (project_)
            project_->Release();
        manager_.ReleaseDBMemory();
    }

    // Must be called before load, as it sets the path that load opens. EXPECT is used here because
    // ASSERT cannot stand in a function that returns a value.
    CZKIMDBWriter& writer(const TempDir& dir)
    {
        path_ = dir.wide("Project.zkim");
        EXPECT_TRUE(writer_.Create(path_));
        return writer_;
    }

    SZKDBAttrTables& load(std::uint32_t specialty)
    {
        // The writer is closed first so that the manager opens a finished file.
        EXPECT_TRUE(writer_.Close());
        std::wstring text;
        // The product type follows from the specialty, so one specialty decides both how the
        // project is bound and which rows are read.
        EXPECT_TRUE(manager_.BoundZKIMRWProjectObject(ProductTypeOfSpecialty(specialty), path_, text, project_, true));
        tables_.zkimMgr = &manager_;
        tables_.zkimProj = project_;
        tables_.specialty = specialty;
        ZKSmartTool::Status loaded = tables_.LoadFromBoundProject();
        EXPECT_TRUE(loaded) << loaded.reason();
        return tables_;
    }

private:
    CZKIMDBWriter writer_;
    CZKIMDBManager manager_;
    std::wstring path_;
    IZKIMRWProjectObject* project_ = nullptr;
    SZKDBAttrTables tables_;
};

// A missing record gives an empty map, so a failed lookup shows up as a readable difference and
// not as a crash.
std::map<std::wstring, std::wstring> valuesOf(const CZKDBPrivateAttr* record)
{
    std::map<std::wstring, std::wstring> values;
    if (record)
        for (const auto& [key, property] : record->props) values[key] = property.value;
    return values;
}

// Fills just the value; the corrections under test are checked by key and value.
SZKDBBimProperty property(const wchar_t* value)
{
    return {L"", value, L"", L""};
}

}  // namespace

// Sets several sources against each other for one wall: its own rows win, then gaps are filled
// from other properties, custom attributes and the template. Two more components cover an unknown
// template and a code that is not loaded.
TEST(SZKDBAttrTables, ComponentsTakeTheirOwnPropertiesOverOtherSourcesAndTheirTemplates)
{
    TempDir dir;
    BoundTables bound;
    CZKIMDBWriter& writer = bound.writer(dir);
    const std::uint32_t civil = ProductTypeOfSpecialty(kSpecialtyCivil);
    ASSERT_TRUE(writer.AddFloor(L"一层", L"F1"));
    const std::int64_t wallTemplate = writer.AddTemplate(L"Wall", 0, ZKIM::Product::eCompWall);
    // The wall has a height of its own, so this one must not show; the width below has no rival
    // and must come through.
    writer.AddProductProperty(EZKIMOwner::eTemplate, wallTemplate, civil, idOf(L"Height"), {L"3000", L""});
    writer.AddProductProperty(EZKIMOwner::eTemplate, wallTemplate, civil, idOf(L"Width"), {L"200", L""});
    // Belongs to the part named Skin, which is later found under the identity Q1-Skin.
    const std::int64_t sub = writer.AddSubTemplate(wallTemplate, L"Skin", ZKIM::Product::eCompSlab);
    writer.AddProductProperty(EZKIMOwner::eTemplate, sub, civil, idOf(L"Thickness"), {L"20", L""});

    const std::int64_t wall = writer.AddComponent(
        {L"AB-Wall-1", L"F1", L"Q1", L"Wall", ZKIM::Product::eCompWall, 0});
    // The second text wins when it is filled: the expected height is 2.8m, not 2800. Rows with an
    // empty second text yield the first.
    writer.AddProductProperty(EZKIMOwner::eComponent, wall, civil, idOf(L"Height"), {L"2800", L"2.8m"});
    // Id 44 comes back under the key CompSourceType with an empty name, while id 7001 in the next
    // row leaves no trace in the result.
    writer.AddProductProperty(EZKIMOwner::eComponent, wall, civil, 44, {L"Revit", L""});
    writer.AddProductProperty(EZKIMOwner::eComponent, wall, civil, 7001, {L"skipped", L""});
    // Written for product type 2 while civil reads type 1, so this length must lose to the 5000
    // added below.
    writer.AddProductProperty(EZKIMOwner::eComponent, wall, 2, idOf(L"Length"), {L"other product type", L""});
    writer.AddOtherProperty(EZKIMOwner::eComponent, wall, idOf(L"Height"), {L"other", L""});
    writer.AddOtherProperty(EZKIMOwner::eComponent, wall, idOf(L"Length"), {L"5000", L""});
    // Field 0 is the name, 1 the value, 3 the unit and 4 the key. This row repeats the key Height
    // and must not replace the component's own value.
    writer.AddCustomAttribute(EZKIMOwner::eComponent, wall, {{0, L"高"}, {1, L"custom"}, {4, L"Height"}});
    writer.AddCustomAttribute(EZKIMOwner::eComponent, wall, {{0, L"颜色"}, {1, L"red"}, {3, L"-"}, {4, L"Colour"}});
    // Without a key in field 4 the row is missing from the wall's properties.
    writer.AddCustomAttribute(EZKIMOwner::eComponent, wall, {{0, L"no key"}, {1, L"x"}});
    writer.AddPart(wall, L"k1", L"Skin", ZKIM::Product::eCompSlab);
    // The template has no part of this name, so no record is expected for it.
    writer.AddPart(wall, L"k2", L"Unknown", ZKIM::Product::eCompSlab);
    // With no matching template the component keeps its own width and the type name, and its Skin
    // part gets no record.
    const std::int64_t loose = writer.AddComponent(
        {L"AB-Loose-2", L"F1", L"Q2", L"NoSuchTemplate", ZKIM::Product::eCompWall, 0});
    writer.AddProductProperty(EZKIMOwner::eComponent, loose, civil, idOf(L"Width"), {L"100", L""});
    writer.AddPart(loose, L"k1", L"Skin", ZKIM::Product::eCompSlab);
    // The last field is the code 7; civil loads codes 0 and 6.
    writer.AddComponent({L"AB-Stored-3", L"F1", L"Q3", L"Wall", ZKIM::Product::eCompWall, 7});

    SZKDBAttrTables& tables = bound.load(kSpecialtyCivil);
    // The floor is given by its name, not by the code F1 used in the rows, and the component id in
    // lower case.
    const CZKDBPrivateAttr* own = tables.FindPrivateAttr(L"一层", L"ab-wall-1", L"Q1");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(valuesOf(own), (std::map<std::wstring, std::wstring>{{L"Height", L"2.8m"},
                                                                   {L"Width", L"200"},
                                                                   {L"CompSourceType", L"Revit"},
                                                                   {L"Length", L"5000"},
                                                                   {L"Colour", L"red"},
                                                                   {L"ZKIMType", L"墙"}}));
    EXPECT_EQ(own->props.at(L"CompSourceType").name, L"");
    EXPECT_EQ(own->props.at(L"Colour").unit, L"-");
    EXPECT_EQ(own->props.at(L"ZKIMType").name, L"ZKIM类型");
    EXPECT_EQ(valuesOf(tables.FindPrivateAttr(L"一层", L"ab-wall-1", L"Q1-Skin")),
              (std::map<std::wstring, std::wstring>{{L"Thickness", L"20"}, {L"ZKIMType", L"板"}}));
    EXPECT_EQ(tables.FindPrivateAttr(L"一层", L"ab-wall-1", L"Q1-Unknown"), nullptr);

    EXPECT_EQ(valuesOf(tables.FindPrivateAttr(L"一层", L"ab-loose-2", L"Q2")),
              (std::map<std::wstring, std::wstring>{{L"Width", L"100"}, {L"ZKIMType", L"墙"}}));
    EXPECT_EQ(tables.FindPrivateAttr(L"一层", L"ab-loose-2", L"Q2-Skin"), nullptr);

    // The lookup does not fold case itself: the caller has to pass the id in lower case already.
    EXPECT_EQ(tables.FindPrivateAttr(L"一层", L"AB-WALL-1", L"Q1"), nullptr);
    EXPECT_EQ(tables.FindPrivateAttr(L"二层", L"ab-wall-1", L"Q1"), nullptr);
    EXPECT_EQ(tables.FindPrivateAttr(L"一层", L"ab-stored-3", L"Q3"), nullptr) << "code 7 is not loaded for civil";
    // Key and name differ in the separator: # in the map, a dash in the record.
    EXPECT_EQ(tables.templateAttrs.at(L"Wall#Skin")->name, L"Wall-Skin");
}

// Under this specialty product properties are passed over, and a part without a template of its
// own still gets a record.
TEST(SZKDBAttrTables, CustomSpecialtiesReadCustomAttributesOnlyAndPartsShareTheTemplate)
{
    TempDir dir;
    BoundTables bound;
    CZKIMDBWriter& writer = bound.writer(dir);
    ASSERT_TRUE(writer.AddFloor(L"L1", L"K1"));
    const std::int64_t family = writer.AddTemplate(L"Family", 0, ZKIM::Product::eCompWall);
    // Has no key field, so the property is stored under its name; field 8 becomes the group.
    writer.AddCustomAttribute(EZKIMOwner::eTemplate, family, {{0, L"材质"}, {1, L"steel"}, {8, L"Base"}});
    const std::int64_t comp = writer.AddComponent({L"Ee-1", L"K1", L"A", L"Family", ZKIM::Product::eCompWall, 0});
    // Type 3 is the product type of this specialty, so the row is ignored for its kind and not for
    // its type.
    writer.AddProductProperty(EZKIMOwner::eComponent, comp, 3, idOf(L"Height"), {L"not read", L""});
    writer.AddCustomAttribute(EZKIMOwner::eComponent, comp,
                              {{0, L"Mark"}, {1, L"M1"}, {3, L"u"}, {4, L"MarkKey"}, {8, L"Identity"}});
    // A custom attribute without a value in field 1 is dropped.
    writer.AddCustomAttribute(EZKIMOwner::eComponent, comp, {{0, L"NoValue"}});
    writer.AddPart(comp, L"p", L"Leaf", ZKIM::Product::eCompDoor);

    SZKDBAttrTables& tables = bound.load(kSpecialtyOther);
    const CZKDBPrivateAttr* own = tables.FindPrivateAttr(L"L1", L"ee-1", L"A");
    ASSERT_NE(own, nullptr);
    // The template's property is not merged into the component here, and no type name is added.
    EXPECT_EQ(valuesOf(own), (std::map<std::wstring, std::wstring>{{L"MarkKey", L"M1"}}));
    EXPECT_EQ(own->props.at(L"MarkKey").group, L"Identity");
    EXPECT_EQ(own->props.at(L"MarkKey").unit, L"u");
    ASSERT_NE(tables.FindPrivateAttr(L"L1", L"ee-1", L"A-Leaf"), nullptr) << "specialty 5 parts use the template";
    EXPECT_EQ(tables.templateAttrs.at(L"Family")->props.at(L"材质").group, L"Base");
}

// Covers duplicates, odd ids and an unknown floor; of six rows two records remain.
TEST(SZKDBAttrTables, InstallationItemsAreKeptOncePerGuidAndParsed)
{
    TempDir dir;
    BoundTables bound;
    CZKIMDBWriter& writer = bound.writer(dir);
    ASSERT_TRUE(writer.AddFloor(L"F", L"KF"));
    // The leading asterisk is dropped from the id, so this row and the next name the same item,
    // and the first one stays.
    writer.AddInstallItem({L"F", L"*ab", L"P", L"a:1$b:2"});
    writer.AddInstallItem({L"F", L"ab", L"P", L"a:second"});
    writer.AddInstallItem({L"F", L"x$y", L"P", L"a:1"});
    // The upper-case id leaves no record, and the lookup for cd must find the values of the
    // lower-case row.
    writer.AddInstallItem({L"F", L"CD", L"P", L"c:upper"});
    writer.AddInstallItem({L"F", L"cd", L"P", L"c:lower"});
    writer.AddInstallItem({L"Nowhere", L"ef", L"P", L"e:1"});

    SZKDBAttrTables& tables = bound.load(kSpecialtyInstall);
    EXPECT_EQ(valuesOf(tables.FindPrivateAttr(L"F", L"ab", L"P")),
              (std::map<std::wstring, std::wstring>{{L"a", L"1"}, {L"b", L"2"}}));
    EXPECT_EQ(valuesOf(tables.FindPrivateAttr(L"F", L"cd", L"P")),
              (std::map<std::wstring, std::wstring>{{L"c", L"lower"}}));
    // The count proves that the rows with x$y, CD and the unknown floor added nothing under any
    // key.
    EXPECT_EQ(tables.privateAttrs.size(), 2u);
}

// The unknown specialty 9 must behave like no specialty at all: no codes and product type 4.
TEST(SZKDBAttrTables, LoadCodesFollowTheSpecialty)
{
    const struct
    {
        std::uint32_t specialty;
        std::list<std::uint32_t> codes;
        std::uint32_t productType;
    } cases[] = {
        {kSpecialtyNone, {}, 4},          {kSpecialtyCivil, {0, 6}, 1}, {kSpecialtyInstall, {1, 2, 3, 4, 5}, 2},
        {kSpecialtyRebar, {0, 7}, 0},     {kSpecialtyRevit, {0}, 3},    {kSpecialtyOther, {0, 6}, 3},
        {9, {}, 4},
    };
    for (const auto& test : cases) {
        SZKDBAttrTables tables;
        tables.specialty = test.specialty;
        // The 99 already in the list shows that GetLoadCodes appends; it is removed again before
        // the comparison.
        std::list<std::uint32_t> codes{99};
        tables.GetLoadCodes(codes);
        codes.pop_front();
        EXPECT_EQ(codes, test.codes) << test.specialty;
        EXPECT_EQ(ProductTypeOfSpecialty(test.specialty), test.productType) << test.specialty;
    }
}

TEST(AttrPropertyCorrections, InstallationSwapsPressureAndThicknessWithoutADecimalPoint)
{
    // The values change places just in the first row. A decimal point in the pressure, or either
    // value being empty, leaves both as they are.
    const struct
    {
        const wchar_t* press;
        const wchar_t* thickness;
        const wchar_t* pressAfter;
        const wchar_t* thicknessAfter;
    } cases[] = {
        {L"16", L"50", L"50", L"16"},
        {L"1.6", L"50", L"1.6", L"50"},
        {L"", L"50", L"", L"50"},
        {L"16", L"", L"16", L""},
    };
    for (const auto& test : cases) {
        BimPropertyMap props{{L"ConduitPress", property(test.press)},
                             {L"ThicknessOfProtection", property(test.thickness)}};
        FinishInstallProps(props, {nullptr, ZKIM::Product::eCompPipe});
        EXPECT_EQ(props.at(L"ConduitPress").value, test.pressAfter) << test.press;
        EXPECT_EQ(props.at(L"ThicknessOfProtection").value, test.thicknessAfter) << test.press;
        EXPECT_EQ(props.at(L"ZKIMType").value, L"管道");
    }
    // Starts from an empty map, so any property added by the call would show.
    BimPropertyMap fitting;
    FinishInstallProps(fitting, {nullptr, ZKIM::Product::eCompPipeFitting});
    EXPECT_TRUE(fitting.empty()) << "pipe fittings get no type record";
}

TEST(AttrPropertyCorrections, RebarSplitsTheSlopeAndNamesTheHatCut)
{
    // The slope text holds angle and ratio around an @, and the type picks the side: 45@1:0.5
    // gives 45 by angle and 1:0.5 by ratio. Without an @ the text stays whole. For the cut, 0
    // reads as no, while 1 and an empty value read as yes.
    const struct
    {
        const wchar_t* slopingType;
        const wchar_t* slopingValue;
        const wchar_t* cut;
        const wchar_t* slopingAfter;
        const wchar_t* cutAfter;
    } cases[] = {
        {L"按放坡角度", L"45@1:0.5", L"0", L"45", L"否"},
        {L"按放坡系数", L"45@1:0.5", L"1", L"1:0.5", L"是"},
        {L"按放坡角度", L"45", L"", L"45", L"是"},
    };
    for (const auto& test : cases) {
        BimPropertyMap props{{L"SlopingType", property(test.slopingType)},
                             {L"SlopingValue", property(test.slopingValue)},
                             {L"CutCloumnHatBySlabEdge", property(test.cut)}};
        FinishRebarProps(props, {nullptr, static_cast<EZKIMComponentType>(0)});
        EXPECT_EQ(props.at(L"SlopingValue").value, test.slopingAfter) << test.slopingValue;
        EXPECT_EQ(props.at(L"CutCloumnHatBySlabEdge").value, test.cutAfter) << test.cut;
        EXPECT_EQ(props.count(L"ZKIMType"), 0u) << "a type without a name adds none";
    }
}

TEST(AttrPropertyCorrections, ParseAttrTextKeepsOnlyNameValuePairs)
{
    // Entries are split at $ and need one colon and a value: b, c:2:3 and d: are dropped. An empty
    // name is accepted, and of two entries with the same name the first stays.
    const struct
    {
        const wchar_t* text;
        std::map<std::wstring, std::wstring> values;
    } cases[] = {
        {L"a:1$b$c:2:3$d:", {{L"a", L"1"}}},
        {L":v", {{L"", L"v"}}},
        {L"a:1$a:2$", {{L"a", L"1"}}},
        {L"", {}},
    };
    for (const auto& test : cases) {
        BimPropertyMap props;
        ParseAttrText(test.text, props);
        std::map<std::wstring, std::wstring> values;
        for (const auto& [key, record] : props) values[key] = record.value;
        EXPECT_EQ(values, test.values) << test.text;
    }
}
