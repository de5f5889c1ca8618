/*
 * Checks how a scene object turns into a JSON row and back, and how an assembly uses such rows.
 * The tests set members on a registered test kind, save them, load the text into a fresh object
 * and compare. Hand-written rows then show what absent, wrong-typed or short values do. The last
 * tests go through CZKDBAss, which picks the kind by the row's "type", owns the object it makes
 * and derives a border box from its outline, the project's transform and any placements.
 */
#include <gtest/gtest.h>

#include <cwctype>

#include "core/db/model/CZKDBAss.h"
#include "core/db/model/ModFactory.h"
#include "testing/TempDir.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartTool::CZKTLJson;

namespace {

CZKTLJson Parse(const std::wstring& text)
{
    CZKTLJson json;
    CZKTLJson::Parse(text, json);
    return json;
}

// The translation sits in the fourth column, one component per row. The 0.5 beside the diagonal
// has no counterpart at [1][0], so a save or load that swapped rows and columns would not give the
// same transform back.
CZKIMTransf Moved(double x, double y, double z)
{
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    data[0][3] = x;
    data[1][3] = y;
    data[2][3] = z;
    data[0][1] = 0.5;
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions can only be used in
// functions returning void.
std::wstring Saved(const CZKDBMod& mod)
{
    CZKTLJson json;
    EXPECT_TRUE(mod.SaveInfo(json));
    return json.Serialize();
}

class ModJson : public ::testing::Test
{
protected:
    // Must run before a row is loaded through an assembly, which finds the kind by this name.
    static void SetUpTestSuite() { fake::TestMod::Register(L"TESTMOD"); }

    TempDir temp;
    CZKDBProjMgr mgr;
    // Declared last because its initialiser uses both temp and mgr. Members go in reverse order,
    // so the manager ends while the temporary directory still exists.
    CZKDBProj* proj = static_cast<CZKDBProj*>(mgr.CreateProj(fake::TestGuid(90), L"json", L"CIM", {}, temp.wide()));
};

}  // namespace

TEST_F(ModJson, NewObjectSavesTheDefaults)
{
    fake::TestMod mod;
    CZKTLJson json;
    ASSERT_TRUE(mod.SaveInfo(json));
    EXPECT_EQ(json[L"type"].AsStr(), L"TESTMOD");
    EXPECT_EQ(json[L"refine"].AsStr(), L"REPLACE");
    EXPECT_EQ(json[L"geometricError"].AsDouble(), 1e9);
    EXPECT_EQ(json[L"minVisible"].AsDouble(), -1e9);
    EXPECT_EQ(json[L"maxVisible"].AsDouble(), 1e9);
    EXPECT_EQ(json[L"dataVersion"].AsInt(), 2);
    // Without components the key is still written, with a null value, while an absent border or
    // property set leaves out its key altogether.
    EXPECT_TRUE(json.HasObjKey(L"componentIds"));
    EXPECT_TRUE(json[L"componentIds"].IsNull());
    EXPECT_EQ(json[L"matrix"].GetArySize(), 16u);
    EXPECT_FALSE(json.HasObjKey(L"border"));
    EXPECT_FALSE(json.HasObjKey(L"properties"));
    // A fresh GUID: 36 lower-case characters, kept as GUID bytes.
    const std::wstring id = json[L"id"].AsStr();
    ASSERT_EQ(id.size(), 36u);
    for (wchar_t c : id)
        EXPECT_FALSE(std::iswupper(c)) << id;
    EXPECT_TRUE(mod.GetGuid().text.empty());
}

TEST_F(ModJson, SaveLoadSaveGivesTheSameText)
{
    fake::TestMod mod;
    mod.SetTransf(Moved(10, -4, 2.5));
    mod.SetPath(L"/proj_x/model.gltf");
    mod.SetGeometricError(12.5);
    mod.SetMinVisible(3);
    mod.SetMaxVisible(900);
    mod.SetValue(L"colour", L"red");
    mod.testValue = L"kept";
    ZKSmartPyramid::SZKTLBorderInfo border;
    // Three points and a height of at least 0 are needed for the border to be written at all.
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(4, 0, 0), CZKIMPosition(4, 3, 0)};
    border.bottom = -1;
    border.height = 6;
    mod.SetBorderInfo(border);
    const std::wstring first = Saved(mod);

    fake::TestMod loaded;
    ASSERT_TRUE(loaded.LoadInfo(Parse(first)));
    EXPECT_EQ(Saved(loaded), first);
    // Equal texts alone would not reveal a member that neither save wrote, so the loaded values
    // are compared too.
    EXPECT_EQ(loaded.GetGuid(), mod.GetGuid());
    EXPECT_EQ(loaded.GetTransf(), mod.GetTransf());
    EXPECT_EQ(loaded.testValue, L"kept");
    EXPECT_EQ(loaded.GetValue(L"colour"), L"red");
}

TEST_F(ModJson, ReadsEachKeyAsItsTableSays)
{
    struct Case
    {
        const wchar_t* json;
        bool loads;
        double geometricError;
        double minVisible;
        std::wstring refine;
        bool movedByMatrix;
    };
    const std::wstring matrix16 = L"[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1]";
    const std::wstring matrix15 = L"[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9]";
    // An absent "geometricError" loads as 0 and an absent "refine" as empty text, not as the
    // defaults 1e9 and REPLACE of a new object, while the visible distances fall back to -1e9 and
    // 1e9. The type must match exactly: another case or a trailing space makes the load fail and
    // leaves the object's defaults in place.
    const Case cases[] = {
        {L"{\"type\":\"TESTMOD\"}", true, 0.0, -1e9, L"", false},
        {L"{\"type\":\"testmod\"}", false, 1e9, -1e9, L"REPLACE", false},
        {L"{\"type\":\"TESTMOD \"}", false, 1e9, -1e9, L"REPLACE", false},
        {L"{\"type\":\"TESTMOD\",\"geometricError\":4,\"minVisible\":2,\"refine\":\"ADD\"}", true, 4, 2, L"ADD",
         false},
    };
    for (const Case& c : cases) {
        fake::TestMod mod;
        EXPECT_EQ(mod.LoadInfo(Parse(c.json)), c.loads) << c.json;
        EXPECT_EQ(mod.GetGeometricError(), c.geometricError) << c.json;
        EXPECT_EQ(mod.GetMinVisible(), c.minVisible) << c.json;
        EXPECT_EQ(mod.GetMaxVisible(), 1e9) << c.json;
        EXPECT_EQ(mod.GetRefine(), c.refine) << c.json;
    }
    fake::TestMod moved;
    ASSERT_TRUE(moved.LoadInfo(Parse(L"{\"type\":\"TESTMOD\",\"matrix\":" + matrix16 + L"}")));
    EXPECT_EQ(moved.GetTransf().translation(), ZKIM::GeometryPrimitiveResource::CZKIMVector(7, 8, 9))
        << "the matrix is stored column by column";
    // Fifteen numbers are no matrix: the load still succeeds, and the transform set beforehand
    // stays.
    fake::TestMod kept;
    kept.SetTransf(Moved(1, 2, 3));
    ASSERT_TRUE(kept.LoadInfo(Parse(L"{\"type\":\"TESTMOD\",\"matrix\":" + matrix15 + L"}")));
    EXPECT_EQ(kept.GetTransf(), Moved(1, 2, 3));

    fake::TestMod params;
    ASSERT_TRUE(params.LoadInfo(
        Parse(L"{\"type\":\"TESTMOD\",\"properties\":{\"params\":{\"a\":\"x\",\"b\":5},\"testValue\":\"t\"},"
              L"\"componentIds\":[\"0a1b2c3d-0000-4000-8000-000000000001\",\"name\"]}")));
    // Only the text value comes back: "b" holds the number 5 and reads as empty. In "componentIds"
    // the entry "name" counts although it is not in GUID form, which makes two.
    EXPECT_EQ(params.GetValue(L"a"), L"x");
    EXPECT_EQ(params.GetValue(L"b"), L"");
    EXPECT_EQ(params.testValue, L"t");
    EXPECT_EQ(params.GetCompGuidSet().size(), 2u);
}

TEST_F(ModJson, WritesABorderOnlyWithThreePointsAndAHeight)
{
    struct Case
    {
        int points;
        double height;
        bool written;
    };
    // The cases sit on both sides of each limit: two points fail even with a good height, and a
    // height of -1 fails with three points, while 0 is enough.
    const Case cases[] = {{2, 5, false}, {3, -1, false}, {3, 0, true}, {4, 2, true}};
    for (const Case& c : cases) {
        fake::TestMod mod;
        ZKSmartPyramid::SZKTLBorderInfo border;
        for (int i = 0; i < c.points; ++i)
            border.border.emplace_back(i, i * i, 0);
        border.height = c.height;
        mod.SetBorderInfo(border);
        CZKTLJson json;
        ASSERT_TRUE(mod.SaveInfo(json));
        EXPECT_EQ(json.HasObjKey(L"border"), c.written) << c.points << " " << c.height;
    }
}

TEST_F(ModJson, AssemblyRefusesRowsOfUnknownKindsWithAReason)
{
    for (const wchar_t* type : {L"LINE", L"mesh", L""}) {
        // A new assembly for each type, so the error text found below cannot stem from an earlier
        // row.
        CZKDBAss ass(proj);
        CZKTLJson row;
        row[L"type"] = std::wstring(type);
        EXPECT_FALSE(ass.LoadInfo(row)) << type;
        EXPECT_EQ(ass.GetMod(), nullptr);
        EXPECT_NE(ass.GetLastError().find(L"no scene-object kind"), std::wstring::npos) << type;
    }
    CZKDBAss ass(proj);
    ASSERT_TRUE(ass.LoadInfo(Parse(L"{\"type\":\"TESTMOD\",\"properties\":{\"testValue\":\"v\"}}")));
    ASSERT_NE(ass.GetMod(), nullptr);
    EXPECT_EQ(ass.GetMod()->GetAss(), &ass);
    EXPECT_EQ(static_cast<fake::TestMod*>(ass.GetMod())->testValue, L"v");
    EXPECT_EQ(ModFactory::Create(L"PRIMITIVES", proj), nullptr) << "made in code only";
}

TEST_F(ModJson, BorderBoxesComeFromBordersWithPoints)
{
    const ZKSmartFormat::SZKFTGuid guid = fake::TestGuid(91);
    proj->SetTransf(fake::Translation(0, 0, 100));
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0)};
    border.bottom = 1;

    // The height was never set and is -1, so the box spans z from 1 + (-1) = 0 to 1, and the
    // project's shift of 100 makes that 100 to 101. With height 3 further down it spans 1 to 4,
    // hence 101 to 104.
    CZKDBAss flat(proj);
    flat.SetMod(std::make_unique<fake::TestMod>());
    flat.GetMod()->SetBorderInfo(border);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    ASSERT_TRUE(flat.GetBorderBox(box)) << "the height counts as stored, -1 too";
    EXPECT_EQ(box.LowPt().GetZ(), 100);
    EXPECT_EQ(box.HighPt().GetZ(), 101);

    CZKDBAss pointless(proj);
    pointless.SetMod(std::make_unique<fake::TestMod>());
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox none;
    EXPECT_FALSE(pointless.GetBorderBox(none)) << "no footprint, no box";
    EXPECT_TRUE(none.IsEmpty());

    // Starts from an empty box again, so that the low end of 100 from the first call cannot remain
    // in the result.
    box = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox();
    border.height = 3;
    flat.GetMod()->SetBorderInfo(border);
    ASSERT_TRUE(flat.GetBorderBox(box));
    EXPECT_EQ(box.LowPt().GetZ(), 101);
    EXPECT_EQ(box.HighPt().GetZ(), 104);

    CZKDBAss cluster(proj);
    auto placed = std::make_unique<fake::TestCluster>();
    // SetMod takes the ownership, so this plain pointer is kept to fill in the placements later.
    // It is valid as long as the assembly holds the object.
    fake::TestCluster* placements = placed.get();
    cluster.SetMod(std::move(placed));
    cluster.GetMod()->SetBorderInfo(border);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox clusterBox;
    EXPECT_FALSE(cluster.GetBorderBox(clusterBox)) << "no placements, no box";
    // The outline covers x from 0 to 2. Moved by 10 it covers 10 to 12 and by -10 it covers -10 to
    // -8, so the box around both runs from -10 to 12.
    placements->placements = {{guid, fake::Translation(10, 0, 0), 0}, {guid, fake::Translation(-10, 0, 0), 0}};
    ASSERT_TRUE(cluster.GetBorderBox(clusterBox));
    EXPECT_EQ(clusterBox.LowPt().GetX(), -10);
    EXPECT_EQ(clusterBox.HighPt().GetX(), 12);
}
