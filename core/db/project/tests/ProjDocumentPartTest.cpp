// The project's document part: what it keeps of a row, its typed keys and
// parameters, and that every write, and only a write, is told.
#include <gtest/gtest.h>

#include "core/db/project/CZKDBProjDocument.h"

namespace {

using ZKSmartDB::CZKDBProjDocument;
using ZKSmartDB::LevelInfoMap;
using Json = CZKDBProjDocument::Json;
using Position = CZKDBProjDocument::CZKIMPosition;
using Box = CZKDBProjDocument::CZKIMBoundingBox;

// Expects well-formed text: the outcome of Parse is not looked at, so a slip in a literal shows
// only in the expectations on the values read from it.
Json Parsed(const std::wstring& text)
{
    Json json;
    Json::Parse(text, json);
    return json;
}

class ProjDocumentPart : public ::testing::Test
{
protected:
    int changes = 0;
    // Declared after the counter because members are initialised in order: the callback must find
    // it set to 0 whenever the document first calls it.
    CZKDBProjDocument document{[this] { ++changes; }};
};

TEST_F(ProjDocumentPart, TakesTheRowWithoutIdAndPropertiesAndARowWithoutThemHasNoParameters)
{
    EXPECT_EQ(document.Take(Parsed(LR"({"id":"g1","name":"a","properties":{"k":"v"}})")), L"g1");
    EXPECT_FALSE(document.Row().HasObjKey(L"id"));
    EXPECT_FALSE(document.Row().HasObjKey(L"properties"));
    EXPECT_EQ(document.Text(L"name"), L"a");
    EXPECT_EQ(document.GetParam(L"k"), L"v");

    // The second row has no properties, so the k of g1 must vanish with the row it came from.
    EXPECT_EQ(document.Take(Parsed(LR"({"id":"g2","name":"b"})")), L"g2");
    EXPECT_EQ(document.Text(L"name"), L"b");
    EXPECT_EQ(document.GetParam(L"k"), L"") << "the parameters of the row read before";
    EXPECT_FALSE(document.Params().HasObjKey(L"k"));
    EXPECT_EQ(changes, 0);
}

TEST_F(ProjDocumentPart, WritesAreToldAndReadBack)
{
    document.Set(L"name", L"north");
    document.Set(L"width", 12.5);
    document.SetGeoCenter(Position(117.25, 39.5, 8.0));
    document.SetConfig(LR"({"a":[1,2]})");
    document.SetParam(L"k", L"v");
    // One report for each of the five writes above; the same count after the reads below shows
    // that reading reports nothing.
    EXPECT_EQ(changes, 5);

    EXPECT_EQ(document.Text(L"name"), L"north");
    EXPECT_DOUBLE_EQ(document.Number(L"width"), 12.5);
    const Position centre = document.GetGeoCenter();
    EXPECT_DOUBLE_EQ(centre.GetX(), 117.25);
    EXPECT_DOUBLE_EQ(centre.GetY(), 39.5);
    EXPECT_DOUBLE_EQ(centre.GetZ(), 8.0);
    // The centre is stored as a point object with its reference system, not as three bare numbers,
    // so both extra keys are checked in the row itself.
    EXPECT_EQ(document.Row()[L"center"][L"srid"].AsInt(), 4326);
    EXPECT_EQ(document.Row()[L"center"][L"type"].AsStr(), L"Point");
    EXPECT_EQ(document.GetConfig(), LR"({"a":[1,2]})");
    EXPECT_EQ(document.Params()[L"k"].AsStr(), L"v");
    EXPECT_EQ(changes, 5);
}

// The type is kept between reads: each way the row's "type" changes is read back.
TEST_F(ProjDocumentPart, TypeFollowsEveryChangeOfTheRow)
{
    EXPECT_EQ(document.Type(), L"") << "no row yet";
    document.Take(Parsed(LR"({"id":"g1","type":"BIM"})"));
    EXPECT_EQ(document.Type(), L"BIM");
    document.Set(L"name", L"north");
    EXPECT_EQ(document.Type(), L"BIM");
    // Writing the type key directly must renew the kept value, while the write of the name above
    // must leave it alone.
    document.Set(L"type", L"MODEL");
    EXPECT_EQ(document.Type(), L"MODEL");
    document.Take(Parsed(LR"({"id":"g2","type":"CIM"})"));
    EXPECT_EQ(document.Type(), L"CIM");
    // A row without a type has to clear the kept value, or CIM of g2 would still be read.
    document.Take(Parsed(LR"({"id":"g3"})"));
    EXPECT_EQ(document.Type(), L"");
}

TEST_F(ProjDocumentPart, KeysMissingReadEmptyAndLeaveTheirTargetsAsTheyWere)
{
    EXPECT_EQ(document.GetConfig(), L"");
    EXPECT_TRUE(document.GetAssignProj().IsNull());
    // The target starts with content of its own, so a getter that cleared it for a missing key
    // would be noticed.
    Json tree = Parsed(LR"({"kept":true})");
    document.GetDirTree(tree);
    EXPECT_TRUE(tree[L"kept"].AsBool());
    LevelInfoMap levels{{L"L0", {}}};
    document.GetLevelInfoMap(levels);
    EXPECT_EQ(levels.size(), 1u);
    EXPECT_FALSE(document.HasLevelInfoMap());
    EXPECT_EQ(document.Get3DTileMinLvl(), 0);
    Box box;
    EXPECT_FALSE(document.AddBimResCorners(box));

    // An empty map where none is stored is no change, so the counter stays at 0.
    document.SetLevelInfoMap({});
    EXPECT_FALSE(document.HasLevelInfoMap());
    EXPECT_EQ(changes, 0);
}

TEST_F(ProjDocumentPart, ParametersKeepBoxLevelsAndMinimumLevel)
{
    Box box;
    box.AddPosition(Position(1, 2, 3));
    box.AddPosition(Position(4, 5, 6));
    document.SetBimResBox(box);
    Box read;
    // The target already reaches x = -1, so the stored corners (1,2,3) and (4,5,6) must widen it:
    // low x stays -1 and high z becomes 6.
    read.AddPosition(Position(-1, 2, 3));
    ASSERT_TRUE(document.AddBimResCorners(read));
    EXPECT_DOUBLE_EQ(read.LowPt().GetX(), -1.0);
    EXPECT_DOUBLE_EQ(read.HighPt().GetZ(), 6.0);

    document.SetLevelInfoMap({{L"F1", {3.0, 4.5, 2}}, {L"B1", {-3.0, 3.0, 1}}});
    LevelInfoMap levels;
    document.GetLevelInfoMap(levels);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_DOUBLE_EQ(levels[L"F1"].height, 4.5);
    EXPECT_EQ(levels[L"B1"].order, 1);
    EXPECT_TRUE(document.HasLevelInfoMap());

    const struct {
        const wchar_t* text;
        // The number at the start of the text counts and the rest is ignored; text without one
        // gives 0.
        int level;
    } minimums[] = {{L"12", 12}, {L"7 levels", 7}, {L"-3", -3}, {L"none", 0}};
    for (const auto& c : minimums) {
        document.SetParam(L"Param_3DTileMinLvl", c.text);
        EXPECT_EQ(document.Get3DTileMinLvl(), c.level) << c.text;
    }
    document.Set3DTileMinLvl(9);
    EXPECT_EQ(document.GetParam(L"Param_3DTileMinLvl"), L"9");

    // A box needs both corners, so a list with a single one is refused.
    document.SetParam(L"Param_BimResBox", L"[[1,2,3]]");
    Box one;
    EXPECT_FALSE(document.AddBimResCorners(one));
}

}  // namespace
